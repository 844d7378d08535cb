/*
 * Dead reckoning for drives whose angle is not measured while they run: a start angle, a start
 * time and a fixed step rate give the angle at a later moment. A Start function must run before
 * its Update function, because it stores the reported angle that the updates then overwrite. The
 * estimate knows no target and keeps growing with time, so the caller stops updating it when the
 * move ends.
 */
#include "devices/move_estimate.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include <cstdlib>

void StartEstimate(MoveEstimate* estimate, int16_t reportedAngle, int positive, int32_t now) {
    // The sign of StartTime carries the direction and zero has none, so midnight is stored as 1.
    const int32_t t = now == 0 ? 1 : now;
    estimate->StartTime = positive ? t : -t;
    estimate->StartAngle = reportedAngle;
}

int16_t EstimatedAngle(const MoveEstimate& estimate, int32_t now, int speedFactor, float stepDeg,
                       bool wrap) {
    int32_t elapsed = now - std::abs(estimate.StartTime);
    // A move across midnight: start 8639900, now 100 gives -8639800, corrected to 200, which is
    // two seconds.
    if (elapsed < 0) elapsed += HUNDREDTHS_PER_DAY;
    // Hundredths of a second times degrees per second is already hundredths of a degree: 200 * 75
    // * 0.6 = 9000, or 90 degrees.
    const double travelled = speedFactor * double(elapsed) * DRIVE_STEPS_PER_SECOND * stepDeg;
    const double sign = estimate.StartTime >= 0 ? 1.0 : -1.0;
    int32_t angle = int32_t(estimate.StartAngle + sign * travelled);
    if (wrap && angle > 27000) angle -= 36000;
    // Clamped so that the narrowing to int16_t cannot change the value.
    if (angle > INT16_MAX) angle = INT16_MAX;
    if (angle < INT16_MIN) angle = INT16_MIN;
    return int16_t(angle);
}

void StartElevationEstimate(int positive) {
    StartEstimate(&Positioner.ElevationEstimate, Positioner.ReportedElevation, positive,
                  TimeOfDayHundredths());
}

void UpdateElevationEstimate() {
    const int factor = HwConfig.ElevStepperResolution == 1 ? 4 : 1;
    Positioner.ReportedElevation =
        EstimatedAngle(Positioner.ElevationEstimate, TimeOfDayHundredths(), factor,
                       Positioner.ElevationStepDeg, true);
}

void StartIrrEstimate(int positive) {
    StartEstimate(&Positioner.IrrEstimate, Positioner.ReportedIrr, positive, TimeOfDayHundredths());
}

void UpdateIrrEstimate() {
    Positioner.ReportedIrr = EstimatedAngle(Positioner.IrrEstimate, TimeOfDayHundredths(), 1,
                                            Positioner.IrrStepDeg, false);
}

void StartExtEstimate(int positive) {
    StartEstimate(&Positioner.ExtEstimate, Positioner.ReportedExtAxis, positive,
                  TimeOfDayHundredths());
}

void UpdateExtEstimate() {
    Positioner.ReportedExtAxis =
        EstimatedAngle(Positioner.ExtEstimate, TimeOfDayHundredths(), 1, EXT_AXIS_STEP_DEG, true);
}
