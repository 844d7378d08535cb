// Start-up: the mandatory files, the screen layout it leaves, the mode line.
#include "core/console_screen.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "platform/platform_setup.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

constexpr int WHITE = 15, GREEN = 10, RED = 12, BLUE = 9;

std::string At(const test::SimInstrument& qrv, int column, int row, size_t length) {
    return qrv.row(row).substr(size_t(column - 1), length);
}

// Expects `text` at (column, row) in `colour`.
void ExpectText(const test::SimInstrument& qrv, int column, int row, const std::string& text,
                int colour) {
    // The text is compared as a whole but the colour cell by cell, so trailing blanks in the
    // expected text must have the right colour too.
    EXPECT_EQ(At(qrv, column, row, text.size()), text) << "row " << row << " column " << column;
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(qrv.colourAt(column + int(i), row), colour)
            << "colour of '" << text << "' at row " << row << " column " << column + int(i);
}

// The installation is left empty, so the first mandatory file is already missing and the
// radiometer type stays at -1.
TEST(StartUp, MissingRadiometerIdEndsAfterTheFirstLine) {
    test::SimInstrument qrv;
    EXPECT_EQ(qrv.runMain(), EXIT_MISSING_FILE);
    ExpectText(qrv, 1, 1, "ID: ", WHITE);
    ExpectText(qrv, 5, 1, "NO RADIOMETER ID FOUND!", RED);
    EXPECT_EQ(State.RadiometerType, -1);
    // Counting writes is stricter than looking for blank rows, because a row that was overwritten
    // with blanks would still look untouched.
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(platform::RowWriteCount(row), 0u) << row;
}

TEST(StartUp, MissingHardwareConfigEndsAfterNotFound) {
    test::SimInstrument qrv;
    // A valid ID gets start-up past the first check, so the run ends at the second mandatory file,
    // before anything is written to row 2.
    qrv.writeFile("QRV/RAD.ID", "3\r\n");
    EXPECT_EQ(qrv.runMain(), EXIT_MISSING_FILE);
    ExpectText(qrv, 40, 1, "QRV.CFG: ", WHITE);
    ExpectText(qrv, 49, 1, "NOT FOUND", RED);
    EXPECT_EQ(platform::RowWriteCount(2), 0u);
}

TEST(StartUp, LeavesTheLayoutsTextsAtTheirColumnsAndColours) {
    test::SimInstrument qrv;
    qrv.writeMinimalInstallation(3);
    // Two seconds of main loop let the housekeeping tick fill in its values before the screen is
    // examined.
    qrv.keyAfterStartUp(2 * sim::NS_PER_S, 'q');
    EXPECT_EQ(qrv.runMain(), EXIT_BY_KEY);

    EXPECT_NE(qrv.row(1).find("(Version 8.30-13)"), std::string::npos) << qrv.row(1);
    ExpectText(qrv, 49, 1, "FOUND", GREEN);
    ExpectText(qrv, 1, 2, "Data Aquisition Board: ", WHITE);
    ExpectText(qrv, 24, 2, "RESPONDING", GREEN);
    ExpectText(qrv, 40, 2, "Real Time Clock: ", WHITE);
    ExpectText(qrv, 57, 2, "RESPONDING", GREEN);
    ExpectText(qrv, 1, 3, "Serial Cable: ", WHITE);
    ExpectText(qrv, 1, 5, "GPS-Clock: ", WHITE);
    ExpectText(qrv, 40, 5, "Date and Time: ", WHITE);
    ExpectText(qrv, 1, 6, "Serial Timeout Count: ", WHITE);
    ExpectText(qrv, 1, 7, "Calibration File: ", WHITE);
    ExpectText(qrv, 40, 7, "Sensor Calibration File: ", WHITE);
    ExpectText(qrv, 1, 8, "Elev. Mirror Contr.: ", WHITE);
    ExpectText(qrv, 40, 8, "IRR Interface: ", WHITE);
    ExpectText(qrv, 1, 13, "Meas. Status: ", WHITE);
    // The blanks pad the text to 23 characters, the length of the longest mode text, and they must
    // be blue as well.
    ExpectText(qrv, 15, 13, "STANDBY                ", BLUE);
    // The count is written into the label's gap.
    ExpectText(qrv, 40, 14, "# IRRs:", WHITE);
    ExpectText(qrv, 50, 14, "Wavelength:", WHITE);
    EXPECT_EQ(qrv.colourAt(47, 14), GREEN);
    EXPECT_EQ(qrv.colourAt(61, 14), GREEN);

    // Each entry holds column, row and label. The numbers are kept as strings so that one array
    // type fits all three, and std::stoi converts them below.
    const char* labels[][3] = {
        {"1", "20", "Receiver 1 T.:"}, {"1", "21", "Receiver 2 T.:"}, {"1", "22", "Amb. Temp. 1 :"},
        {"1", "23", "Amb. Temp. 2 :"}, {"1", "24", "Env. Temp.   :"}, {"28", "20", "Barom. Pres.:"},
        {"28", "21", "Relat. Hum. :"}, {"28", "22", "IR Rad.1 T. :"}, {"28", "23", "Rain Sensor :"},
    };
    for (auto& l : labels)
        ExpectText(qrv, std::stoi(l[0]), std::stoi(l[1]), l[2], WHITE);
    // The housekeeping values are refreshed in light blue; without a second IRR row 24's
    // right half stays empty.
    EXPECT_EQ(qrv.colourAt(15, 20), BLUE);
    EXPECT_EQ(qrv.colourAt(41, 23), BLUE);
    // Columns 28 to 80 are 53 characters, the whole right half of the row.
    EXPECT_EQ(At(qrv, 28, 24, 53), std::string(53, ' '));
    for (int row : {16, 17, 19})
        EXPECT_EQ(platform::RowWriteCount(row), 0u) << "row " << row;
}

