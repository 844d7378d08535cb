// IntegrateMeasurement: the total-power integration, with noise-diode switching between its
// phases for the receivers configured for it, the gain update from the noise steps and the
// brightness temperatures.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/calibration_averages.h"
#include "acq/integration.h"
#include "acq/integration_steps.h"
#include "acq/phase_sampling.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include "measure/measurement_definition.h"
#include <cmath>

namespace {

// x = (Von / Voff)^(1 / Alpha) - 1 is Tn over the temperature at the detector; the gain follows.
float GainSample(int slot, float on, float off) {
    // Written as a negated comparison so that a NaN voltage is rejected too.
    if (!(off > 0.0f)) return 0.0f;
    const double alpha = Calibration.Alpha[slot];
    const double x = std::pow(static_cast<double>(on) / off, 1.0 / alpha) - 1.0;
    // No rise from off to on gives no usable step. A NaN from the power of a negative ratio also
    // ends here.
    if (!(x > 0.0)) return 0.0f;
    // With Alpha 1, Tn 100 K, on 1.5 V and off 1.0 V, x is 0.5, the temperature 200 K and the gain
    // 0.005 V/K.
    return static_cast<float>(off / std::pow(Calibration.Tn[slot] / x, alpha));
}

void SwitchPhase(int p, const bool switching[2]) {
    if (!switching[0] && !switching[1]) return;
    // Even phases have the diode on and odd ones off; the evaluation picks its phases by the same
    // parity.
    const int state = p % 2 == 0 ? 1 : 0;
    SetSwitches(switching[0] ? state : -1, switching[1] ? state : -1);
    DelayMs(HwConfig.SwitchDelayMs);
}

} // namespace

void IntegrateMeasurement(float* tb1, float* tb2, int shortIntegration) {
    BeginIntegration();
    if (HwConfig.DickeSwitching == 1) {
        // This branch returns early, so it has to finish the sample and close the bracket itself;
        // otherwise IntegrationRunning would stay true.
        IntegrateMeasurementDicke(tb1, tb2, shortIntegration);
        FinishLevel0Sample();
        EndIntegration();
        return;
    }
    // Both counts are even, so a switching receiver gets as many on as off phases: 5 and 5, or 3
    // and 3 when short.
    const int phases = shortIntegration ? 6 : 10;
    const bool switching[2] = {NoiseSwitchingOn(1), NoiseSwitchingOn(2)};
    ChannelSums sums[MAX_PHASES];
    float gainSamples[MAX_CHANNELS] = {};
    float off[2][CHANNELS_PER_RECEIVER] = {};

    // SwitchPhase gives a receiver that does not switch no state of its own, so its diode is
    // turned off once here, before the first phase.
    if (!switching[0] || !switching[1]) {
        SetSwitches(switching[0] ? -1 : 0, switching[1] ? -1 : 0);
        DelayMs(HwConfig.SwitchDelayMs);
    }
    for (int p = 0; p < phases; ++p) {
        SwitchPhase(p, switching);
        SamplePhase(&sums[p], Integration.ChannelRate, POLL_BEFORE_SWEEP);
    }

    NoiseDiodeMarks marks;
    float* tb[2] = {tb1, tb2};
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        for (int r = 1; r <= 2; ++r) {
            if (c >= ChannelCountOf(r)) continue;
            const int rx = r - 1;
            const int slot = SlotOf(r, c);
            if (!switching[rx]) {
                const float v = PhaseVolts(sums, phases, 0, 1, r, c, nullptr);
                Integration.Level0Voltages[rx][c] = v;
                // An uncalibrated channel still delivers its level-0 voltage, but no status bit
                // and no temperature.
                if (!Calibration.ChannelCalibrated[slot]) continue;
                SetChannelStatusBit(r, c, v);
                if (v > 0.0f) tb[rx][c] = VoltageToBrightnessTemp(r, c, v);
                continue;
            }
            const float voff = PhaseVolts(sums, phases, 1, 2, r, c, nullptr);
            const float von = PhaseVolts(sums, phases, 0, 2, r, c, nullptr);
            Integration.Level0Voltages[rx][c] = voff;
            if (!Calibration.ChannelCalibrated[slot]) continue;
            // Kept for the second pass, since the temperature has to wait for the gain update.
            off[rx][c] = voff;
            SetChannelStatusBit(r, c, voff);
            if (r == 1 && std::fabs(von - voff) > 0.1) marks.Responds[0] = true;
            if (r == 2 && voff > 0.0f && NoiseStepResponds(von, voff)) marks.Responds[1] = true;
            if (r == 1 && Radiometer.DiodeMarksPerHousing && c < 2 && voff > 0.0f &&
                NoiseStepResponds(von, voff))
                marks.Responds[c] = true;
            gainSamples[slot] = GainSample(slot, von, voff);
        }
    }

    // Runs after the channel loop because the update takes the gain samples of a whole receiver at
    // once.
    for (int r = 1; r <= 2; ++r) {
        if (!switching[r - 1]) continue;
        UpdateGainAverage(r == 1, r == 2, gainSamples);
        for (int c = 0; c < ChannelCountOf(r); ++c) {
            const int slot = SlotOf(r, c);
            if (Calibration.ChannelCalibrated[slot] && Calibration.Gain[slot] > 0.0f)
                tb[r - 1][c] = VoltageToBrightnessTemp(r, c, off[r - 1][c]);
        }
    }
    if (Radiometer.Rec2FrequencyCorrection) CorrectReceiver2Frequencies(tb2);

    // The check moves the switches and may overwrite marks, so it comes after all sampling, before
    // the bits are set and before the diodes are parked.
    if (NoiseCheckNeeded()) CheckNoiseDiodes(&marks);
    SetNoiseDiodeBits(marks);
    SetStatusBits(STATUS_NOISE_ON_CYCLE, 0);
    ParkNoiseDiodes();
    FinishLevel0Sample();
    EndIntegration();
}
