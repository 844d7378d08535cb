/*
 * Checks the conversion between the global HwConfig and the 23-line text file QRV/QRV.CFG in both
 * directions. The reading tests typically put a variant of GOLDEN_FILE on the simulated disk, call
 * ReadHardwareConfig and compare HwConfig with GoldenConfig, changed just where the variant should
 * show. The reader leaves a field alone when its line is not in the file, so what HwConfig holds
 * before a read is part of each test. A line that is present but has an invalid first character
 * sets its field to a fallback value instead.
 */
#include "core/config/config_files.h"
#include "core/config/hardware_config.h"
#include "tests/config/config_test_support.h"
#include <string>
#include <vector>

namespace {

using configtest::ConfigFileTest;
using configtest::ExpectSameConfig;
using configtest::LINE_FIELD;

// Every field away from its initial value, and the file the writer makes of it.
HardwareConfig GoldenConfig() {
    HardwareConfig c;
    c.InclinationSensor = 0;
    // 3 is the highest readout the reader accepts; 4 and 7 fall back to 0 in the line cases below.
    c.RainSensorReadout = 3;
    c.HumiditySensorType = 1;
    c.NoiseSwitchingRec1 = 1;
    c.NoiseSwitchingRec2 = 1;
    c.ElevationEncoder = 1;
    c.IrrInterface = 1;
    c.SecondAmbientSensor = 1;
    c.VerifyLca = 2;
    c.GpsType = 2;
    c.DickeSwitching = 1;
    // The file holds this value in tens, as the single digit 7, so only a multiple of ten survives
    // a write and a read.
    c.SwitchDelayMs = 70;
    c.SecondIrr = 1;
    c.InverseNoiseBias = 1;
    c.Receiver1TempReadout = 1;
    c.Receiver2TempReadout = 1;
    c.IrrMotorDrive = 1;
    // Also stored in tens: 50 becomes the digit 5. Accepted digits are 1 to 8.
    c.OverheadPercent = 50;
    // Stored as it is, with 1 to 5 as the accepted range.
    c.FilterDepth = 4;
    c.CommLineDetection = 2;
    c.PcVersion = 1;
    c.ElevStepperResolution = 1;
    return c;
}

const std::string GOLDEN_FILE =
    "0 // 0=no inclination sensors installed, 1=inclination sensor installed\r\n"
    "3 // 0=rain sensor readout: 0=shutter module, 1=direct readout (analog), 2=direct readout "
    "(digital),3=Vaisala sensor\r\n"
    "1 // 0=capacitive humidity sensor, 1=humidity sensor with voltage output\r\n"
    "1 // 0=receiver 1 noise switching off, 1= receiver 1 noise switching on\r\n"
    "1 // 0=receiver 2 noise switching off, 1= receiver 2 noise switching on\r\n"
    "1 // 0=no elevation encoder, 1=elevation encoder installed\r\n"
    "1 // 0=no IRR-interface, 1=IRR-interface installed\r\n"
    "1 // 0=no second amb. temp. sensor, 1=second amb. target temp. sensor installed\r\n"
    "2 // 0=no VERIFY LCA, 1=VERIFY LCA (version 1), 2=VERIFY LCA (version 2)\r\n"
    "2 // 0=old GPS clock, 1=GPS NaviLock 222MP, 2=GPS NaviLock 422MP\r\n"
    "1 // 0=no Dicke switches, 1=full Dicke Switching\r\n"
    "7 // 70 ms switch delay\r\n"
    "1 // 0=no second IRR, 1=second IR installed\r\n"
    "1 // 0=no inverse noise diode biasing, 1=inverse noise diode biasing activated\r\n"
    "1 // 0=receiver 1 temp. readout via aquisition board, 1=receiver 1 temp. readout via "
    "video/ADC unit\r\n"
    "1 // 0=receiver 2 temp. readout via aquisition board, 1=receiver 2 temp. readout via "
    "video/ADC unit\r\n"
    "1 // 0=no motor drive for IRRs, 1=motor drive for IRRs installed\r\n"
    "5 // Overhead=50%\r\n"
    "4 // Filter depth=4\r\n"
    "0 // dummy entry\r\n"
    "2 // Communication line detection: 0=auto detect, 1=enforce 6 lines, 2=enforce 2 lines\r\n"
    "1 // PC version: 0=ARCOM PC104, 1=VDX104-MAN\r\n"
    "1 // Elev. stepper resolution: 0=0.6\xB0, 1=0.15\xB0\r\n";

// Collects the text before each CR LF pair. Text after the last pair is dropped, so "a\r\nb" gives
// only "a", and a lone LF does not split.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Puts the ending after every line, the last one included, so joining the split golden file with
// CR LF gives back the same bytes.
std::string JoinLines(const std::vector<std::string>& lines, const char* ending) {
    std::string text;
    for (const std::string& line : lines)
        text += line + ending;
    return text;
}

// Comparing the whole file covers line order, digits, explanatory text and line ends at once.
TEST_F(ConfigFileTest, WriterProducesTheExactLines) {
    HwConfig = GoldenConfig();
    ASSERT_EQ(1, WriteHardwareConfig());
    EXPECT_EQ(GOLDEN_FILE, sim.readFile("QRV/QRV.CFG"));
}

// HwConfig is not set here: the test relies on the fixture having put the program state at
// power-up. The delay of 40 ms must appear as the digit 4 and the overhead of 30 % as 3.
TEST_F(ConfigFileTest, InitialConfigurationIsWrittenWithItsTens) {
    ASSERT_EQ(1, WriteHardwareConfig());
    const std::vector<std::string> lines = SplitLines(sim.readFile("QRV/QRV.CFG"));
    ASSERT_EQ(23u, lines.size());
    EXPECT_EQ("1 // 0=no inclination sensors installed, 1=inclination sensor installed", lines[0]);
    EXPECT_EQ("4 // 40 ms switch delay", lines[11]);
    EXPECT_EQ("3 // Overhead=30%", lines[17]);
    EXPECT_EQ("1 // Filter depth=1", lines[18]);
    EXPECT_EQ("0 // dummy entry", lines[19]);
}

TEST_F(ConfigFileTest, ReadingGoldenFileGivesEveryField) {
    sim.writeFile("QRV/QRV.CFG", GOLDEN_FILE);
    ASSERT_EQ(1, ReadHardwareConfig());
    // HwConfig started from the initial values, which differ from the golden ones, so a field the
    // reader missed would show.
    ExpectSameConfig(GoldenConfig(), HwConfig);
}

TEST_F(ConfigFileTest, RewritingWhatWasReadGivesTheSameBytes) {
    sim.writeFile("QRV/QRV.CFG", GOLDEN_FILE);
    ASSERT_EQ(1, ReadHardwareConfig());
    ASSERT_EQ(1, WriteHardwareConfig());
    EXPECT_EQ(GOLDEN_FILE, sim.readFile("QRV/QRV.CFG"));

    // The same holds from the initial configuration through a write and a read.
    HwConfig = HardwareConfig{};
    ASSERT_EQ(1, WriteHardwareConfig());
    const std::string first = sim.readFile("QRV/QRV.CFG");
    // Golden values replace the record before the read; otherwise a read that did nothing would
    // pass.
    HwConfig = GoldenConfig();
    ASSERT_EQ(1, ReadHardwareConfig());
    ExpectSameConfig(HardwareConfig{}, HwConfig);
    ASSERT_EQ(1, WriteHardwareConfig());
    EXPECT_EQ(first, sim.readFile("QRV/QRV.CFG"));
}

// No file is written. The golden values must still be there afterwards, which shows that a failed
// read does not reset the record.
TEST_F(ConfigFileTest, MissingFileReturnsZeroAndKeepsFields) {
    HwConfig = GoldenConfig();
    EXPECT_EQ(0, ReadHardwareConfig());
    ExpectSameConfig(GoldenConfig(), HwConfig);
}

TEST_F(ConfigFileTest, LfOnlyLineEndsReadLikeCrLf) {
    sim.writeFile("QRV/QRV.CFG", JoinLines(SplitLines(GOLDEN_FILE), "\n"));
    ASSERT_EQ(1, ReadHardwareConfig());
    ExpectSameConfig(GoldenConfig(), HwConfig);
}

// The ten lines feed the fields up to GpsType. The fields from DickeSwitching on keep what
// HwConfig held, here the initial values, and are not set to 0.
TEST_F(ConfigFileTest, TenLineFileLeavesLaterLinesAtInitialValues) {
    std::vector<std::string> lines = SplitLines(GOLDEN_FILE);
    lines.resize(10);
    sim.writeFile("QRV/QRV.CFG", JoinLines(lines, "\r\n"));
    ASSERT_EQ(1, ReadHardwareConfig());
    HardwareConfig expected; // initial values: switch delay 40, overhead 30, filter depth 1
    // No null check is needed here, as the only line without a field is the twentieth.
    for (int i = 0; i < 10; ++i)
        expected.*LINE_FIELD[i] = GoldenConfig().*LINE_FIELD[i];
    ExpectSameConfig(expected, HwConfig);
    EXPECT_EQ(40, HwConfig.SwitchDelayMs);
    EXPECT_EQ(30, HwConfig.OverheadPercent);
    EXPECT_EQ(1, HwConfig.FilterDepth);
}

// One line's first character replaced; the field that line feeds afterwards.
struct LineCase {
    // Becomes the suffix of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    int line; // 1-based
    char first;
    int32_t expected;
};

class ConfigLineValue : public ConfigFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ConfigLineValue, IsValidatedAsInTheTable) {
    const LineCase& c = GetParam();
    std::vector<std::string> lines = SplitLines(GOLDEN_FILE);
    // Only one byte changes, so the explanatory text of the line still names the golden value and
    // must not influence the result.
    lines[c.line - 1][0] = c.first;
    sim.writeFile("QRV/QRV.CFG", JoinLines(lines, "\r\n"));
    ASSERT_EQ(1, ReadHardwareConfig());
    HardwareConfig expected = GoldenConfig();
    // For the dummy line nothing is changed in the expectation, so all fields must stay golden.
    if (LINE_FIELD[c.line - 1]) expected.*LINE_FIELD[c.line - 1] = c.expected;
    ExpectSameConfig(expected, HwConfig);
}

