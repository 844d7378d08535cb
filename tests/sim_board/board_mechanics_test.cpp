// The stepper drives and absolute encoders of the simulated board: step rates, busy bits, the
// reference run, relative moves in both directions, encoder zero offsets and the wrap at 4096.
#include "board_port_driver.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

using test::BoardPortDriver;

// Moves the simulated drives with real frames and checks duration, final angle, encoder counts and
// status bits. A test usually places an axis directly, sends a move, polls the status word through
// SecondsBusy until the drive is idle and then compares the angle. That wait has to come before
// the angle check or the next move, because a move frame returns while the drive is still running.
// The 0x4 bit has two uses: it reports the auxiliary drive, and after a rain query it carries the
// rain answer.
constexpr int ELEVATION_BUSY = 0x8, AUX_BUSY = 0x4;

// Virtual time from now until the busy bit of the status word clears, polled every 5 ms.
double SecondsBusy(BoardPortDriver& d, int bit) {
    const uint64_t start = d.now();
    // Reading the status already takes 1 ms of virtual time, so 4 ms more makes the 5 ms period.
    // The result can be late by one poll, which the 0.012 s tolerances allow for.
    while (d.status() & bit)
        d.delayMs(4);
    return double(d.now() - start) / 1e9;
}

// Angles are in degrees. With mode 1 the steps are relative and direction 1 goes up; with mode 0
// they give a position counted from -90.
struct MoveCase {
    const char* name;
    int mode, direction, steps;
    bool fine;
    double from, to, seconds;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c) {
    return os << c.name;
}

class ElevationMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ElevationMoves, StepAtTheDriveRateToTheirTarget) {
    const MoveCase& c = GetParam();
    BoardPortDriver d;
    d.board().placeElevation(c.from);
    d.elevationMove(c.mode, c.direction, c.steps, c.fine);
    EXPECT_TRUE(d.board().elevationBusy());
    EXPECT_NEAR(SecondsBusy(d, ELEVATION_BUSY), c.seconds, 0.012);
    EXPECT_NEAR(d.board().elevationAngle(), c.to, 1e-9);
    std::string live;
    d.scenario().get("mirror.elevation", &live);
    // The live value comes back as text, so it is compared less strictly than the angle above.
    EXPECT_NEAR(std::stod(live), c.to, 1e-4);
    EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
}

