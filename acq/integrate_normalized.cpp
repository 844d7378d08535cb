// IntegrateNormalizedVoltages: noise-off voltages scaled so that each channel's noise-diode step
// matches the step stored as reference, which makes gain changes visible as such.
#include "acq/integration.h"
#include "acq/voltage_integration_steps.h"
#include "acq/voltage_integrations.h"

namespace {

void NormalizeReceiver(const ChannelSums* phases, int r, float* volts) {
    const int rx = r - 1;
    float factor[CHANNELS_PER_RECEIVER];
    for (int c = 0; c < ChannelCountOf(r); ++c) {
        factor[c] = 1.0f;
        int32_t offSamples = 0, onSamples = 0;
        const float off = PhaseVolts(phases, MAX_PHASES, 1, 2, r, c, &offSamples);
        const float on = PhaseVolts(phases, MAX_PHASES, 0, 2, r, c, &onSamples);
        if (offSamples > 0) volts[c] = off;
        if (offSamples == 0 || onSamples == 0) continue;
        const float step = on - off;
        if (!(step > 0.0f)) continue;
        // A channel that had no positive step at capture keeps the reference 0, and with it
        // the factor 0. Without a positive step now there is nothing to scale by.
        if (Monitor.NoiseReferenceCapture[rx])
            Monitor.NoiseReference[rx][c] = step;
        else
            factor[c] = Monitor.NoiseReference[rx][c] / step;
    }
    if (Monitor.NoiseReferenceCapture[rx]) {
        Monitor.NoiseReferenceCapture[rx] = 0;
        return;
    }
    for (int c = 0; c < ChannelCountOf(r); ++c)
        volts[c] *= factor[c];
}

// An unswitched receiver has no step to scale by, so its mean runs over all phases.
void PlainReceiver(const ChannelSums* phases, int r, float* volts) {
    for (int c = 0; c < ChannelCountOf(r); ++c) {
        int32_t samples = 0;
        const float v = PhaseVolts(phases, MAX_PHASES, 0, 1, r, c, &samples);
        if (samples > 0) volts[c] = v;
    }
}

} // namespace

void IntegrateNormalizedVoltages(float* volts1, float* volts2) {
    BeginIntegration();
    HoldUnswitchedDiodes(0);
    ChannelSums phases[MAX_PHASES];
    bool switched[2];
    // switched tells, per receiver, whether even and odd phases differ in noise state and so which
    // evaluation applies.
    SampleSwitchedPhases(phases, switched);
    float* volts[2] = {volts1, volts2};
    for (int r = 1; r <= 2; ++r) {
        if (switched[r - 1])
            NormalizeReceiver(phases, r, volts[r - 1]);
        else
            PlainReceiver(phases, r, volts[r - 1]);
    }
    HandOverVoltages(volts1, volts2);
    EndIntegration();
}
