// The main mirror move: the elevation drive (open loop from the step count, or closed loop on
// the encoder) and the IRR mirror following it, run together until both are done.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/move_estimate.h"
#include "devices/positioner.h"
#include "devices/positioner_waits.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include <cmath>
#include <cstdlib>

namespace {

// The first, long move counts as a correction too, so an axis gets at most five drive commands per
// request.
constexpr int MAX_CORRECTIONS = 5;

// One closed-loop axis: the correction moves made, whether one is under way and how long its
// drive has been busy.
struct AxisMove {
    // Done by default, so that an axis nobody asked to move is skipped by the loop; a caller
    // clears it to request a move.
    bool done = true;
    bool moving = false;
    int corrections = 0;
    bool timedOut = false;
    DriveDeadline deadline;
    float delta = 0.0f; // encoder counts still to go
};

// Steps are counted from -90 degrees. The two modes differ only at an exact half: with 0.5 degree
// steps, target 0.25 gives q = 180.5, which is 180 when strict and 181 otherwise.
int32_t TargetSteps(float target, bool strict) {
    const float q = (target + 90.0f) / Positioner.ElevationStepDeg;
    int32_t n = int32_t(q);
    const float fraction = q - float(n);
    if (strict ? fraction > 0.5f : fraction >= 0.5f) ++n;
    return n;
}

// Steps for a remaining error of |delta| counts, rounded to the nearer whole step.
int32_t CorrectionSteps(float delta, float countsPerStep) {
    // An exact half step rounds down: at 10 counts per step, 25 counts give 2 steps and 26 give 3.
    // The sign is dropped here; callers turn it into the direction.
    const float d = std::fabs(delta);
    int32_t s = int32_t(d / countsPerStep);
    if (d - float(s) * countsPerStep > countsPerStep / 2.0f) ++s;
    return s;
}

// ---- elevation on the encoder ----

float ElevationDelta(float target) {
    // Measures the signed error in encoder counts; positive means direction 1. With 2 counts per
    // step, zero at 100, n = 50 and a reading of 190, the result is 100 + 100 - 190 = 10 counts,
    // or 5 steps. The state is updated before HostPoll, so that the host is served with the fresh
    // angle.
    const int32_t n = TargetSteps(target, true);
    const int32_t e = ReadElevationEncoder();
    Positioner.ElevationSteps = n;
    Positioner.CurrentElevation = ElevationEncoderAngle(e);
    HostPoll();
    return Positioner.ElevationCountsPerStep * float(n) + float(Positioner.EncoderZero - e);
}

// Ends the axis whether the error is within tolerance, the corrections are used up or the deadline
// has passed; the angle kept is the measured one in each case. The motion flag is cleared last, so
// the axis counts as moving until that angle is stored.
void FinishElevationOnEncoder(AxisMove* m, float target) {
    Positioner.ElevationSteps = TargetSteps(target, true);
    DelayServicingHost(150);
    Positioner.CurrentElevation = ElevationEncoderAngle(ReadElevationEncoder());
    // Hundredths of a degree: 45.5 is stored as 4550. An int16_t holds up to 327.67 degrees this
    // way.
    Positioner.ReportedElevation = int16_t(Positioner.CurrentElevation * 100.0f);
    Positioner.MotionFlags &= uint8_t(~MOTION_ELEVATION);
    m->done = true;
}

// One turn of the encoder loop; true while the drive is busy.
bool StepElevationOnEncoder(AxisMove* m, float target) {
    // Returns false only after the axis has been marked done. On the first turn nothing is moving
    // yet and the decision rests on m->delta, which the caller must have measured beforehand.
    const float cps = Positioner.ElevationCountsPerStep;
    if (m->moving) {
        m->timedOut = DriveDeadlinePassed(m->deadline);
        if (IsElevationBusy() && !m->timedOut) {
            UpdateElevationEstimate();
            return true;
        }
        m->moving = false;
        if (m->timedOut) { // the drive never went idle: take the encoder's word
            FinishElevationOnEncoder(m, target);
            return false;
        }
        // Let the mirror settle before measuring; the new error then decides below whether another
        // correction follows in this same turn.
        DelayMs(100);
        HostPoll();
        m->delta = ElevationDelta(target);
    }
    // The tolerance is one step cut to whole counts: at 11.4 counts per step an error of 11 is
    // accepted, while 12 leads to a correction of one step.
    if (m->corrections < MAX_CORRECTIONS && std::fabs(m->delta) > float(int32_t(cps))) {
        const int32_t s = CorrectionSteps(m->delta, cps);
        const int direction = m->delta > 0.0f ? 1 : 0;
        ++m->corrections;
        DelayServicingHost(100);
        StartElevationEstimate(direction);
        SendElevationMove(1, direction, s);
        m->moving = true;
        // The time allowed grows with the length of the move, so each correction needs a deadline
        // of its own.
        m->deadline = StartDriveDeadline(s, ElevationStepsPerSecond());
        return true;
    }
    FinishElevationOnEncoder(m, target);
    return false;
}

// Open loop: one move of the step difference, the position taken from the step count.
void MoveElevationOnSteps(AxisMove* m, int32_t n) {
    // From step 200 to step 180 the difference is -20: direction 0, 20 steps. The call waits for
    // the drive, so an open-loop elevation move is over within one pass of the main loop, before
    // the IRR mirror gets its first turn.
    const int32_t delta = n - Positioner.ElevationSteps;
    MoveElevationAndWait(1, delta >= 0 ? 1 : 0, std::abs(delta));
    DelayMs(100);
    HostPoll();
    Positioner.ElevationSteps = n;
    SetElevationFromSteps();
    Positioner.MotionFlags &= uint8_t(~MOTION_ELEVATION);
    m->done = true;
}

// ---- IRR mirror ----

float IrrDelta(float target) {
    const float stepDeg = Positioner.IrrStepDeg;
    int32_t m = int32_t(target / stepDeg);
    if (target / stepDeg - float(m) > 0.5f) ++m;
    const int32_t c = ReadAuxEncoder();
    Positioner.CurrentIrrAngle = IrrEncoderAngle(c);
    Positioner.ReportedIrr = int16_t(Positioner.CurrentIrrAngle * 100.0f);
    // The encoder turns with the mirror: the shorter way round to the target's count.
    float delta = 100.0f + Positioner.IrrCountsPerStep * float(m) - float(c);
    // fmod keeps the sign, so both ends need a test. A raw difference of -3850 is below -2048 and
    // becomes 246: a short way forward instead of nearly a whole turn back.
    delta = std::fmod(delta, 4096.0f);
    if (delta > 2048.0f) delta -= 4096.0f;
    if (delta < -2048.0f) delta += 4096.0f;
    return delta;
}

// The angle is stored before the wait, and MOTION_IRR stays set until the wait is over.
void FinishIrr(AxisMove* m) {
    Positioner.CurrentIrrAngle = IrrEncoderAngle(ReadAuxEncoder());
    Positioner.ReportedIrr = int16_t(Positioner.CurrentIrrAngle * 100.0f);
    DelayServicingHost(100);
    Positioner.MotionFlags &= uint8_t(~MOTION_IRR);
    m->done = true;
}

// Works like StepElevationOnEncoder, with m->delta measured by the caller before the first turn
// and false returned only once the axis is done. Here the error comes from IrrDelta, which has
// already taken the shorter way round.
bool StepIrr(AxisMove* m, float target) {
    const float cps = Positioner.IrrCountsPerStep;
    if (m->moving) {
        m->timedOut = DriveDeadlinePassed(m->deadline);
        EndRainAnswer();
        if (IsAuxDriveBusy() && !m->timedOut) {
            UpdateIrrEstimate();
            return true;
        }
        m->moving = false;
        if (m->timedOut) {
            FinishIrr(m);
            return false;
        }
        DelayServicingHost(100);
        m->delta = IrrDelta(target);
    }
    // Two thirds of a motor step in encoder counts, plus one, cut to a whole number. With 400
    // steps per turn it would be 10.24 / 1.5 + 1 = 7.83, so 7 counts. The added one keeps it from
    // ever being zero.
    const float tolerance = float(int32_t(4096.0f / float(IRR_STEPS_PER_TURN) / 1.5f + 1.0f));
    if (m->corrections < MAX_CORRECTIONS && std::fabs(m->delta) > tolerance) {
        const int32_t s = CorrectionSteps(m->delta, cps);
        const int direction = m->delta > 0.0f ? 1 : 0;
        ++m->corrections;
        DelayServicingHost(100);
        StartIrrEstimate(direction);
        Positioner.MotionFlags |= MOTION_IRR;
        SendAuxMove(direction, s, AUX_AXIS_IRR);
        m->moving = true;
        m->deadline = StartDriveDeadline(s, DRIVE_STEPS_PER_SECOND);
        return true;
    }
    FinishIrr(m);
    return false;
}

} // namespace

