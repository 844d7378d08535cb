// What the positioner's waits share: the bound on a drive's busy polls and the work done on
// every poll.
#pragma once

#include <cstdint>

// Polls of about 100 ms before a move of `steps` steps at `stepsPerSecond` counts as timed out:
// DRIVE_BUSY_POLLS, or the move's own length and five seconds when it is longer.
int32_t DrivePollLimit(int32_t steps, double stepsPerSecond);
// A time limit for a drive whose polls take no fixed time: the move's own length and five
// seconds, at least 20 seconds (what DRIVE_BUSY_POLLS polls of 100 ms take).
struct DriveDeadline {
    int32_t Start = 0;  // time of day, hundredths
    int32_t Length = 0; // hundredths
};
DriveDeadline StartDriveDeadline(int32_t steps, double stepsPerSecond);
bool DriveDeadlinePassed(const DriveDeadline& deadline);
// Steps per second of the elevation drive at the configured resolution.
double ElevationStepsPerSecond();
// Reads the azimuth once when it is moving (keeps its reported angle current).
void PollMovingAzimuth();
// The board answers a rain query on the auxiliary drive's busy bit until its next command; an
// encoder frame ends that, so the next busy poll sees the drive again.
void EndRainAnswer();
// The housekeeping tick and the standby exercise of the detectors, run while a drive moves.
void ServeWhileMoving();
