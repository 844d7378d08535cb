// IntegrateMeasurementDicke: three phases (noise diode and Dicke switch on, Dicke switch alone,
// scene), from which gain, system temperature and brightness temperature follow.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/calibration_averages.h"
#include "acq/integration.h"
#include "acq/integration_steps.h"
#include "acq/phase_sampling.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include "devices/sensors.h"
#include <cmath>

namespace {

// The order matches the rows of the switch table in the integration; the last name is the phase
// count.
enum { PHASE_A, PHASE_B, PHASE_C, DICKE_PHASES };

// Reference temperature of each channel: its housing's physical temperature plus DelT.
void ReferenceTemperatures(float tref[2][CHANNELS_PER_RECEIVER]) {
    const int32_t n1 = ChannelCountOf(1);
    const int32_t n2 = ChannelCountOf(2);
    float t1 = 0.0f, t2 = 0.0f;
    if (n1 > 0) t1 = ReadReceiverTemp1();
    // With a dual housing, receiver 1's channel 1 takes its reference from this sensor, so it is
    // read even when receiver 2 has no channels.
    if (n2 > 0 || Radiometer.DualHousingReceiver1) t2 = ReadReceiverTemp2();
    for (int c = 0; c < n1; ++c)
        tref[0][c] = t1 + Calibration.DelT[c];
    // Receiver 2's offsets follow receiver 1's: with n1 = 7, its channel 0 takes DelT[7].
    for (int c = 0; c < n2; ++c)
        tref[1][c] = t2 + Calibration.DelT[n1 + c];
    // Replaces the value that the first loop stored from t1, so it must come after that loop.
    if (Radiometer.DualHousingReceiver1 && n1 > 1) tref[0][1] = t2 + Calibration.DelT[1];
}

} // namespace

// When IntegrateMeasurement calls this, the depth rises to 2 and falls back to 1, and the caller
// then hands over the level-0 sample. Gain, Tsys and brightness temperature are worked out in that
// order because each step reads the calibration values of the ones before.
void IntegrateMeasurementDicke(float* tb1, float* tb2, int shortIntegration) {
    BeginIntegration();
    float tref[2][CHANNELS_PER_RECEIVER] = {};
    ReferenceTemperatures(tref);
    // A ChannelRate of 4 gives 20 sweeps in each phase, or 12 when short.
    const int32_t sweeps = Integration.ChannelRate * (shortIntegration ? 3 : 5);
    const int switches[DICKE_PHASES][2] = {{1, 1}, {0, 1}, {0, 0}};
    ChannelSums sums[DICKE_PHASES];
    for (int p = 0; p < DICKE_PHASES; ++p) {
        SetSwitches(switches[p][0], switches[p][1]);
        DelayMs(HwConfig.SwitchDelayMs);
        SamplePhase(&sums[p], sweeps, POLL_BEFORE_SWEEP);
    }

    float v[DICKE_PHASES][2][CHANNELS_PER_RECEIVER] = {};
    bool measured[2][CHANNELS_PER_RECEIVER] = {};
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < ChannelCountOf(r); ++c) {
            int32_t samples = 0;
            for (int p = 0; p < DICKE_PHASES; ++p)
                v[p][r - 1][c] = PhaseVolts(&sums[p], 1, 0, 1, r, c, &samples);
            measured[r - 1][c] = samples > 0;
        }
    }

    // Slots without a new sample keep their average as it is.
    int32_t use[MAX_CHANNELS] = {};
    float samples[MAX_CHANNELS] = {};
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < ChannelCountOf(r); ++c) {
            const int s = SlotOf(r, c);
            if (!measured[r - 1][c] || !(Calibration.Tn[s] > 0.0f)) continue;
            use[s] = 1;
            // Only the noise diode differs between phases A and B, so their step over Tn is the
            // gain: 1.3 V and 1.2 V with Tn = 100 K give 0.001 V/K.
            samples[s] = (v[PHASE_A][r - 1][c] - v[PHASE_B][r - 1][c]) / Calibration.Tn[s];
        }
    }
    UpdateGainAverageSlots(use, samples);
    // Without clearing the flags, a slot skipped below would enter the Tsys average with its gain
    // sample.
    for (int s = 0; s < MAX_CHANNELS; ++s)
        use[s] = 0;
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < ChannelCountOf(r); ++c) {
            const int s = SlotOf(r, c);
            if (!measured[r - 1][c] || !(Calibration.Gain[s] > 0.0f)) continue;
            const float gain = Calibration.Gain[s];
            const float scene = v[PHASE_C][r - 1][c] / gain - Calibration.Tsys[s];
            const float ref = tref[r - 1][c];
            use[s] = 1;
            // The reference is seen with the share Alpha of the scene mixed in: ref 300 K, scene
            // 100 K and Alpha 0.01 make 298 K. If phase B over gain is 500 K, the Tsys sample is
            // 202 K.
            samples[s] = v[PHASE_B][r - 1][c] / gain - (ref - (ref - scene) * Calibration.Alpha[s]);
        }
    }
    UpdateTsysAverageSlots(use, samples);

    float* tb[2] = {tb1, tb2};
    NoiseDiodeMarks marks;
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < ChannelCountOf(r); ++c) {
            const int rx = r - 1;
            const int s = SlotOf(r, c);
            const float va = v[PHASE_A][rx][c], vb = v[PHASE_B][rx][c], vc = v[PHASE_C][rx][c];
            Integration.Level0Voltages[rx][c] = vc;
            if (measured[rx][c] && Calibration.ChannelCalibrated[s] && Calibration.Gain[s] > 0.0f)
                tb[rx][c] = ToPhysicalTemp(r, c, vc / Calibration.Gain[s] - Calibration.Tsys[s]);
            if (Calibration.ChannelCalibrated[s]) SetChannelStatusBit(r, c, vc);
            // One responding channel is enough to set a mark; no later channel clears it.
            if (r == 1 && !Radiometer.DualHousingReceiver1 && va - vb > 0.1)
                marks.Responds[0] = true;
            if (r == 1 && Radiometer.DualHousingReceiver1 && c < 2 && vb > 0.0f &&
                NoiseStepResponds(va, vb))
                marks.Responds[c] = true;
            if (r == 2 && (std::fabs(va - vb) > 0.1 || (vb > 0.0f && NoiseStepResponds(va, vb))))
                marks.Responds[1] = true;
        }
    }
    if (Radiometer.Rec2FrequencyCorrection) CorrectReceiver2Frequencies(tb2);
    SetStatusBits(STATUS_NOISE_DIODE_RX1, marks.Responds[0] ? 1 : 0);
    SetStatusBits(STATUS_NOISE_DIODE_RX2, marks.Responds[1] ? 1 : 0);
    SetStatusBits(STATUS_NOISE_ON_CYCLE, 0);
    EndIntegration();
}
