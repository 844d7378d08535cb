// The elevation mirror, the IRR mirror and the second axis.
#pragma once

#include <cstdint>

constexpr int32_t IRR_STEPS_PER_TURN = 1500;
constexpr float EXT_AXIS_STEP_DEG = 0.058064516f;
constexpr float ENCODER_DEG_PER_COUNT = 0.087890625f; // 360 / 4096

// Bits of MotionFlags: which axes are moving.
constexpr uint8_t MOTION_ELEVATION = 0x01;
constexpr uint8_t MOTION_IRR = 0x02;
constexpr uint8_t MOTION_AZIMUTH = 0x04;
constexpr uint8_t MOTION_AZIMUTH_ACK = 0x08;
constexpr uint8_t MOTION_EXTERNAL = 0x10;

// Polls of a drive's busy bit before a move counts as timed out.
constexpr int DRIVE_BUSY_POLLS = 200;

// Where and when a move started, for the angle estimate reported while it runs. Time in
// hundredths of a second since midnight, negative for a move in the negative direction, never 0.
struct MoveEstimate {
    int32_t StartTime = 0;
    int16_t StartAngle = 0;
};

struct PositionerState {
    // With 600 steps per turn one step is 0.6 degrees. The counts per step and step angles below
    // start at zero and must be set before anything divides by them.
    int32_t ElevationStepsPerTurn = 600;
    float ElevationCountsPerStep = 0.0f;
    float ElevationStepDeg = 0.0f;
    float IrrCountsPerStep = 0.0f;
    float IrrStepDeg = 0.0f;
    int32_t ElevationSteps = 0;
    int32_t ReferencingActive = 0;
    // Holds the MOTION_ bits combined: elevation and IRR together give 0x01 | 0x02 = 0x03.
    uint8_t MotionFlags = 0;
    float CurrentElevation = 0.0f;
    float CurrentIrrAngle = 0.0f;
    float CurrentExtAngle = 0.0f;

    int32_t EncoderZero = 0;
    float ExtReferenceAngle = 0.0f;
    int16_t ReportedElevation = 0;
    int16_t ReportedIrr = 0;
    int16_t ReportedExtAxis = 0;
    // Set while PointTo moves and the host is to see it; the data poll reports and clears it.
    int32_t AckWait = 0;
    // Set by the host: PointTo waits for the host's acknowledgement of every azimuth move.
    int32_t HostAckAzimuth = 0;
    float RequestedElevation = 0.0f;
    float RequestedAzimuth = 0.0f;
    // Result of PointTo's last WaitAzimuthArrival (0 arrived, 1 timed out).
    int32_t AzimuthArrivalResult = 0;
    MoveEstimate ElevationEstimate;
    MoveEstimate IrrEstimate;
    MoveEstimate ExtEstimate;
};

extern PositionerState Positioner;

// Encoder readings (elevation: after the inversion of the mirrored drive type) with their
// console line.
int32_t ReadElevationEncoder();
int32_t ReadAuxEncoder();
float ElevationEncoderAngle(int32_t count);
float IrrEncoderAngle(int32_t count);
// Counts above 3900 are first taken as negative.
float ExtEncoderAngle(int32_t count);

int32_t ReferenceElevation();
int32_t ReferenceIrr();
int32_t ReferenceExtAxis();

// 1 when the drive went idle, 0 when it stayed busy for DRIVE_BUSY_POLLS polls.
int32_t MoveElevationAndWait(int mode, int direction, int steps);
int32_t MoveAuxAndWait(int direction, int steps, int axis);
void MoveElevationAndIrr(float elevation, int irr);
void MoveExtAxis(float target);
// The IRR mirror alone, closed loop on its encoder; without an IRR drive the angle is taken as
// where the fixed IRR looks.
void MoveIrrMirror(float target);
void PointTo(float azimuth, float elevation);

// The elevation position from ElevationSteps.
void SetElevationFromSteps();
