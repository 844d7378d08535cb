// Start-up's positioner steps on the simulator: the step constants, the referencing of each
// axis with its console line, and the azimuth positioner attached, absent or silent.
#include "core/config/hardware_config.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "sim/azimuth_controller.h"
#include "tests/positioner/positioner_support.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <map>

namespace {

// Runs the whole program on a simulated instrument and compares three views of the result: the
// global state, the console text with its colours, and the true angles of the simulated mirrors.
// WriteInstallation must put the configuration on the simulated disk before the run, because
// start-up derives the step constants from it. StartUpRun then starts the program and ends it with
// a key. The scenario text passed to its constructor decides which hardware is attached or faulty.
constexpr uint64_t S = sim::NS_PER_S;
constexpr int GREEN = 10, RED = 12;

// RAD.ID and a QRV.CFG with the given lines changed from the minimal installation's.
void WriteInstallation(test::SimInstrument& qrv, int type, std::map<int, int> lines = {}) {
    qrv.writeFile("QRV/RAD.ID", std::to_string(type) + "\r\n");
    std::string cfg;
    for (int line = 1; line <= 23; ++line) {
        int value = line == 12 ? 4 : line == 18 ? 3 : line == 19 ? 1 : 0;
        if (lines.count(line)) value = lines[line];
        cfg += std::to_string(value) + " // line " + std::to_string(line) + "\r\n";
    }
    qrv.writeFile("QRV/QRV.CFG", cfg);
}

// Keys for the map of WriteInstallation, counted from 1 as the loop there counts. The last one,
// 23, is also the last line written.
constexpr int ELEVATION_ENCODER_LINE = 6, IRR_INTERFACE_LINE = 7, IRR_MOTOR_LINE = 17,
              FINE_STEPPER_LINE = 23;

struct StartUpRun {
    explicit StartUpRun(const std::string& scenario = "{}") : qrv(scenario) {}
    int run() {
        // The key has to be scheduled first, because runMain returns only when the program ends.
        // It falls one second after start-up, so the screen and state that start-up left can be
        // checked afterwards.
        qrv.keyAfterStartUp(1 * S, 'q');
        return qrv.runMain();
    }
    // Columns count from 1 and string positions from 0, so column 22 is position 21. A row shorter
    // than that start position makes substr throw, while a length past the end is cut.
    std::string at(int column, int row, size_t n) {
        return qrv.row(row).substr(size_t(column - 1), n);
    }
    test::SimInstrument qrv;
};

TEST(PositionerStartUp, ReferencesTheElevationAndShowsItResponding) {
    // A fresh instrument is built for both resolutions: 360 / 600 gives steps of 0.6 degrees, 360
    // / 2400 gives 0.15.
    for (int fine : {0, 1}) {
        StartUpRun s;
        WriteInstallation(s.qrv, 3, {{FINE_STEPPER_LINE, fine}, {IRR_INTERFACE_LINE, 1}});
        ASSERT_EQ(s.run(), EXIT_BY_KEY);
        EXPECT_EQ(Positioner.ElevationStepsPerTurn, fine ? 2400 : 600);
        EXPECT_FLOAT_EQ(Positioner.ElevationStepDeg, fine ? 0.15f : 0.6f);
        EXPECT_FLOAT_EQ(Positioner.IrrStepDeg, 0.24f);
        // A step of 0.24 degrees means 1500 steps a turn, and 4096 / 1500 = 2.730667 counts per
        // step.
        EXPECT_NEAR(Positioner.IrrCountsPerStep, 2.730667f, 1e-5);
        EXPECT_EQ(State.ElevationOk, 1);
        EXPECT_EQ(s.at(1, 8, 31), "Elev. Mirror Contr.: RESPONDING");
        // The label "Elev. Mirror Contr.: " fills 21 columns, so column 22 is the first letter of
        // the result and carries its colour.
        EXPECT_EQ(s.qrv.colourAt(22, 8), GREEN);
        EXPECT_EQ(s.at(40, 8, 24), "IRR Interface: INSTALLED");
        EXPECT_EQ(s.at(40, 9, 3), "   ") << "no IRR drive: no IRR line";
        EXPECT_NEAR(postest::Live(s.qrv.world(), "mirror.elevation"), -90.0, 1e-6);
    }
}

TEST(PositionerStartUp, EncoderAndIrrDriveAreReferencedToo) {
    StartUpRun s;
    WriteInstallation(s.qrv, 3, {{ELEVATION_ENCODER_LINE, 1}, {IRR_MOTOR_LINE, 1}});
    ASSERT_EQ(s.run(), EXIT_BY_KEY);
    EXPECT_EQ(State.ElevationOk, 1);
    EXPECT_LT(Positioner.EncoderZero, 40);
    EXPECT_EQ(State.IrrOk, 1);
    EXPECT_EQ(s.at(40, 9, 25), "IRR El-Contr.: RESPONDING");
    EXPECT_EQ(s.at(1, 11, 19), "Elevation Encoder: ");
}

TEST(PositionerStartUp, InternalTargetTypesShowNotInstalledAndNeverProbeTheAzimuth) {
    // An azimuth positioner is attached on purpose. AzimuthPresent staying 0 and the empty list of
    // received lines then show that type 11 skips the probe, not that the probe failed.
    StartUpRun s(R"({"peripherals": {"azimuth": 1}, "radiometer": {"type": 11}})");
    WriteInstallation(s.qrv, 11);
    ASSERT_EQ(s.run(), EXIT_BY_KEY);
    EXPECT_EQ(State.ElevationOk, 0);
    EXPECT_EQ(s.at(22, 8, 13), "NOT INSTALLED");
    EXPECT_EQ(s.qrv.colourAt(22, 8), RED);
    EXPECT_EQ(State.AzimuthPresent, 0);
    EXPECT_TRUE(s.qrv.world().azimuth().lines().empty());
}

// The simulated instrument is built as the scenario's radiometer type says.
TEST(PositionerStartUp, TypeTwelveEndsAtAQuarterTurnOfSteps) {
    StartUpRun s(R"({"radiometer": {"type": 12}})");
    WriteInstallation(s.qrv, 12);
    ASSERT_EQ(s.run(), EXIT_BY_KEY);
    EXPECT_EQ(Positioner.ElevationStepsPerTurn, 100);
    // At 100 steps a turn one step is 3.6 degrees, so 25 steps are the 90 degrees of a quarter
    // turn.
    EXPECT_EQ(Positioner.ElevationSteps, 25);
    EXPECT_NEAR(postest::Live(s.qrv.world(), "mirror.elevation"), 0.0, 1e-6);
}

TEST(PositionerStartUp, SecondAxisTypeShowsBothControllers) {
    StartUpRun s(R"({"radiometer": {"type": 10}})");
    WriteInstallation(s.qrv, 10);
    ASSERT_EQ(s.run(), EXIT_BY_KEY);
    EXPECT_EQ(Positioner.ElevationStepsPerTurn, 200);
    // Type 10 uses two rows: the calibration mirror takes the place of the elevation mirror on row
    // 8, and row 9 shows the elevation controller, whose result is kept in ExtAxisOk.
    EXPECT_EQ(s.at(1, 8, 32), "Calib. Mirror Contr.: RESPONDING");
    EXPECT_EQ(s.at(1, 9, 28), "Elevation Contr.: RESPONDING");
    EXPECT_EQ(State.ExtAxisOk, 1);
    EXPECT_NEAR(Positioner.ExtReferenceAngle, postest::Live(s.qrv.world(), "mirror.ext"), 0.1);
}

TEST(PositionerStartUp, JammedDrivesAreShownAsNotRespondingAndStartUpGoesOn) {
    // The IRR motor is configured below so that start-up also tries the second jammed drive;
    // without it row 9 would stay blank at column 40.
    StartUpRun s(R"({"faults": {"elevation_drive_jammed": 1, "aux_drive_jammed": 1}})");
    WriteInstallation(s.qrv, 3, {{IRR_MOTOR_LINE, 1}});
    ASSERT_EQ(s.run(), EXIT_BY_KEY);
    EXPECT_EQ(s.at(22, 8, 11), "NO RESPONSE");
    EXPECT_EQ(s.qrv.colourAt(22, 8), RED);
    EXPECT_EQ(s.at(55, 9, 11), "NO RESPONSE");
    EXPECT_EQ(State.ElevationOk, 0);
    EXPECT_EQ(State.IrrOk, 0);
    // Referencing has to give up on both drives within a bounded time; 90 seconds is the ceiling
    // for the whole start-up.
    EXPECT_LT(s.qrv.startUpEnd(), 90 * S);
}

// One attachment situation of the azimuth positioner. The name becomes the suffix of the test's
// name, so it may hold only letters, digits and underscores; present is both the expected flag and
// the choice of the checks that follow.
struct AzimuthCase {
    const char* name;
    const char* scenario;
    int present;
};

class AzimuthStartUp : public testing::TestWithParam<AzimuthCase> {};

TEST_P(AzimuthStartUp, ProbeResultIsShownOnRowFour) {
    StartUpRun s(GetParam().scenario);
    WriteInstallation(s.qrv, 3);
    ASSERT_EQ(s.run(), EXIT_BY_KEY);
    EXPECT_EQ(State.AzimuthPresent, GetParam().present);
    EXPECT_EQ(s.at(1, 4, 17), "Azimuth. Contr.: ");
    if (GetParam().present) {
        // Expected for the controller set to 38400 as well, so start-up has to end at 57600
        // whichever of the two rates it found.
        EXPECT_EQ(s.at(18, 4, 7), "57600! ");
        EXPECT_EQ(s.qrv.colourAt(18, 4), GREEN);
        EXPECT_EQ(s.at(40, 4, 14), "Azimuth Pos.: ");
        // The rate is stored as four bytes, lowest first: 0xE100 is 57600. The explicit length 4
        // is needed because the string begins with a zero byte, at which a plain C string would
        // end.
        EXPECT_EQ(s.qrv.readFile("QRV/AZI.BDR"), std::string("\x00\xE1\x00\x00", 4));
        EXPECT_TRUE(s.qrv.world().azimuth().referenced());
        EXPECT_NEAR(Azimuth.CurrentAzimuth, postest::Live(s.qrv.world(), "azimuth.angle"), 0.01);
    } else {
        EXPECT_EQ(s.at(18, 4, 6), "------");
        EXPECT_EQ(s.qrv.colourAt(18, 4), RED);
        EXPECT_FALSE(s.qrv.exists("QRV/AZI.BDR"));
    }
}

// The silent and garbling controllers are attached but must be treated like an absent one: dashes
// in red and no rate file. The empty prefix keeps the test names without a leading group name.
INSTANTIATE_TEST_SUITE_P(
    , AzimuthStartUp,
    testing::Values(
        AzimuthCase{"attached", R"({"peripherals": {"azimuth": 1}})", 1},
        AzimuthCase{"attached_at_38400",
                    R"({"peripherals": {"azimuth": 1}, "azimuth": {"baud": 38400}})", 1},
        AzimuthCase{"absent", "{}", 0},
        AzimuthCase{"silent", R"({"peripherals": {"azimuth": 1}, "azimuth": {"silent": 1}})", 0},
        AzimuthCase{"garbling", R"({"peripherals": {"azimuth": 1}, "azimuth": {"line_errors": 1}})",
                    0}),
    [](const testing::TestParamInfo<AzimuthCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The mirror exercise of the main loop: 75 steps down every five seconds, while 'e' holds.
TEST(MirrorExercise, StepsTheMirrorDownUntilTheNextKey) {
    StartUpRun s;
    WriteInstallation(s.qrv, 3);
    // Both keys are queued before runMain. This test leaves out StartUpRun::run, whose 'q' would
    // end the program before the exercise could begin.
    s.qrv.keyAfterStartUp(1 * S, 'e');
    s.qrv.keyAfterStartUp(18 * S, 'x');
    EXPECT_EQ(s.qrv.runMain(), EXIT_BY_KEY);
    int moves = 0;
    // Referencing moves the elevation too, so only moves later than the end of start-up are
    // counted.
    for (const auto& c : s.qrv.world().board().commands())
        if (c.kind == sim::BoardCommand::Kind::ElevationMove && c.ns > s.qrv.startUpEnd()) {
            // With 600 coarse steps a turn, 75 steps are 75 * 0.6 = 45 degrees.
            EXPECT_EQ(c.text(), "elevation-move mode=1 direction=0 steps=75 coarse");
            ++moves;
        }
    // The keys lie 17 seconds apart, which holds three or four moves at five-second spacing,
    // depending on when the first one falls. The final angle follows the count: 135 degrees after
    // three moves, 90 after four.
    EXPECT_GE(moves, 3);
    EXPECT_LE(moves, 4);
    // From -90 (referenced), 45 degrees down each time, around the turn.
    EXPECT_NEAR(postest::Live(s.qrv.world(), "mirror.elevation"), 270.0 - 45.0 * moves, 1e-6);
}

} // namespace
