// The elevation mirror against the simulated stepper and encoder: referencing, open- and
// closed-loop moves, the IRR mirror following, the second axis, bounded waits on a jammed drive.
#include "devices/move_estimate.h"
#include "measure/measurement_definition.h"
#include "platform/platform_setup.h"
#include "tests/positioner/positioner_support.h"

namespace {

using postest::PositionerTest;
// The unit of the time bounds below: differences of Now() are compared with multiples of it, as in
// 25 * S.
constexpr uint64_t S = sim::NS_PER_S;

// Most tests here begin alike: Start(), then ReferenceElevation() with its result stored in
// State.ElevationOk, because MoveElevationAndIrr() leaves the elevation alone while that is 0.
// NewMoves() yields the moves since its previous call, so a bare call discards what the set-up
// caused.
class ElevationTest : public PositionerTest {};

TEST_F(ElevationTest, ReferenceRunPutsTheMirrorAtMinusNinety) {
    Start();
    // Success makes the reference position step 0 at -90 degrees. Reported angles are in
    // hundredths of a degree, hence -9000 below.
    ASSERT_EQ(ReferenceElevation(), 1);
    EXPECT_EQ(Positioner.ElevationSteps, 0);
    EXPECT_FLOAT_EQ(Positioner.CurrentElevation, -90.0f);
    EXPECT_EQ(Positioner.ReportedElevation, -9000);
    EXPECT_EQ(Positioner.ReferencingActive, 0);
    EXPECT_EQ(Positioner.MotionFlags, 0);
    EXPECT_NEAR(TrueElevation(), -90.0, 1e-6);
    EXPECT_EQ(NewMoves(),
              std::vector<std::string>{"elevation-move mode=0 direction=0 steps=0 coarse"});
}

// Steps count upwards from the reference at -90, so a target t belongs to step (t + 90) / 0.6.
struct TargetCase {
    float target;
    int32_t steps;
};

class TargetSteps : public ElevationTest, public testing::WithParamInterface<TargetCase> {};

// At 0.6 degree per step a target rounds to the nearer step, a half step upwards.
TEST_P(TargetSteps, OpenLoopMoveReachesTheRoundedStep) {
    Start();
    State.ElevationOk = ReferenceElevation();
    // Drops the reference run's own move, so that the count at the end covers the tested move
    // alone.
    NewMoves();
    MoveElevationAndIrr(GetParam().target, 0);
    EXPECT_EQ(Positioner.ElevationSteps, GetParam().steps);
    // Computed from the step and not from the target, since the mirror can only rest on whole
    // steps: 0.31 goes to step 151, which is 151 * 0.6 - 90 = 0.6 degrees.
    const double expected = GetParam().steps * 0.6 - 90.0;
    EXPECT_NEAR(Positioner.CurrentElevation, expected, 1e-4);
    EXPECT_NEAR(TrueElevation(), expected, 1e-6);
    EXPECT_EQ(Positioner.ReportedElevation, int16_t(Positioner.CurrentElevation * 100.0f));
    EXPECT_EQ(Positioner.MotionFlags, 0);
    EXPECT_EQ(NewMoves().size(), 1u);
}

// 0.29 and 0.31 lie on either side of a half step: 90.29 / 0.6 = 150.48 gives 150, 90.31 / 0.6 =
// 150.52 gives 151. Likewise -89.6 is 0.67 steps above the reference and becomes step 1, not 0.
INSTANTIATE_TEST_SUITE_P(, TargetSteps,
                         testing::Values(TargetCase{0.0f, 150}, TargetCase{0.29f, 150},
                                         TargetCase{0.31f, 151}, TargetCase{90.0f, 300},
                                         TargetCase{-89.6f, 1}, TargetCase{180.0f, 450}));

TEST_F(ElevationTest, TargetAtTheCurrentStepMovesNothingAndWritesNoTargetLine) {
    Start();
    State.ElevationOk = ReferenceElevation();
    MoveElevationAndIrr(30.0f, 0);
    NewMoves();
    // Screen row 10 takes the target line. Both 30.0 and 30.1 round to step 200 (120.1 / 0.6 =
    // 200.17), so the second call must neither move nor write there.
    const unsigned writes = platform::RowWriteCount(10);
    MoveElevationAndIrr(30.1f, 0);
    EXPECT_TRUE(NewMoves().empty());
    EXPECT_EQ(platform::RowWriteCount(10), writes);
}

TEST_F(ElevationTest, WithoutAResponsiveDriveTheElevationStaysPut) {
    Start();
    State.ElevationOk = 0;
    MoveElevationAndIrr(30.0f, 0);
    EXPECT_TRUE(NewMoves().empty());
}

TEST_F(ElevationTest, PointToMovesOnlyForAtLeastHalfAStep) {
    Start();
    State.ElevationOk = ReferenceElevation();
    // Brings the mirror to 30.0 first, as the threshold is measured from the position it already
    // has.
    PointTo(0.0f, 30.0f);
    NewMoves();
    PointTo(0.0f, 30.2f); // 0.2 < 0.3
    EXPECT_TRUE(NewMoves().empty());
    PointTo(0.0f, 181.0f); // outside -90.5..180.5
    EXPECT_TRUE(NewMoves().empty());
    // 0.6 degrees is one whole step, above the threshold of half a step. The requested angle is
    // kept as it was given.
    PointTo(0.0f, 30.6f);
    EXPECT_EQ(NewMoves().size(), 1u);
    EXPECT_EQ(Positioner.AckWait, 0);
    EXPECT_FLOAT_EQ(Positioner.RequestedElevation, 30.6f);
}

TEST_F(ElevationTest, InternalTargetTypesDoNotPoint) {
    Start(11);
    // Set by hand, so that a drive marked as missing cannot be the reason why nothing moves.
    State.ElevationOk = 1;
    PointTo(0.0f, 30.0f);
    EXPECT_TRUE(NewMoves().empty());
}

TEST_F(ElevationTest, EncoderReferencingFindsTheZeroCrossingAndMovesCloseTheLoop) {
    for (int fine : {0, 1}) {
        // Each resolution gets its own simulated instrument, so the second pass does not begin
        // where the first left the mirror.
        test::SimInstrument fresh;
        acqtest::StartBoard(fresh.world(), 3, 1, 0);
        HwConfig.ElevationEncoder = 1;
        HwConfig.ElevStepperResolution = fine;
        postest::SetStepConstants();
        Positioner.CurrentElevation = 12.0f;
        ASSERT_EQ(ReferenceElevation(), 1) << fine;
        State.ElevationOk = 1;
        EXPECT_GT(Positioner.EncoderZero, 0);
        // One count is 360 / 4096 = 0.088 degrees. The simulated encoder reads 24 at -90, so a
        // zero below 40 lies less than 16 counts, about 1.4 degrees, beyond that position.
        EXPECT_LT(Positioner.EncoderZero, 40) << "just past the encoder's zero crossing";
        // The order makes the drive run both ways: up to 170, then back down to -30.
        for (float target : {0.0f, 45.5f, 170.0f, -30.0f}) {
            MoveElevationAndIrr(target, 0);
            // The reference lies where the encoder crossed zero; the simulated encoder reads
            // its zero count at -90, so the two differ by a constant.
            const double offset = (Positioner.EncoderZero - 24) * 360.0 / 4096.0;
            // The true angle in the frame of the found reference. With an EncoderZero of 30, for
            // example, the offset is 6 counts or 0.53 degrees.
            const double truth = postest::Live(fresh.world(), "mirror.elevation") - offset;
            const double stepDeg = fine ? 0.15 : 0.6;
            // The mirror may miss the target by up to one step, but the recorded angle must match
            // the true one to 0.1 degrees, little more than one encoder count.
            EXPECT_NEAR(truth, target, stepDeg) << "fine " << fine << " target " << target;
            EXPECT_NEAR(Positioner.CurrentElevation, truth, 0.1) << target;
            EXPECT_EQ(Positioner.MotionFlags, 0);
        }
    }
}

// A remaining error below a whole step's counts (trunc(6.83) = 6) needs no correction move.
TEST_F(ElevationTest, EncoderLoopStopsBelowAWholeStepOfCounts) {
    // The two values lie on either side of the limit: 6 counts (0.53 degrees) are left as they
    // are, 7 counts (0.62 degrees) need one correction.
    for (int offset : {6, 7}) {
        test::SimInstrument fresh;
        acqtest::StartBoard(fresh.world(), 3, 1, 0);
        HwConfig.ElevationEncoder = 1;
        postest::SetStepConstants();
        State.ElevationOk = 1;
        Positioner.EncoderZero = 24; // the simulated encoder's count at -90
        // 0.0 degrees is step 150, count 24 + 1024; the mirror stands `offset` counts short.
        fresh.world().board().placeElevation(-double(offset) * 360.0 / 4096.0);
        // Ten steps short of the target's 150, so the step count alone would call for a move. If
        // none follows, it was the encoder reading that decided.
        Positioner.ElevationSteps = 140;
        // The board keeps all its commands, so only those added from this index on are counted.
        const size_t before = fresh.world().board().commands().size();
        MoveElevationAndIrr(0.0f, 0);
        int moves = 0;
        const auto& commands = fresh.world().board().commands();
        for (size_t i = before; i < commands.size(); ++i)
            if (commands[i].kind == sim::BoardCommand::Kind::ElevationMove) ++moves;
        EXPECT_EQ(moves, offset == 6 ? 0 : 1) << offset;
        EXPECT_EQ(Positioner.ElevationSteps, 150);
    }
}

TEST(MoveEstimate, ElapsedTimeRunsOnOverMidnight) {
    MoveEstimate e;
    // Angles are in hundredths of a degree and times in hundredths of a second. Starting 10 before
    // midnight and asking at 40 gives 50 elapsed, where a plain difference would be negative.
    StartEstimate(&e, 1000, 1, HUNDREDTHS_PER_DAY - 10);
    // 50 hundredths at 75 steps/s of 0.6 degrees: 22.5 degrees.
    EXPECT_EQ(EstimatedAngle(e, 40, 1, 0.6f, true), 1000 + 2250);
    StartEstimate(&e, 1000, 0, HUNDREDTHS_PER_DAY - 10);
    EXPECT_EQ(EstimatedAngle(e, 40, 1, 0.6f, true), 1000 - 2250);
    EXPECT_EQ(EstimatedAngle(e, 40, 4, 0.15f, true), 1000 - 2250) << "fine drive, 4 x faster";
    StartEstimate(&e, 26000, 1, 0);
    EXPECT_EQ(e.StartTime, 1) << "a start at midnight is stored as 1";
    // The start was stored as 1, so 1 + 100 is exactly one second later: 75 steps of 0.6 degrees,
    // or 4500. The sum of 30500 is folded by a full turn to -5500 when the last argument is true
    // and stays as it is when false.
    EXPECT_EQ(EstimatedAngle(e, 1 + 100, 1, 0.6f, true), 26000 + 4500 - 36000);
    EXPECT_EQ(EstimatedAngle(e, 1 + 100, 1, 0.6f, false), 30500);
}

TEST_F(ElevationTest, ReportedAngleIsEstimatedWhileTheDriveMoves) {
    Start();
    State.ElevationOk = ReferenceElevation();
    std::vector<int16_t> seen;
    // MoveElevationAndIrr() returns only after the move, so the reported angle is sampled from a
    // hook of the simulated clock, and only while the elevation's motion flag is set.
    qrv.world().clock.addServiceHook([&] {
        if (Positioner.MotionFlags & MOTION_ELEVATION) seen.push_back(Positioner.ReportedElevation);
    });
    MoveElevationAndIrr(90.0f, 0);
    // Has to be an ASSERT: front() and back() below need a vector that is not empty.
    ASSERT_GT(seen.size(), 5u);
    EXPECT_LT(seen.front(), -8000);
    EXPECT_GT(seen.back(), 5000);
    // The move runs upwards, so no estimate may fall behind the one before it.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_EQ(Positioner.ReportedElevation, 9000);
}

TEST_F(ElevationTest, JammedDriveEndsEveryWaitWithinItsBound) {
    Start();
    State.ElevationOk = ReferenceElevation();
    // The jam comes after the referencing, which needs a working drive to succeed.
    qrv.world().scenario.put("faults.elevation_drive_jammed", 1);
    uint64_t t0 = Now();
    EXPECT_EQ(MoveElevationAndWait(1, 1, 75), 0);
    EXPECT_LE(Now() - t0, 25 * S);
    // The lower bound shows that the wait ran until its time limit instead of giving up at once.
    EXPECT_GE(Now() - t0, 19 * S);
    EXPECT_EQ(Positioner.MotionFlags & MOTION_ELEVATION, 0);

    t0 = Now();
    // An angle other than -90, so that a failed run that still stored the reference position would
    // show.
    Positioner.CurrentElevation = 12.0f;
    EXPECT_EQ(ReferenceElevation(), 0);
    EXPECT_EQ(Positioner.ReferencingActive, 0);
    EXPECT_FLOAT_EQ(Positioner.CurrentElevation, 12.0f) << "a failure leaves the position";
    EXPECT_LE(Now() - t0, 25 * S);

    // The closed loop has waits of its own, so the same jam is tried once more with the encoder in
    // use.
    HwConfig.ElevationEncoder = 1;
    t0 = Now();
    MoveElevationAndIrr(45.0f, 0);
    EXPECT_LE(Now() - t0, 30 * S);
    EXPECT_EQ(Positioner.MotionFlags & MOTION_ELEVATION, 0);
}

TEST_F(ElevationTest, IrrMirrorFollowsTheElevationTarget) {
    Start();
    State.ElevationOk = ReferenceElevation();
    State.IrrOk = ReferenceIrr();
    ASSERT_EQ(State.IrrOk, 1);
    EXPECT_NEAR(Positioner.CurrentIrrAngle, TrueIrr(), 0.1);
    // The IRR mirror follows only with this flag set and a target within 0..90. The two moves
    // further down each take away one of these conditions.
    Mdf.IrrMirrorEnabled = 1;
    MoveElevationAndIrr(30.0f, 1);
    EXPECT_NEAR(TrueIrr(), 30.0, 0.24);
    EXPECT_NEAR(Positioner.CurrentIrrAngle, TrueIrr(), 0.1);
    EXPECT_NEAR(TrueElevation(), 30.0, 1e-6);
    EXPECT_EQ(Positioner.MotionFlags, 0);
    // Outside 0..90 the IRR mirror stays; so it does when the definition does not couple it.
    NewMoves();
    MoveElevationAndIrr(120.0f, 1);
    for (const std::string& m : NewMoves())
        EXPECT_EQ(m.find("aux-move"), std::string::npos) << m;
    Mdf.IrrMirrorEnabled = 0;
    // 60 degrees is within the IRR mirror's range, so only the cleared flag can hold it back. The
    // elevation itself still moves, which is why the loop looks for "aux-move" alone.
    MoveElevationAndIrr(60.0f, 1);
    for (const std::string& m : NewMoves())
        EXPECT_EQ(m.find("aux-move"), std::string::npos) << m;
}

TEST_F(ElevationTest, JammedIrrDriveTimesOutAndKeepsItsAngle) {
    Start();
    State.IrrOk = ReferenceIrr();
    // Read after referencing and before the jam, as the angle that must survive the failed move.
    const float before = Positioner.CurrentIrrAngle;
    qrv.world().scenario.put("faults.aux_drive_jammed", 1);
    const uint64_t t0 = Now();
    EXPECT_EQ(MoveAuxAndWait(1, 100, AUX_AXIS_IRR), 0);
    EXPECT_LE(Now() - t0, 80 * S);
    EXPECT_FLOAT_EQ(Positioner.CurrentIrrAngle, before);
    EXPECT_EQ(Positioner.ReportedIrr, int16_t(before * 100.0f));
    EXPECT_NE(Positioner.MotionFlags & MOTION_IRR, 0) << "cleared only by a successful move";
}

TEST_F(ElevationTest, SecondAxisReachesFarTargetsInPortions) {
    // Type 10 has the second axis. PointTo() then turns that axis to the target and the
    // calibration mirror to 90.
    Start(10);
    State.ElevationOk = ReferenceElevation();
    State.ExtAxisOk = ReferenceExtAxis();
    ASSERT_EQ(State.ExtAxisOk, 1);
    EXPECT_NEAR(Positioner.ExtReferenceAngle, TrueExt(), 0.1);
    // 150 degrees is about 2600 steps: 35 s of driving, longer than 200 polls of 100 ms.
    PointTo(0.0f, 150.0f);
    EXPECT_NEAR(TrueExt(), 150.0, 0.2);
    EXPECT_FLOAT_EQ(Positioner.CurrentExtAngle, 150.0f);
    EXPECT_FLOAT_EQ(Positioner.ExtReferenceAngle, 150.0f);
    EXPECT_NEAR(TrueElevation(), 90.0, 1e-6) << "the calibration mirror turned to 90";
    EXPECT_EQ(Positioner.MotionFlags, 0);
}

TEST_F(ElevationTest, SecondAxisThatDoesNotMoveEndsTheMoveBounded) {
    Start(10);
    State.ExtAxisOk = ReferenceExtAxis();
    qrv.world().scenario.put("faults.aux_drive_jammed", 1);
    const uint64_t t0 = Now();
    // Called directly and not through PointTo(), so the time measured is that of the second axis
    // alone. Its motion flag is cleared even though the move fails, unlike the IRR mirror's in the
    // test above.
    MoveExtAxis(60.0f);
    EXPECT_LE(Now() - t0, 60 * S);
    EXPECT_NEAR(Positioner.CurrentExtAngle, TrueExt(), 0.1) << "the angle it has, not the target";
    EXPECT_EQ(Positioner.MotionFlags & MOTION_EXTERNAL, 0);
}

} // namespace
