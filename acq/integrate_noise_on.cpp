// IntegrateWithNoiseOn: the scene with the noise diodes on throughout.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "acq/integration_steps.h"
#include "acq/phase_sampling.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"

void IntegrateWithNoiseOn(float* tb1, float* tb2, int shortIntegration) {
    BeginIntegration();
    const int phases = shortIntegration ? 6 : 10;
    SetSwitches(1, HwConfig.DickeSwitching ? 0 : 1);
    DelayMs(HwConfig.SwitchDelayMs);
    ChannelSums sums[MAX_PHASES];
    for (int p = 0; p < phases; ++p)
        SamplePhase(&sums[p], Integration.ChannelRate, POLL_BEFORE_SWEEP);
    SetSwitches(0, 0);
    ParkNoiseDiodes();
    DelayMs(HwConfig.SwitchDelayMs);

    float* tb[2] = {tb1, tb2};
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < ChannelCountOf(r); ++c) {
            const float v = PhaseVolts(sums, phases, 0, 1, r, c, nullptr);
            Integration.Level0Voltages[r - 1][c] = v;
            if (!Calibration.ChannelCalibrated[SlotOf(r, c)]) continue;
            SetChannelStatusBit(r, c, v);
            if (v > 0.0f) tb[r - 1][c] = VoltageToBrightnessTemp(r, c, v);
        }
    }
    // Without a check there is nothing to say about the noise diodes: their bits stay. With
    // one, a receiver the check leaves out has no evaluation of its own here and counts as
    // not responding.
    if (NoiseCheckNeeded()) {
        NoiseDiodeMarks marks;
        CheckNoiseDiodes(&marks);
        SetNoiseDiodeBits(marks);
    }
    SetStatusBits(STATUS_NOISE_ON_CYCLE, 1);
    ParkNoiseDiodes();
    FinishLevel0Sample();
    EndIntegration();
}