TEST(ModeLine, EachTextOverwritesTheLongerOneBefore) {
    test::SimInstrument qrv;
    // The longest text comes first, so a later one that was not padded to the same width would
    // leave some of its characters standing.
    const std::pair<int, const char*> modes[] = {
        {MODE_ABSOLUTE_CALIBRATION, "ABSOLUTE CALIBRATION..."},
        {MODE_STANDBY, "STANDBY                "},
        {MODE_RUNNING, "MEASUREMENT RUNNING... "},
        {MODE_CALIBRATING, "CALIBRATING...         "},
        {MODE_HALTED, "MEASUREMENT HALTED     "},
    };
    for (auto [mode, text] : modes) {
        State.OperatingMode = mode;
        ShowOperatingMode();
        ExpectText(qrv, 15, 13, text, BLUE);
        // The mode text covers columns 15 to 37, so the remaining 43 columns up to 80 must stay
        // blank.
        EXPECT_EQ(At(qrv, 38, 13, 43), std::string(43, ' '));
    }
    // Modes without a text of their own keep the previous one.
    State.OperatingMode = MODE_MEASUREMENT_REQUESTED;
    ShowOperatingMode();
    ExpectText(qrv, 15, 13, "MEASUREMENT HALTED     ", BLUE);
}

// The functions are called directly on a State set by hand, without a start-up. Hierarchy 1 gives
// Slave and 0 gives Master, while SlavePresent independently selects the second half of the text.
TEST(ModeLine, HierarchyShowsMasterOrSlaveAndTheSlaveState) {
    test::SimInstrument qrv;
    State.Hierarchy = 1;
    State.SlavePresent = 0;
    ShowHierarchy();
    ExpectText(qrv, 40, 12, "Hirarchy: ", WHITE);
    ExpectText(qrv, 50, 12, "Slave / No Slave", BLUE);
    State.Hierarchy = 0;
    State.SlavePresent = 1;
    ShowHierarchy();
    ExpectText(qrv, 50, 12, "Master / Slave Present", BLUE);
}

// One free-space value with the two limits that start-up is expected to derive from it.
struct DiskCase {
    const char* name;
    int freeKb;
    int onClose, perSecond;
};

class DiskThresholds : public testing::TestWithParam<DiskCase> {};

TEST_P(DiskThresholds, FollowTheFreeSpaceAtStart) {
    // The free space goes in through the simulator's JSON settings at construction, because the
    // limits are chosen during start-up. For the first case the string reads {"disk": {"free_kb":
    // 500000}}.
    test::SimInstrument qrv("{\"disk\": {\"free_kb\": " + std::to_string(GetParam().freeKb) + "}}");
    qrv.writeMinimalInstallation(3);
    qrv.keyAt(0, 'q');
    ASSERT_EQ(qrv.runMain(), EXIT_BY_KEY);
    EXPECT_EQ(State.DiskLimitOnClose, GetParam().onClose);
    EXPECT_EQ(State.DiskLimitPerSecond, GetParam().perSecond);
}

// The two cases sit on either side of the boundary: 500000 KB still gets the small limits, and one
// KB more gets the large ones.
INSTANTIATE_TEST_SUITE_P(, DiskThresholds,
                         testing::Values(DiskCase{"Small", 500000, 173000, 23000},
                                         DiskCase{"Large", 500001, 921000, 771000}),
                         [](const auto& info) { return info.param.name; });

TEST(StartUp, StatusWordAfterStartHasBothNoiseDiodeBitsAndNoHeater) {
    test::SimInstrument qrv;
    qrv.writeMinimalInstallation(3);
    qrv.keyAt(0, 'q');
    ASSERT_EQ(qrv.runMain(), EXIT_BY_KEY);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX1);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX2);
    EXPECT_FALSE(State.StatusWord & STATUS_HEATER);
    // The constant is a mask, so the test fails if even one of its bits is set.
    EXPECT_EQ(State.StatusWord & STATUS_NEVER_SET, 0u);
}

} // namespace
