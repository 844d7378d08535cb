// The time-based estimate of a moving axis's angle, reported to the host while the drive runs.
#pragma once

#include "devices/positioner.h"
#include <cstdint>

constexpr int32_t HUNDREDTHS_PER_DAY = 8640000;
constexpr double DRIVE_STEPS_PER_SECOND = 75.0;

// Starts the estimate from the reported angle at the time of day `now` (hundredths).
void StartEstimate(MoveEstimate* estimate, int16_t reportedAngle, int positive, int32_t now);
// The angle (hundredths of a degree) at `now`: the start angle plus the steps the drive has
// made since, at `speedFactor` × 75 steps per second of `stepDeg` each. `wrap` brings an
// estimate above 270 degrees down by a turn.
int16_t EstimatedAngle(const MoveEstimate& estimate, int32_t now, int speedFactor, float stepDeg,
                       bool wrap);

// The estimates of the three axes, updating their reported angles from the computer's clock.
void StartElevationEstimate(int positive);
void UpdateElevationEstimate();
void StartIrrEstimate(int positive);
void UpdateIrrEstimate();
void StartExtEstimate(int positive);
void UpdateExtEstimate();
