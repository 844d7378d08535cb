// The elevation mirror, the IRR mirror and the second axis.
#pragma once

#include <cstdint>

constexpr int32_t IRR_STEPS_PER_TURN = 1500;

// Bits of MotionFlags: which axes are moving.
constexpr uint8_t MOTION_ELEVATION = 0x01;
constexpr uint8_t MOTION_IRR = 0x02;
constexpr uint8_t MOTION_AZIMUTH = 0x04;
constexpr uint8_t MOTION_AZIMUTH_ACK = 0x08;
constexpr uint8_t MOTION_EXTERNAL = 0x10;

struct PositionerState {
    int32_t ElevationStepsPerTurn = 600;
    float ElevationCountsPerStep = 0.0f;
    float ElevationStepDeg = 0.0f;
    float IrrCountsPerStep = 0.0f;
    float IrrStepDeg = 0.0f;
    int32_t ElevationSteps = 0;
    int32_t ReferencingActive = 0;
    uint8_t MotionFlags = 0;
    float CurrentElevation = 0.0f;
    float CurrentIrrAngle = 0.0f;
    float CurrentExtAngle = 0.0f;
    // 1 while PointTo moves and the host is to see the new position; the data poll clears it.
    int32_t AckWait = 0;
    // PointTo reports each move and waits after azimuth moves for the host's acknowledgement.
    int32_t HostAckAzimuth = 0;
    float RequestedElevation = 0.0f;
    float RequestedAzimuth = 0.0f;
    // Angles x 100 reported to the host; estimated while a drive moves.
    int16_t ReportedElevation = 0;
    int16_t ReportedIrr = 0;
    int16_t ReportedExtAxis = 0;
};

extern PositionerState Positioner;

int32_t ReferenceElevation();
void MoveElevationAndIrr(float elevation, int irr);
int32_t ReferenceExtAxis();
int32_t ReferenceIrr();
int32_t ReadElevationEncoder();
int32_t MoveElevationAndWait(int mode, int direction, int steps);
void PointTo(float azimuth, float elevation);
