/*
 * Checks the number in QRV/RAD.ID, which ReadRadiometerId returns, and the text in QRV/RAD.NAM,
 * which ReadRadiometerName puts into State.RadiometerName. A missing number file gives -1, while a
 * missing name file is created with a single space.
 */
#include "core/config/config_files.h"
#include "core/state.h"
#include "tests/config/config_test_support.h"
#include <string>

namespace {

using configtest::ConfigFileTest;

struct IdCase {
    const char* name;
    // A std::string rather than a char pointer, so that the content can hold NUL bytes.
    std::string content;
    int32_t expected;
};

class RadiometerIdContent : public ConfigFileTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(RadiometerIdContent, GivesTheLeadingDigitsOfTwoBytes) {
    sim.writeFile("QRV/RAD.ID", GetParam().content);
    EXPECT_EQ(GetParam().expected, ReadRadiometerId());
}

// Only the first two bytes count, and reading stops at the first character that is no digit: "123"
// gives 12, "3\r\n" gives 3 and "x5" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Ids, RadiometerIdContent,
    ::testing::Values(IdCase{"LeadingZero", "03", 3}, IdCase{"SingleDigit", "3", 3},
                      IdCase{"DigitThenCrLf", "3\r\n", 3}, IdCase{"TwoDigits", "12\r\n", 12},
                      IdCase{"OnlyTwoBytesCount", "123", 12},
                      IdCase{"TwoNulBytes", std::string("\0\0", 2), 0}, IdCase{"Empty", "", 0},
                      IdCase{"LetterFirst", "x5", 0},
                      // A sign is no digit: the file can never look like the missing-file -1.
                      IdCase{"MinusOne", "-1", 0}, IdCase{"LeadingBlank", " 3", 0}),
    [](const ::testing::TestParamInfo<IdCase>& info) { return info.param.name; });

TEST_F(ConfigFileTest, MissingRadiometerIdGivesMinusOne) {
    EXPECT_EQ(-1, ReadRadiometerId());
}

TEST_F(ConfigFileTest, RadiometerNameIsTheWholeFile) {
    sim.writeFile("QRV/RAD.NAM", "Station on the hill\r\nsecond line");
    ReadRadiometerName();
    EXPECT_STREQ("Station on the hill\r\nsecond line", State.RadiometerName);
}

TEST_F(ConfigFileTest, RadiometerNameKeepsAtMost199Bytes) {
    sim.writeFile("QRV/RAD.NAM", std::string(150, 'a') + std::string(150, 'b'));
    ReadRadiometerName();
    // 150 plus 49 makes 199, so the cut falls inside the second letter and shows that the front of
    // the file is kept.
    EXPECT_EQ(std::string(150, 'a') + std::string(49, 'b'), State.RadiometerName);
}

TEST_F(ConfigFileTest, MissingRadiometerNameIsCreatedWithOneSpace) {
    ReadRadiometerName();
    EXPECT_STREQ(" ", State.RadiometerName);
    EXPECT_EQ(" ", sim.readFile("QRV/RAD.NAM"));
}

} // namespace
