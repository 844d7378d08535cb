// Moves of one drive that wait for it to go idle, each bounded by the move's length.
#include "devices/positioner_waits.h"
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/move_estimate.h"
#include "devices/positioner.h"
#include "hostlink/host_poll.h"

namespace {
constexpr int32_t MARGIN_POLLS = 50;
}

// 1500 steps at 75 per second take 20 seconds, giving 200 + 1 + 50 = 251 polls. 600 steps give
// only 131, so the minimum of 200 applies. Negative steps count as none.
int32_t DrivePollLimit(int32_t steps, double stepsPerSecond) {
    if (steps < 0) steps = 0;
    const int32_t own = int32_t(double(steps) / stepsPerSecond * 10.0) + 1 + MARGIN_POLLS;
    return own > DRIVE_BUSY_POLLS ? own : DRIVE_BUSY_POLLS;
}

DriveDeadline StartDriveDeadline(int32_t steps, double stepsPerSecond) {
    DriveDeadline d;
    d.Start = TimeOfDayHundredths();
    // A poll stands for 100 ms, which is 10 hundredths: 200 polls become 2000.
    d.Length = DrivePollLimit(steps, stepsPerSecond) * 10;
    return d;
}

bool DriveDeadlinePassed(const DriveDeadline& deadline) {
    int32_t elapsed = TimeOfDayHundredths() - deadline.Start;
    // Keeps the limit working across midnight, when the time of day starts again at 0.
    if (elapsed < 0) elapsed += HUNDREDTHS_PER_DAY;
    return elapsed >= deadline.Length;
}

void EndRainAnswer() {
    // Only the encoder frame matters here and the count is dropped; the raw read also leaves the
    // console line alone.
    ReadAuxEncoderRaw();
}

double ElevationStepsPerSecond() {
    // The factor of 4 must match the one in UpdateElevationEstimate, or the time limit and the
    // reported angle would assume different speeds.
    return HwConfig.ElevStepperResolution == 1 ? 4.0 * DRIVE_STEPS_PER_SECOND
                                               : DRIVE_STEPS_PER_SECOND;
}

void PollMovingAzimuth() {
    if (State.AzimuthPresent && (Positioner.MotionFlags & MOTION_AZIMUTH)) ReadAzimuthPosition();
}

void ServeWhileMoving() {
    Tick();
    IdleDetectorCycle();
}

// The estimate starts from the ReportedElevation left by the previous move. MOTION_ELEVATION is
// cleared on success and on timeout alike, but is not set here.
int32_t MoveElevationAndWait(int mode, int direction, int steps) {
    StartElevationEstimate(direction);
    SendElevationMove(mode, direction, steps);
    // A reference run may have to go round a whole turn.
    const int32_t length = mode == 0 ? Positioner.ElevationStepsPerTurn : steps;
    const int32_t limit = DrivePollLimit(length, ElevationStepsPerSecond());
    int32_t done = 1;
    for (int32_t polls = 0; IsElevationBusy(); ++polls) {
        if (polls >= limit) {
            done = 0;
            break;
        }
        // This delay gives each poll its 100 ms and so makes the poll count a time limit.
        DelayServicingHost(100);
        UpdateElevationEstimate();
        PollMovingAzimuth();
    }
    // With an encoder, the measured angle replaces the estimate. After a timeout, or without an
    // encoder, the last estimate stays reported.
    if (done && HwConfig.ElevationEncoder) {
        const int32_t count = ReadElevationEncoder();
        Positioner.ReportedElevation =
            int16_t(float(count - Positioner.EncoderZero) * 8.7890625f - 9000.0f);
    }
    Positioner.MotionFlags &= uint8_t(~MOTION_ELEVATION);
    return done;
}

int32_t MoveAuxAndWait(int direction, int steps, int axis) {
    const bool external = axis == AUX_AXIS_EXTERNAL;
    if (external) {
        Positioner.MotionFlags |= MOTION_EXTERNAL;
        StartExtEstimate(direction);
    } else {
        Positioner.MotionFlags |= MOTION_IRR;
        StartIrrEstimate(direction);
    }
    SendAuxMove(direction, steps, axis);
    const int32_t limit = DrivePollLimit(steps, DRIVE_STEPS_PER_SECOND);
    const DriveDeadline deadline = StartDriveDeadline(steps, DRIVE_STEPS_PER_SECOND);
    int32_t done = 1;
    for (int32_t polls = 0; IsAuxDriveBusy(); ++polls) {
        // External polls contain a fixed delay and can be counted. IRR polls last as long as the
        // housekeeping takes, so they are limited by the clock.
        if (external ? polls >= limit : DriveDeadlinePassed(deadline)) {
            done = 0;
            break;
        }
        if (external) {
            UpdateExtEstimate();
            DelayServicingHost(100);
            HostPoll();
        } else {
            ServeWhileMoving();
            // Must follow ServeWhileMoving, so that the answer to a rain query made there is not
            // taken for a busy drive by the next IsAuxDriveBusy.
            EndRainAnswer();
            UpdateIrrEstimate();
        }
    }
    if (done) {
        const int32_t count = ReadAuxEncoder();
        if (external) {
            Positioner.CurrentExtAngle = ExtEncoderAngle(count);
            Positioner.ReportedExtAxis = int16_t(Positioner.CurrentExtAngle * 100.0f);
        } else {
            // The IRR angle is not updated here; ReferenceIrr, for one, reads the encoder itself
            // after its moves.
            Positioner.MotionFlags &= uint8_t(~MOTION_IRR);
        }
    } else if (external) {
        // After a timeout the estimate may have run past the real position, so the last known
        // angle is reported again.
        Positioner.ReportedExtAxis = int16_t(Positioner.CurrentExtAngle * 100.0f);
    } else {
        Positioner.ReportedIrr = int16_t(Positioner.CurrentIrrAngle * 100.0f);
    }
    if (external) Positioner.MotionFlags &= uint8_t(~MOTION_EXTERNAL);
    return done;
}
