// Referencing of the elevation mirror (reference run, or the encoder's zero crossing), the IRR
// mirror and the second axis.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include "devices/positioner.h"

namespace {

constexpr int REFERENCE_ATTEMPTS = 5;

// One count is 360 / 4096 degrees, or 8.789 hundredths. The encoder's zero reports -9000, and 1024
// counts above it report 0.
int16_t ReportedFromEncoder(int32_t count) {
    return int16_t(float(count - Positioner.EncoderZero) * 8.7890625f - 9000.0f);
}

int32_t Fail() {
    Positioner.ReferencingActive = 0;
    return 0;
}

// Re-reads the encoder after a correction step.
int32_t Settle(int32_t ms) {
    DelayServicingHost(ms);
    const int32_t e = ReadElevationEncoder();
    Positioner.ReportedElevation = ReportedFromEncoder(e);
    DelayMs(10);
    return e;
}

// Brings the mirror just past the encoder's zero crossing, a step and a half beyond the first
// whole step, and takes that count as the encoder's zero.
int32_t FindEncoderZero() {
    // Counts per step must be set before referencing, since it is a divisor below.
    const float cps = Positioner.ElevationCountsPerStep;
    if (!MoveElevationAndWait(1, 1, 8)) return 0;
    DelayServicingHost(100);
    int32_t e = ReadElevationEncoder();
    Positioner.ReportedElevation = ReportedFromEncoder(e);
    // The target is the count's remainder within a step plus two and a half steps. With 6.8 counts
    // per step and e = 100, the remainder is 4.8 and o becomes 21.
    const int32_t o = int32_t(2.5f * cps + (float(e) - cps * float(int32_t(float(e) / cps))));
    DelayMs(10);
    int attempts = 0;
    // A count above the target means the zero crossing still lies ahead. From 100, 588 steps of
    // 6.8 counts carry the mirror over 4096 to about 2.
    while (o < e) {
        if (attempts++ == REFERENCE_ATTEMPTS) return 0;
        const int32_t steps = int32_t((4096.0f - float(e)) / cps + 1.0f);
        if (steps > 0 && !MoveElevationAndWait(1, 1, steps)) return 0;
        e = Settle(200);
    }
    attempts = 0;
    // Single steps close the rest of the way, here 2, 9, 16, 22, with five tries at most.
    while (e < o) {
        if (attempts++ == REFERENCE_ATTEMPTS) return 0;
        if (!MoveElevationAndWait(1, 1, 1)) return 0;
        e = Settle(200);
    }
    // The longer wait lets the mirror come to rest, because later elevation angles are measured
    // from this count.
    DelayServicingHost(1000);
    Positioner.EncoderZero = ReadElevationEncoder();
    return 1;
}

} // namespace

int32_t ReferenceElevation() {
    // Both ways out must clear this flag: Fail does it for the errors, the end of the method for
    // success.
    Positioner.ReferencingActive = 1;
    // MoveElevationAndWait starts its estimate from ReportedElevation, so this has to be set
    // before the first move.
    Positioner.ReportedElevation = int16_t(Positioner.CurrentElevation * 100.0f);
    if (!HwConfig.ElevationEncoder) {
        if (!MoveElevationAndWait(0, 0, 0)) return Fail();
    } else if (!FindEncoderZero()) {
        return Fail();
    }
    Positioner.ElevationSteps = 0;
    SetElevationFromSteps();
    Positioner.ReportedElevation = -9000;
    Positioner.ReferencingActive = 0;
    return 1;
}

int32_t ReferenceIrr() {
    // Five steps one way and five back leave the mirror where it was. If the first move fails the
    // second is skipped, but the angle is still taken from the encoder.
    int32_t ok = MoveAuxAndWait(1, 5, AUX_AXIS_IRR);
    if (ok) ok = MoveAuxAndWait(0, 5, AUX_AXIS_IRR);
    const int32_t count = ReadAuxEncoder();
    Positioner.CurrentIrrAngle = IrrEncoderAngle(count);
    Positioner.ReportedIrr = int16_t(Positioner.CurrentIrrAngle * 100.0f);
    return ok;
}

int32_t ReferenceExtAxis() {
    // Read before moving, because MoveAuxAndWait falls back to CurrentExtAngle when a move times
    // out.
    Positioner.CurrentExtAngle = ExtEncoderAngle(ReadAuxEncoder());
    int32_t ok = MoveAuxAndWait(1, 25, AUX_AXIS_EXTERNAL);
    if (ok) ok = MoveAuxAndWait(0, 25, AUX_AXIS_EXTERNAL);
    Positioner.CurrentExtAngle = ExtEncoderAngle(ReadAuxEncoder());
    Positioner.ExtReferenceAngle = Positioner.CurrentExtAngle;
    Positioner.ReportedExtAxis = int16_t(Positioner.CurrentExtAngle * 100.0f);
    return ok;
}