// The cases sit at the edges of the accepted ranges. Overhead 8 gives 80 while 9 falls back to 30,
// and a switch delay digit of 0 gives 40, not 0. Characters on both sides of the digits are tried:
// '#' minus '0' is -13, 'A' minus '0' is 17, and \xB0 is negative where char is signed, so a check
// of the upper limit alone would let some of them through.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigLineValue,
    ::testing::Values(
        LineCase{"Inclination2FallsBackTo0", 1, '2', 0}, LineCase{"Rain7FallsBackTo0", 2, '7', 0},
        LineCase{"Rain4FallsBackTo0", 2, '4', 0}, LineCase{"Rain2Kept", 2, '2', 2},
        LineCase{"RainNonDigitBelowZeroFallsBack", 2, '#', 0},
        LineCase{"RainBlankFallsBack", 2, ' ', 0}, LineCase{"Lca3FallsBack", 9, '3', 0},
        LineCase{"Gps1Kept", 10, '1', 1}, LineCase{"SwitchDelay0Gives40", 12, '0', 40},
        LineCase{"SwitchDelay1Gives10", 12, '1', 10}, LineCase{"SwitchDelay9Gives90", 12, '9', 90},
        LineCase{"SwitchDelayLetterGives40", 12, 'A', 40},
        LineCase{"Overhead0Gives30", 18, '0', 30}, LineCase{"Overhead9Gives30", 18, '9', 30},
        LineCase{"Overhead8Gives80", 18, '8', 80}, LineCase{"Overhead1Gives10", 18, '1', 10},
        LineCase{"FilterDepth0Gives1", 19, '0', 1}, LineCase{"FilterDepth6Gives1", 19, '6', 1},
        LineCase{"FilterDepth5Kept", 19, '5', 5}, LineCase{"DummyLineIgnored", 20, '9', 0},
        LineCase{"LineDetection3FallsBack", 21, '3', 0},
        LineCase{"PcVersion2FallsBack", 22, '2', 0},
        LineCase{"StepperHighByteFallsBack", 23, '\xB0', 0}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST_F(ConfigFileTest, NonDigitLinesAllFallBack) {
    std::string text;
    for (int i = 0; i < 23; ++i)
        text += "x // not a value\r\n";
    sim.writeFile("QRV/QRV.CFG", text);
    // Starting from golden values shows that an invalid line overwrites its field, unlike a line
    // that is not there.
    HwConfig = GoldenConfig();
    ASSERT_EQ(1, ReadHardwareConfig());
    HardwareConfig expected;
    // The fallback is not the same as the initial value: the inclination sensor starts as 1 but
    // falls back to 0. Three fields have a fallback other than 0 and are set after the loop.
    for (int i = 0; i < 23; ++i)
        if (LINE_FIELD[i]) expected.*LINE_FIELD[i] = 0;
    expected.SwitchDelayMs = 40;
    expected.OverheadPercent = 30;
    expected.FilterDepth = 1;
    ExpectSameConfig(expected, HwConfig);
}

// Cut after every byte count: the lines whose first byte is inside the file take their value,
// the others keep what was there before (here the initial configuration).
TEST_F(ConfigFileTest, FileTruncatedAtEveryLengthKeepsUnreadLines) {
    std::vector<size_t> lineStart;
    size_t pos = 0;
    for (const std::string& line : SplitLines(GOLDEN_FILE)) {
        lineStart.push_back(pos);
        // Adds the two bytes of the CR LF that SplitLines removed. The first line has 71
        // characters, so the second starts at byte 73 and counts from length 74 on.
        pos += line.size() + 2;
    }
    // Runs from the empty file to the complete one. Even length 0 must return 1, because only a
    // missing file gives 0.
    for (size_t length = 0; length <= GOLDEN_FILE.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        sim.writeFile("QRV/QRV.CFG", GOLDEN_FILE.substr(0, length));
        // Needed on each pass, since unread fields would otherwise still hold values from the pass
        // before.
        HwConfig = HardwareConfig{};
        ASSERT_EQ(1, ReadHardwareConfig());
        HardwareConfig expected;
        for (int i = 0; i < 23; ++i)
            if (LINE_FIELD[i] && lineStart[i] < length)
                expected.*LINE_FIELD[i] = GoldenConfig().*LINE_FIELD[i];
        ExpectSameConfig(expected, HwConfig);
        // Stops at the first bad length, so that one fault is not reported again for each longer
        // file.
        if (HasFailure()) break;
    }
}

TEST_F(ConfigFileTest, BinaryGarbageGivesValidFields) {
    std::string garbage;
    uint32_t x = 12345;
    for (int i = 0; i < 4000; ++i) {
        // A linear congruential generator with a fixed start; unsigned arithmetic wraps, so the
        // bytes are the same on each run.
        x = x * 1103515245u + 12345u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        garbage += static_cast<char>(x >> 24);
    }
    sim.writeFile("QRV/QRV.CFG", garbage);
    ASSERT_EQ(1, ReadHardwareConfig());
    EXPECT_GE(HwConfig.RainSensorReadout, 0);
    EXPECT_LE(HwConfig.RainSensorReadout, 3);
    // Whether the digit was accepted or fell back to 40, the delay must be a multiple of ten from
    // 10 to 90.
    EXPECT_EQ(0, HwConfig.SwitchDelayMs % 10);
    EXPECT_GE(HwConfig.SwitchDelayMs, 10);
    EXPECT_LE(HwConfig.SwitchDelayMs, 90);
    EXPECT_GE(HwConfig.OverheadPercent, 10);
    EXPECT_LE(HwConfig.OverheadPercent, 80);
    EXPECT_GE(HwConfig.FilterDepth, 1);
    EXPECT_LE(HwConfig.FilterDepth, 5);
}

} // namespace
