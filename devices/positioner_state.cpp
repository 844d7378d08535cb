// The positioner's state, the encoder readings with their console line and the angle
// bookkeeping shared by every move.
#include "acq/board.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"

PositionerState Positioner;

// Depends on EncoderZero, so the angle is meaningful only after referencing. The zero count itself
// gives -90 degrees, 1024 counts more give 0.
float ElevationEncoderAngle(int32_t count) {
    return float(count - Positioner.EncoderZero) * ENCODER_DEG_PER_COUNT - 90.0f;
}

float IrrEncoderAngle(int32_t count) {
    return float(count - 100) * ENCODER_DEG_PER_COUNT;
}

float ExtEncoderAngle(int32_t count) {
    // Counts just below the wrap continue the scale downwards: 4000 becomes -96, which gives about
    // -107.2 degrees instead of 252.8.
    if (count > 3900) count -= 4096;
    return float(count - 100) * ENCODER_DEG_PER_COUNT - 90.0f;
}

int32_t ReadElevationEncoder() {
    int32_t count = ReadElevationEncoderRaw();
    // Inverted at the source, so that EncoderZero and the angles derived from the count share one
    // direction of rotation.
    if (State.RadiometerType == 12) count = 4095 - count;
    ShowText(1, 11, COLOR_WHITE, "Elevation Encoder: ");
    ShowText(20, 11, COLOR_LIGHT_BLUE, "%d / %5.1f    ", count, ElevationEncoderAngle(count));
    return count;
}

int32_t ReadAuxEncoder() {
    const int32_t count = ReadAuxEncoderRaw();
    const bool external = State.RadiometerType == 10;
    ShowText(40, 11, COLOR_WHITE, external ? "Ext. Encoder: " : "IRR Encoder: ");
    float angle = float(count - 100) * ENCODER_DEG_PER_COUNT;
    if (external) angle -= 90.0f;
    ShowText(54, 11, COLOR_LIGHT_BLUE, "%d / %5.1f    ", count, angle);
    return count;
}

// Step 0 is -90 degrees. With 0.6 degrees per step, 150 steps give 0. ElevationSteps must be up to
// date before the call.
void SetElevationFromSteps() {
    Positioner.CurrentElevation =
        float(Positioner.ElevationSteps) * Positioner.ElevationStepDeg - 90.0f;
    Positioner.ReportedElevation = int16_t(Positioner.CurrentElevation * 100.0f);
    // Takes off a single turn, so 360 becomes 0.
    if (Azimuth.CurrentAzimuth >= 360.0f) Azimuth.CurrentAzimuth -= 360.0f;
}
