/*
 * Checks SeedInstallation, which writes the files of a demo installation into the QRV directory,
 * by reading them back with the program's own readers. Its second argument allows overwriting an
 * existing installation; it returns 1 on success and 0 when it refuses. Seeding must not touch the
 * global records HwConfig and SensorScale, so the tests have to call the readers before looking
 * there. The last test starts the whole program on a seeded installation.
 */
#include "core/config/config_files.h"
#include "core/config/hardware_config.h"
#include "core/config/seed_installation.h"
#include "core/config/sensor_scaling.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "tests/config/config_test_support.h"
#include <string>

namespace {

using configtest::ConfigFileTest;
using configtest::ExpectSameConfig;

struct SeedCase {
    int type;
    // Expected noise switching follows the noise diodes of the type: type 1 has one on receiver 2
    // only, type 10 has none.
    int32_t noiseRec1;
    int32_t noiseRec2;
};

class SeededType : public ConfigFileTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(SeededType, ReadsBackAsTheSimulatedInstrument) {
    const SeedCase& c = GetParam();
    ASSERT_EQ(1, SeedInstallation(c.type, false));

    EXPECT_EQ(c.type, ReadRadiometerId());
    ReadRadiometerName();
    EXPECT_STREQ("QRV demo station", State.RadiometerName);

    ASSERT_EQ(1, ReadHardwareConfig());
    // Starts from the initial values, so any field not set below must have been seeded unchanged.
    HardwareConfig expected;
    expected.NoiseSwitchingRec1 = c.noiseRec1;
    expected.NoiseSwitchingRec2 = c.noiseRec2;
    expected.ElevationEncoder = 1;
    expected.IrrInterface = 1;
    expected.GpsType = 2;
    ExpectSameConfig(expected, HwConfig);

    ASSERT_EQ(1, ReadSensorScaling());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(i < 9 ? 1 : 0, SensorScale.Flags[i]) << i;
    EXPECT_EQ(227.0f, SensorScale.AirPressure.Scale);
    EXPECT_EQ(-100.0f, SensorScale.Irr2.Offset);
    // 4 bytes of magic, 12 flags and 20 coefficients of 4 bytes each: 4 + 48 + 80 = 132.
    EXPECT_EQ(132u, sim.readFile("QRV/SENSOR.SCL").size());

    EXPECT_EQ("10.5\r\n", sim.readFile("QRV/WaveLen.IRR"));
    ReadIrrWavelengths();
    EXPECT_EQ(1, State.IrrCount);
    EXPECT_FLOAT_EQ(10.5f, State.IrrWavelengths[0]);
}

INSTANTIATE_TEST_SUITE_P(Types, SeededType,
                         ::testing::Values(SeedCase{1, 0, 1}, SeedCase{3, 1, 1}, SeedCase{10, 0, 0},
                                           SeedCase{12, 1, 0}, SeedCase{18, 1, 0}),
                         [](const ::testing::TestParamInfo<SeedCase>& info) {
                             return "Type" + std::to_string(info.param.type);
                         });

TEST_F(ConfigFileTest, SeedingLeavesTheProgramRecordsAsTheyWere) {
    // Values that are neither initial nor seeded, so both a reset and a leak from the seeded files
    // would show.
    HwConfig.SwitchDelayMs = 60;
    SensorScale.Irr1.Scale = 41.0f;
    ASSERT_EQ(1, SeedInstallation(3, false));
    EXPECT_EQ(60, HwConfig.SwitchDelayMs);
    EXPECT_EQ(0, HwConfig.GpsType);
    EXPECT_EQ(41.0f, SensorScale.Irr1.Scale);
    EXPECT_EQ(0, SensorScale.Flags[0]);
}

TEST_F(ConfigFileTest, SeedingRefusesAnExistingInstallationUnlessForced) {
    sim.writeFile("QRV/RAD.ID", "7");
    EXPECT_EQ(0, SeedInstallation(3, false));
    EXPECT_EQ("7", sim.readFile("QRV/RAD.ID"));
    // The refusal has to come before the first write; a half-seeded directory would mix two
    // installations.
    for (const char* name : {"QRV/QRV.CFG", "QRV/RAD.NAM", "QRV/SENSOR.SCL", "QRV/WaveLen.IRR"})
        EXPECT_FALSE(sim.exists(name)) << name;

    ASSERT_EQ(1, SeedInstallation(3, true));
    EXPECT_EQ(3, ReadRadiometerId());
}

// The configuration alone is enough to block seeding, even without a RAD.ID.
TEST_F(ConfigFileTest, SeedingRefusesAnExistingConfiguration) {
    sim.writeFile("QRV/QRV.CFG", "keep");
    EXPECT_EQ(0, SeedInstallation(3, false));
    EXPECT_EQ("keep", sim.readFile("QRV/QRV.CFG"));
    EXPECT_FALSE(sim.exists("QRV/RAD.ID"));
}

// RAD.ID is read as at most two digits, so the usable range is 0 to 99; 100 would read back as 10.
TEST_F(ConfigFileTest, SeedingRefusesTypesRadIdCannotHold) {
    EXPECT_EQ(0, SeedInstallation(-1, false));
    EXPECT_EQ(0, SeedInstallation(100, false));
    EXPECT_FALSE(sim.exists("QRV/RAD.ID"));
}

TEST_F(ConfigFileTest, SeedingCreatesTheInstallationDirectory) {
    // Removes the directory itself, which the other tests find in place.
    test::RemoveTree(sim.root() + "/QRV");
    ASSERT_EQ(1, SeedInstallation(2, false));
    EXPECT_EQ(2, ReadRadiometerId());
}

TEST_F(ConfigFileTest, SeededInstallationStartsUp) {
    ASSERT_EQ(1, SeedInstallation(3, false));
    // The key is queued before the start so that runMain returns.
    sim.keyAt(0, 'q');
    EXPECT_EQ(0, sim.runMain());
    EXPECT_EQ("ZYL-R03 (Version 8.30-13)", sim.row(1).substr(4, 25));
    EXPECT_EQ("QRV.CFG: FOUND", sim.row(1).substr(39, 14));
    EXPECT_EQ("Sensor Calibration File: FOUND", sim.row(7).substr(39, 30));
    EXPECT_EQ(1, HwConfig.NoiseSwitchingRec1);
}

} // namespace