// Mode 0 travels straight to its target without taking the shorter way round: from 180 to -90 it
// runs 270 / 0.6 = 450 steps. Position 150 means -90 + 150 * 0.6 = 0, which is 50 steps from 30.
INSTANTIATE_TEST_SUITE_P(
    Drive, ElevationMoves,
    ::testing::Values(
        // 75 steps per second at 0.6 degrees, 300 at 0.15 degrees.
        MoveCase{"RelativeUpCoarse", 1, 1, 150, false, -90.0, 0.0, 2.0},
        MoveCase{"RelativeDownCoarse", 1, 0, 15, false, 0.0, -9.0, 0.2},
        MoveCase{"RelativeUpFine", 1, 1, 600, true, -90.0, 0.0, 2.0},
        MoveCase{"RelativeDownFine", 1, 0, 30, true, 45.0, 40.5, 0.1},
        MoveCase{"ReferenceRunFromTwelveDegrees", 0, 0, 0, false, 12.0, -90.0, 170 / 75.0},
        MoveCase{"ReferenceRunFromTheColdSide", 0, 0, 0, false, 180.0, -90.0, 450 / 75.0},
        MoveCase{"AbsoluteStepPosition", 0, 0, 150, false, 30.0, 0.0, 50 / 75.0},
        MoveCase{"FullTurnWraps", 1, 1, 600, false, 12.0, 12.0, 8.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElevationDrive, PositionAdvancesAStepAtATime) {
    BoardPortDriver d;
    d.board().placeElevation(-90.0);
    d.elevationMove(1, 1, 75);
    // 75 steps take one second, so the start lies one second before the end of the move. Half a
    // second later 37.5 steps are due and 37 are complete; sampling between two steps keeps
    // rounding from deciding the result.
    const double t0 = double(d.board().elevationAxis().moveEndNs()) / 1e9 - 1.0;
    d.world().clock.advance(uint64_t((t0 + 0.5) * 1e9) - d.now());
    EXPECT_NEAR(d.board().elevationAngle(), -90.0 + 37 * 0.6, 1e-9);
}

TEST(ElevationDrive, TypesWithTheirOwnStepCountUseIt) {
    BoardPortDriver d(R"({"radiometer": {"type": 12}})");
    d.board().placeElevation(-90.0);
    // At 100 steps per turn a step is 3.6 degrees, so 25 steps cover the 90 degrees that take 150
    // steps by default.
    d.elevationMove(1, 1, 25);
    SecondsBusy(d, ELEVATION_BUSY);
    EXPECT_NEAR(d.board().elevationAngle(), 0.0, 1e-9) << "100 steps per turn";
}

TEST(AuxDrive, IrrAndExternalAxisStepAtSeventyFivePerSecond) {
    BoardPortDriver d;
    d.irrMove(1, 5);
    EXPECT_NEAR(SecondsBusy(d, AUX_BUSY), 5 / 75.0, 0.012);
    // Five steps make 1.2 degrees, or 0.24 per step. Both auxiliary axes report through the same
    // busy bit, so each move is waited out before the next.
    EXPECT_NEAR(d.board().irrAngle(), 1.2, 1e-9);
    d.irrMove(0, 5);
    SecondsBusy(d, AUX_BUSY);
    EXPECT_NEAR(d.board().irrAngle(), 0.0, 1e-9);
    d.extMove(1, 750);
    EXPECT_NEAR(SecondsBusy(d, AUX_BUSY), 10.0, 0.012);
    EXPECT_NEAR(d.board().extAngle(), 750 * 0.058064516, 1e-9);
    EXPECT_EQ(d.status() & ELEVATION_BUSY, 0) << "the elevation drive stayed idle";
}

TEST(Encoders, CountFromTheirZeroAndWrapAt4096) {
    struct Case {
        int zero;
        double elevation;
        int expected;
    };
    // The count is zero + (elevation + 90) / 360 * 4096, modulo 4096. With zero 4000 at 90 degrees
    // this is 4000 + 2048 - 4096 = 1952, and 269.4 degrees gives 4089.17, read as 4089.
    for (const Case c : {Case{24, -90.0, 24}, Case{24, 0.0, 1048}, Case{24, 90.0, 2072},
                         Case{4000, 90.0, 1952}, Case{4000, -90.0, 4000}, Case{0, 269.4, 4089}}) {
        BoardPortDriver d("{\"mechanics\": {\"elevation_encoder_zero\": " + std::to_string(c.zero) +
                          "}}");
        d.board().placeElevation(c.elevation);
        EXPECT_EQ(d.encoder(0x26), c.expected) << c.zero << " at " << c.elevation;
    }
}

// The IRR mirror counts from 0 degrees and the external axis from -90, both with an offset of 100.
// A quarter turn is 1024 counts and 45 degrees are 512.
TEST(Encoders, AuxiliaryEncoderFollowsTheIrrMirrorOrTheExternalAxis) {
    BoardPortDriver irr;
    irr.board().placeIrr(45.0);
    EXPECT_EQ(irr.encoder(0x21), 100 + 512);
    BoardPortDriver ext(R"({"radiometer": {"type": 10}})");
    ext.board().placeExt(-90.0);
    EXPECT_EQ(ext.encoder(0x21), 100);
    ext.board().placeExt(0.0);
    EXPECT_EQ(ext.encoder(0x21), 100 + 1024);
}

TEST(Encoders, Type12CountsBackwards) {
    BoardPortDriver d(R"({"radiometer": {"type": 12}})");
    d.board().placeElevation(0.0);
    EXPECT_EQ(d.encoder(0x26), 4095 - (24 + 1024));
}

// The instrument's own referencing with the encoder steps forward past the encoder's zero
// count and stops a few steps after it; the default zero offset puts that stop on -90 degrees.
TEST(Encoders, TheDefaultZeroPutsEncoderReferencingOnTheAmbientTarget) {
    BoardPortDriver d;
    const double cps = 4096.0 / 600.0;
    d.elevationMove(1, 1, 8);
    SecondsBusy(d, ELEVATION_BUSY);
    int e = d.encoder(0x26);
    // The stopping count lies 2.5 steps past zero plus the remainder of the current count within a
    // step. For e = 1048 the remainder is 3.5, so o is 20.
    const int o = int(2.5 * cps + (e - cps * std::trunc(e / cps)));
    // Jumps past the wrap in one move. From 1048 that is 447 steps, which ends at count 3.
    for (int i = 0; i < 5 && o < e; ++i) {
        d.elevationMove(1, 1, int((4096.0 - e) / cps + 1.0));
        SecondsBusy(d, ELEVATION_BUSY);
        e = d.encoder(0x26);
    }
    // Single steps then read 10, 17 and 24. The first count not below 20 is 24, the encoder's
    // reading at -90 degrees.
    for (int i = 0; i < 5 && e < o; ++i) {
        d.elevationMove(1, 1, 1);
        SecondsBusy(d, ELEVATION_BUSY);
        e = d.encoder(0x26);
    }
    EXPECT_NEAR(d.board().elevationAngle(), -90.0, 1e-9);
}

TEST(StatusWord, ReportsTheRainSensorByReadout) {
    struct Case {
        int readout, rain;
        bool rainQuery;
        int bits; // bits 2 and 1 of the status word
    };
    // Readout 0 answers a query in bit 2, which is set when dry. Readouts 2 and 3 use bit 1 with
    // opposite sense, and readout 1 leaves both bits clear.
    for (const Case c : {Case{0, 0, true, 0x4}, Case{0, 1, true, 0x0}, Case{2, 1, false, 0x2},
                         Case{2, 0, false, 0x0}, Case{3, 1, false, 0x0}, Case{3, 0, false, 0x2},
                         Case{1, 1, false, 0x0}}) {
        BoardPortDriver d("{\"sensors\": {\"rain_readout\": " + std::to_string(c.readout) +
                          ", \"rain\": " + std::to_string(c.rain) + "}}");
        if (c.rainQuery) {
            d.sendCommand(0x31, 20);
            d.delayMs(1);
        }
        EXPECT_EQ(d.status() & 0x6, c.bits) << "readout " << c.readout << " rain " << c.rain;
    }
}

TEST(StatusWord, TheRainAnswerLastsUntilTheNextCommand) {
    BoardPortDriver d(R"({"sensors": {"rain": 0}})");
    d.sendCommand(0x31, 20);
    EXPECT_EQ(d.status() & AUX_BUSY, AUX_BUSY) << "dry";
    // Reading the status sends a frame of its own, but that does not end the rain answer; the
    // switch frame below does.
    EXPECT_EQ(d.status() & AUX_BUSY, AUX_BUSY) << "still the rain answer";
    d.sendCommand(0x04, 6);
    EXPECT_EQ(d.status() & AUX_BUSY, 0) << "the auxiliary drive is idle";
}

TEST(SwitchesAndHeater, AreHeldAndVisibleAsLiveValues) {
    BoardPortDriver d;
    d.sendVerified(0x24, 1);
    d.sendCommand(0x17, 8);
    std::string switches, heater;
    d.scenario().get("board.switches", &switches);
    d.scenario().get("board.heater", &heater);
    EXPECT_EQ(switches, "2");
    EXPECT_EQ(heater, "1");
    EXPECT_NE(d.scenario().set("board.heater", "0"), "") << "read-only";
    // Only the computer restarts here, so the switch state 2 set by 0x24 must still be in place.
    d.world().resetComputer();
    EXPECT_EQ(d.board().switches(), 2) << "the board keeps its latches over a computer reset";
}

} // namespace
