/*
 * Runs the whole program on a simulated instrument and checks the texts, colours and global state
 * that start-up leaves behind. The parameterised cases write an installation for one radiometer
 * type, queue a key so that the main loop ends at once, and read the finished screen afterwards.
 * The other fixture leaves out a mandatory file and expects exit code 3 with row 2 still blank.
 * Each test has its own simulator, and files must be written and keys queued before runMain is
 * called.
 */
#include "core/config/config_files.h"
#include "core/config/hardware_config.h"
#include "core/config/sensor_scaling.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Text of a screen row from a 1-based column on.
std::string At(const test::SimInstrument& sim, int column, int row, size_t length) {
    // Column 40 becomes string index 39. Near the right edge substr returns fewer characters than
    // asked for, so the comparison then fails.
    return sim.row(row).substr(size_t(column - 1), length);
}

struct ScreenCase {
    int type;
    const char* idText; // row 1 from column 5
    bool sensorFile;
    const char* irrFile; // nullptr: no WaveLen.IRR
    const char* irrCount;
    const char* wavelengths;
};

class StartupScreen : public ::testing::TestWithParam<ScreenCase> {
  protected:
    test::SimInstrument sim;

    // Runs the program until its main loop reads the key pressed at once.
    int RunToMainLoop() {
        sim.keyAt(0, 'q');
        return sim.runMain();
    }
};

// Line 4 (receiver 1 noise switching) is on, so that type 12's override shows.
std::string ConfigWithNoiseSwitching() {
    std::string cfg;
    for (int line = 1; line <= 23; ++line) {
        const char* value = line == 4    ? "1"
                            : line == 12 ? "4"
                            : line == 18 ? "3"
                            : line == 19 ? "1"
                                         : "0";
        cfg += std::string(value) + " // line " + std::to_string(line) + "\r\n";
    }
    return cfg;
}

TEST_P(StartupScreen, ShowsIdentityAndConfigurationResults) {
    const ScreenCase& c = GetParam();
    sim.writeMinimalInstallation(c.type);
    sim.writeFile("QRV/QRV.CFG", ConfigWithNoiseSwitching());
    if (c.sensorFile) {
        ASSERT_EQ(1, WriteSensorScaling());
    }
    if (c.irrFile) sim.writeFile("QRV/WaveLen.IRR", c.irrFile);

    EXPECT_EQ(0, RunToMainLoop());

    EXPECT_EQ("ID: ", At(sim, 1, 1, 4));
    // The expected text sets the length compared, so anything that follows it on the row goes
    // unnoticed. For type 19 the text starts with a blank, as no name is expected there.
    EXPECT_EQ(c.idText, At(sim, 5, 1, std::string(c.idText).size()));
    EXPECT_EQ(COLOR_LIGHT_GREEN, sim.colourAt(5, 1));
    EXPECT_EQ("QRV.CFG: FOUND", At(sim, 40, 1, 14));
    EXPECT_EQ(COLOR_WHITE, sim.colourAt(40, 1));
    EXPECT_EQ(COLOR_LIGHT_GREEN, sim.colourAt(49, 1));

    EXPECT_EQ("Sensor Calibration File: ", At(sim, 40, 7, 25));
    const std::string sensorResult = c.sensorFile ? "FOUND" : "NOT FOUND";
    EXPECT_EQ(sensorResult, At(sim, 65, 7, sensorResult.size()));
    EXPECT_EQ(c.sensorFile ? COLOR_LIGHT_GREEN : COLOR_LIGHT_RED, sim.colourAt(65, 7));
    EXPECT_EQ(c.sensorFile ? 1 : 0, State.SensorCalibrationFound);

    // The count goes into the blanks of the label "# IRRs:   Wavelength:".
    EXPECT_EQ("# IRRs:", At(sim, 40, 14, 7));
    // The label starts at column 40 and its first part ends at 46, so the count stands at 47, the
    // rest of the label fills 48 to 60 and the wavelengths begin at 61.
    EXPECT_EQ("  Wavelength:", At(sim, 48, 14, 13));
    EXPECT_EQ(c.irrCount, At(sim, 47, 14, 1));
    EXPECT_EQ(COLOR_LIGHT_GREEN, sim.colourAt(47, 14));
    EXPECT_EQ(c.wavelengths, At(sim, 61, 14, std::string(c.wavelengths).size()));
    EXPECT_EQ(COLOR_LIGHT_GREEN, sim.colourAt(61, 14));

    // The configuration switches this on for every case, so a 0 for type 12 can only come from the
    // type overriding the file.
    EXPECT_EQ(c.type == 12 ? 0 : 1, HwConfig.NoiseSwitchingRec1);
}

// Without WaveLen.IRR one radiometer at 10.5 is expected. With the file, its number of lines gives
// the count, and a missing second wavelength shows as 0.0.
INSTANTIATE_TEST_SUITE_P(
    Types, StartupScreen,
    ::testing::Values(
        ScreenCase{3, "ZYL-R03 (Version 8.30-13)", true, nullptr, "1", "10.5 / 0.0"},
        ScreenCase{4, "ZYL-R04 (Version 8.30-13)", false, "9.6\r\n", "1", "9.6 / 0.0"},
        ScreenCase{12, "ZYL-R12 (Version 8.30-13)", true, "12.0\r\n11.1\r\n", "2", "12.0 / 11.1"},
        ScreenCase{13, "ZYL-R13 (Version 8.30-13)", false, nullptr, "1", "10.5 / 0.0"},
        ScreenCase{19, " (Version 8.30-13)", true, nullptr, "1", "10.5 / 0.0"}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) {
        return "Type" + std::to_string(info.param.type);
    });

class StartupStops : public ::testing::Test {
  protected:
    test::SimInstrument sim;
};

// No key is queued in these two tests, so runMain has to return by itself.
TEST_F(StartupStops, WithoutRadiometerId) {
    EXPECT_EQ(3, sim.runMain());
    EXPECT_EQ("ID: NO RADIOMETER ID FOUND!", At(sim, 1, 1, 27));
    EXPECT_EQ(COLOR_LIGHT_RED, sim.colourAt(5, 1));
    EXPECT_EQ(std::string(80, ' '), sim.row(2));
}

TEST_F(StartupStops, WithoutHardwareConfiguration) {
    sim.writeFile("QRV/RAD.ID", "3");
    EXPECT_EQ(3, sim.runMain());
    EXPECT_EQ("ZYL-R03 (Version 8.30-13)", At(sim, 5, 1, 25));
    EXPECT_EQ("QRV.CFG: NOT FOUND", At(sim, 40, 1, 18));
    EXPECT_EQ(COLOR_LIGHT_RED, sim.colourAt(49, 1));
    EXPECT_EQ(std::string(80, ' '), sim.row(2));
}

} // namespace