void MoveElevationAndIrr(float target, int irr) {
    // Bring the reported angles up to date first; an axis that does not move keeps these values.
    Positioner.ReportedElevation = int16_t(Positioner.CurrentElevation * 100.0f);
    Positioner.ReportedIrr = int16_t(Positioner.CurrentIrrAngle * 100.0f);

    AxisMove elevation;
    int32_t n = 0;
    if (State.ElevationOk) {
        n = TargetSteps(target, false);
        if (n != Positioner.ElevationSteps) {
            elevation.done = false;
            ShowText(1, 10, COLOR_WHITE, "Elevation Target: ");
            ShowText(19, 10, COLOR_LIGHT_BLUE, "%5.1f    ", target);
        }
    }
    AxisMove irrMove;
    // The mirror follows only inside 0 to 90 degrees and for a difference worth a move: from 45.0
    // a target of 45.1 leaves it alone, 45.2 moves it.
    if (State.IrrOk && irr != 0 && target >= 0.0f && target <= 90.0f &&
        std::fabs(Positioner.CurrentIrrAngle - target) > 0.15f && Mdf.IrrMirrorEnabled) {
        irrMove.done = false;
        ShowText(40, 10, COLOR_WHITE, "IRR Target: ");
        ShowText(52, 10, COLOR_LIGHT_BLUE, "%5.1f    ", target);
    }
    PollMovingAzimuth();

    if (!elevation.done || !irrMove.done) {
        // Marked as moving from here on, so that the host's commands served in the waits see
        // the drives taken.
        if (!elevation.done) Positioner.MotionFlags |= MOTION_ELEVATION;
        if (!irrMove.done) Positioner.MotionFlags |= MOTION_IRR;
        DelayServicingHost(50);
        const bool encoder = HwConfig.ElevationEncoder != 0;
        // The first errors are measured here because the step functions decide on them before they
        // measure anything themselves.
        if (!elevation.done && encoder) elevation.delta = ElevationDelta(target);
        if (!irrMove.done) irrMove.delta = IrrDelta(target);
        // Each pass gives every unfinished axis one turn, so on the encoder both drives can run at
        // the same time. A pass in which nothing is busy has finished both axes and ends the loop.
        while (!elevation.done || !irrMove.done) {
            bool busy = false;
            if (!elevation.done) {
                if (encoder)
                    busy = StepElevationOnEncoder(&elevation, target);
                else
                    MoveElevationOnSteps(&elevation, n);
            }
            // StepIrr must stand on the left of ||: with busy first, a busy elevation drive would
            // skip the call and the mirror would wait for it.
            if (!irrMove.done) busy = StepIrr(&irrMove, target) || busy;
            if (busy) {
                ServeWhileMoving();
                PollMovingAzimuth();
            }
        }
    }

    // An azimuth move still under way is waited for last, even when neither mirror had to move. A
    // negative requested azimuth means no wait.
    if (State.AzimuthPresent && (Positioner.MotionFlags & MOTION_AZIMUTH) &&
        Positioner.RequestedAzimuth >= 0.0f)
        WaitAzimuthArrival(Positioner.RequestedAzimuth);
}

// Moves the IRR mirror alone. Unlike MoveElevationAndIrr it applies no range limit and no minimum
// difference; an error within the tolerance ends the loop without a drive command.
void MoveIrrMirror(float target) {
    // Without a motor drive there is nothing to turn or measure, so the target is taken as the
    // angle at once.
    if (!HwConfig.IrrMotorDrive) {
        Positioner.CurrentIrrAngle = target;
        Positioner.ReportedIrr = int16_t(target * 100.0f);
        return;
    }
    if (!State.IrrOk) return;
    ShowText(40, 10, COLOR_WHITE, "IRR Target: ");
    ShowText(52, 10, COLOR_LIGHT_BLUE, "%5.1f    ", target);
    AxisMove m;
    m.done = false;
    // Set before IrrDelta and the waits in StepIrr, so that the mirror already counts as moving
    // while the host is served.
    Positioner.MotionFlags |= MOTION_IRR;
    m.delta = IrrDelta(target);
    while (!m.done) {
        if (StepIrr(&m, target)) {
            ServeWhileMoving();
            PollMovingAzimuth();
        }
    }
}
