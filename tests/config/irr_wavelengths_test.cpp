/*
 * Checks how ReadIrrWavelengths fills State.IrrCount and the two entries of State.IrrWavelengths
 * from the text file QRV/WaveLen.IRR. With a file present, its usable lines decide the count;
 * without one, HwConfig.SecondIrr selects the default values. A file without a usable line leaves
 * State as it was, so the tests put known values there first.
 */
#include "core/config/config_files.h"
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "tests/config/config_test_support.h"
#include <cmath>
#include <string>

namespace {

using configtest::ConfigFileTest;

// What was there before the read, so that an unchanged value shows.
constexpr int32_t PREVIOUS_COUNT = 1;
// Neither previous wavelength is a default or appears in a case file, so a value left alone cannot
// be taken for one that was read.
constexpr float PREVIOUS_FIRST = 3.0f;
constexpr float PREVIOUS_SECOND = 4.0f;

struct WavelengthCase {
    const char* name;
    std::string content;
    // Goes into HwConfig.SecondIrr. With a usable file it must not matter: one line with a second
    // IRR configured still gives a count of 1.
    int32_t secondIrr;
    int32_t count;
    float first;
    float second;
};

class IrrWavelengthFile : public ConfigFileTest,
                          public ::testing::WithParamInterface<WavelengthCase> {};

TEST_P(IrrWavelengthFile, GivesCountAndWavelengths) {
    const WavelengthCase& c = GetParam();
    sim.writeFile("QRV/WaveLen.IRR", c.content);
    HwConfig.SecondIrr = c.secondIrr;
    // The previous values have to be set before the read, as the cases for unusable files expect
    // them back.
    State.IrrCount = PREVIOUS_COUNT;
    State.IrrWavelengths[0] = PREVIOUS_FIRST;
    State.IrrWavelengths[1] = PREVIOUS_SECOND;
    ReadIrrWavelengths();
    EXPECT_EQ(c.count, State.IrrCount);
    EXPECT_FLOAT_EQ(c.first, State.IrrWavelengths[0]);
    EXPECT_FLOAT_EQ(c.second, State.IrrWavelengths[1]);
}

// The line is 76 bytes long with its number in the first four, so cutting it short still gives
// 10.5, and the leftover blanks must not count as a second value.
const std::string LONG_PADDED = "10.5" + std::string(70, ' ') + "\r\n";

// A line counts only if it is terminated and holds a finite number: "8.5\r\n9.5" gives one
// wavelength, and "abc" is passed over. Sixty nines, or even the first 51 of them, exceed the
// float maximum of about 3.4e38 and are refused.
INSTANTIATE_TEST_SUITE_P(
    Files, IrrWavelengthFile,
    ::testing::Values(
        WavelengthCase{"OneLine", "10.5\r\n", 0, 1, 10.5f, PREVIOUS_SECOND},
        WavelengthCase{"TwoLinesWithoutSecondIrr", "12.0\r\n11.1\r\n", 0, 2, 12.0f, 11.1f},
        WavelengthCase{"TwoLinesWithSecondIrr", "9.6\r\n8.7\r\n", 1, 2, 9.6f, 8.7f},
        WavelengthCase{"OneLineWithSecondIrr", "9.6\r\n", 1, 1, 9.6f, PREVIOUS_SECOND},
        WavelengthCase{"LfOnly", "8.5\n9.5\n", 0, 2, 8.5f, 9.5f},
        WavelengthCase{"EmptyLinesSkipped", "\r\n\r\n8.5\r\n\r\n9.5\r\n", 0, 2, 8.5f, 9.5f},
        WavelengthCase{"UnterminatedLastLineUnused", "8.5\r\n9.5", 0, 1, 8.5f, PREVIOUS_SECOND},
        WavelengthCase{"OnlyFirstTwoUsed", "1.5\r\n2.5\r\n3.5\r\n", 0, 2, 1.5f, 2.5f},
        WavelengthCase{"EmptyFileChangesNothing", "", 0, PREVIOUS_COUNT, PREVIOUS_FIRST,
                       PREVIOUS_SECOND},
        WavelengthCase{"UnterminatedOnlyLine", "10.5", 0, PREVIOUS_COUNT, PREVIOUS_FIRST,
                       PREVIOUS_SECOND},
        WavelengthCase{"TextLineIsNoNumber", "abc\r\n", 0, PREVIOUS_COUNT, PREVIOUS_FIRST,
                       PREVIOUS_SECOND},
        WavelengthCase{"TextLineSkipped", "abc\r\n7.5\r\n", 0, 1, 7.5f, PREVIOUS_SECOND},
        WavelengthCase{"NotFiniteIsNoNumber", "nan\r\ninf\r\n", 0, PREVIOUS_COUNT, PREVIOUS_FIRST,
                       PREVIOUS_SECOND},
        WavelengthCase{"LongLineCutTo51", LONG_PADDED, 0, 1, 10.5f, PREVIOUS_SECOND},
        WavelengthCase{"LongNumberIsOutOfRange", std::string(60, '9') + "\r\n", 0, PREVIOUS_COUNT,
                       PREVIOUS_FIRST, PREVIOUS_SECOND}),
    [](const ::testing::TestParamInfo<WavelengthCase>& info) { return info.param.name; });

TEST_F(ConfigFileTest, MissingWavelengthFileGivesDefaults) {
    ReadIrrWavelengths();
    EXPECT_EQ(1, State.IrrCount);
    EXPECT_FLOAT_EQ(10.5f, State.IrrWavelengths[0]);
    EXPECT_FLOAT_EQ(0.0f, State.IrrWavelengths[1]);

    // There is still no file. Had the first read left a one-line file behind, the count here would
    // be 1.
    HwConfig.SecondIrr = 1;
    ReadIrrWavelengths();
    EXPECT_EQ(2, State.IrrCount);
    EXPECT_FLOAT_EQ(12.0f, State.IrrWavelengths[0]);
    EXPECT_FLOAT_EQ(11.1f, State.IrrWavelengths[1]);
}

TEST_F(ConfigFileTest, BinaryGarbageWavelengthFileStaysInBounds) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::string garbage;
        uint32_t x = seed;
        for (int i = 0; i < 3000; ++i) {
            x = x * 1103515245u + 12345u;
            const char c = static_cast<char>(x >> 24);
            garbage += c;
        }
        sim.writeFile("QRV/WaveLen.IRR", garbage);
        // Reset for each seed, because a file without a usable line keeps the old count, and the
        // lower bound of 1 holds only if that count was valid. The wavelengths carry over from
        // seed to seed.
        State.IrrCount = PREVIOUS_COUNT;
        ReadIrrWavelengths();
        EXPECT_GE(State.IrrCount, 1);
        EXPECT_LE(State.IrrCount, 2);
        EXPECT_TRUE(std::isfinite(State.IrrWavelengths[0]));
        EXPECT_TRUE(std::isfinite(State.IrrWavelengths[1]));
    }
}

} // namespace
