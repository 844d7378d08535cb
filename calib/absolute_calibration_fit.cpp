// The absolute calibration's computation of a total-power row: the two-point fit of Tsys, Gain
// and Tn, the detector non-linearity fit, and the choice of row per slot.
#include "acq/calibration.h"
#include "calib/absolute_calibration.h"
#include "calib/calibrations.h"
#include "calib/operator_dialogue.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"
#include <cmath>
#include <limits>

namespace {

constexpr float MIN_RESPONSE_V = 0.1f;
constexpr float INFINITE_RESIDUAL = std::numeric_limits<float>::infinity();

int ReceiverOf(int s) {
    return s / CHANNELS_PER_RECEIVER + 1;
}
int ChannelOf(int s) {
    return s % CHANNELS_PER_RECEIVER;
}
bool Switching(int r) {
    return (r == 1 ? HwConfig.NoiseSwitchingRec1 : HwConfig.NoiseSwitchingRec2) == 1;
}

// The misfit of the cold-with-noise voltage for a trial exponent a; infinite when a step of
// the model is undefined for these voltages.
float Residual(float a, float uh, float uhn, float uc, float ucn, float th, float tc) {
    const float t = uc > 0.0f ? uh / uc : 1.001f;
    if (!(t > 0.0f) || !(a > 0.0f)) return INFINITE_RESIDUAL;
    const float y = std::pow(t, 1.0f / a);
    const float s = y > 1.0f ? (th - y * tc) / (y - 1.0f) : 10000.0f;
    if (!(s + th > 0.0f)) return INFINITE_RESIDUAL;
    const float g = uh / std::pow(s + th, a);
    const float q = g > 0.0f ? uhn / g : 1.1f;
    if (!(q > 0.0f)) return INFINITE_RESIDUAL;
    const float noise = std::pow(q, 1.0f / a) - s - th;
    const float sum = s + tc + noise;
    if (!(sum > 0.0f)) return INFINITE_RESIDUAL;
    return ucn - g * std::pow(sum, a);
}

// Tsys, Tn and Gain of a slot in a row from its exponent; true when all three were computed.
bool PowerLawParameters(CalibrationRow& row, int s, float alpha, float hotLoad) {
    const int r = ReceiverOf(s);
    const int c = ChannelOf(s);
    const float uh = row.UH[s], uc = row.UC[s];
    if (uc <= 0.0f || alpha <= 0.0f) return false;
    const float t = uh / uc;
    const float m = 1.0f / alpha;
    if (t <= 1.0f || m <= 0.0f) return false;
    const float y = std::pow(t, m);
    if (y <= 1.0f) return false;
    const float th = ToRayleighJeansTemp(r, c, hotLoad);
    const float tc = ToRayleighJeansTemp(r, c, ColdLoadTemp());
    row.Tsys[s] = (th - y * tc) / (y - 1.0f);
    // The reference pair: the cold one with noise switching, else the hot one.
    const bool switching = Switching(r);
    const float u = switching ? uc : uh;
    const float un = switching ? row.UCN[s] : row.UHN[s];
    const float temp = switching ? ColdLoadTemp() : hotLoad;
    if (!(un / u > 0.0f)) return false;
    const float q = std::pow(un / u, 1.0f / alpha) - 1.0f;
    row.Tn[s] = (ToRayleighJeansTemp(r, c, temp) + row.Tsys[s]) * q;
    if (!(row.Tn[s] > 0.0f)) return false;
    row.Gain[s] = std::pow(q / row.Tn[s], alpha) * u;
    return true;
}

// Linear detector. False when the hot and cold voltages are equal (no ratio to fit).
bool LinearParameters(CalibrationRow& row, int s, bool noisePhases) {
    const int r = ReceiverOf(s);
    const int c = ChannelOf(s);
    const float uh = row.UH[s], uc = row.UC[s];
    const float y = uc > 0.0f ? uh / uc : 1.001f;
    row.Alpha[s] = 1.0f;
    row.AlphaSet[s] = 1;
    if (y == 1.0f) return false;
    const float th = ToRayleighJeansTemp(r, c, AbsCalParams.HotLoadTemp);
    const float tc = ToRayleighJeansTemp(r, c, ColdLoadTemp());
    row.Tsys[s] = (th - tc * y) / (y - 1.0f);
    if (!(th + row.Tsys[s] > 0.0f)) return false;
    row.Gain[s] = uh / (th + row.Tsys[s]);
    if (State.RadiometerType == 12) {
        // The internal target, with and without noise (receiver 1 only).
        row.Tn[s] = (AbsCal.UIN[c] - AbsCal.UI[c]) / row.Gain[s];
        Calibration.DelT[s] =
            ToPhysicalTemp(1, c, AbsCal.UI[c] / row.Gain[s] - row.Tsys[s]) - ReadAmbientTarget();
    } else if (Radiometer.HasInternalTarget) {
        // No phase of these types measures the internal target: Tn and DelT stay as they are.
        row.Tn[s] = Calibration.Tn[s];
    } else if (noisePhases && Radiometer.HasNoiseDiode[r - 1]) {
        // The noise step of the reference pair, as for the power-law detector with exponent 1.
        const bool switching = Switching(r);
        const float u = switching ? uc : uh;
        const float un = switching ? row.UCN[s] : row.UHN[s];
        row.Tn[s] = u > 0.0f ? (un - u) / row.Gain[s] : 0.0f;
    } else {
        row.Tn[s] = 0.0f;
    }
    return true;
}

} // namespace

float FitNonLinearity(int k, int s) {
    const CalibrationRow& row = AbsCal.Rows[k];
    const int r = ReceiverOf(s);
    const int c = ChannelOf(s);
    const float th = ToRayleighJeansTemp(r, c, AbsCalParams.HotLoadTemp);
    const float tc = ToRayleighJeansTemp(r, c, ColdLoadTemp());
    const float uh = row.UH[s], uhn = row.UHN[s], uc = row.UC[s], ucn = row.UCN[s];
    float hi = 1.05f, lo = 0.9f, aPrev = 1.05f, a = 0.97f;
    float rPrev = Residual(aPrev, uh, uhn, uc, ucn, th, tc);
    float res = Residual(a, uh, uhn, uc, ucn, th, tc);
    for (int i = 0; i < 10; ++i) {
        HostPoll();
        if (res * rPrev > 0.0f) {
            if (aPrev > a)
                hi = a;
            else
                lo = a;
        } else {
            if (aPrev > a)
                lo = a;
            else
                hi = a;
        }
        aPrev = a;
        rPrev = res;
        a = (hi + lo) / 2.0f;
        res = Residual(a, uh, uhn, uc, ucn, th, tc);
    }
    return a;
}

int32_t ComputeRow(int k) {
    HostPoll();
    if (Dialogue.CancelRequest == 1) return ABSCAL_CANCELLED;
    RebuildSlotActive();
    CalibrationRow& row = AbsCal.Rows[k];
    const bool noisePhases = (Radiometer.HasNoiseDiode[0] || Radiometer.HasNoiseDiode[1]) &&
                             !Radiometer.HasInternalTarget;
    int badCold = 0, badNoise = 0;
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        if (!AbsCal.SlotActive[s]) continue;
        const float uh = row.UH[s], uc = row.UC[s];
        if (Radiometer.FitNonLinearity) {
            const bool cold = std::fabs(uc - uh) > MIN_RESPONSE_V;
            const bool noise = std::fabs(uc - row.UCN[s]) > MIN_RESPONSE_V &&
                               std::fabs(uh - row.UHN[s]) > MIN_RESPONSE_V;
            if (cold && noise) {
                row.Alpha[s] = FitNonLinearity(k, s);
                if (State.RadiometerType == 12) {
                    row.Alpha[s] = 1.0f;
                    Calibration.DelT[s] = 0.0f;
                }
                row.AlphaSet[s] = 1;
                row.ParamsSet[s] =
                    PowerLawParameters(row, s, row.Alpha[s], AbsCalParams.HotLoadTemp);
            } else {
                if (!cold) ++badCold;
                if (!noise) ++badNoise;
            }
        } else {
            if (std::fabs(uc - uh) <= MIN_RESPONSE_V) ++badCold;
            row.ParamsSet[s] = LinearParameters(row, s, noisePhases);
        }
        // One poor slot is tolerated, the second ends the calibration.
        if (badCold > 1) return ABSCAL_NO_COLD_RESPONSE;
        if (badNoise > 1) return ABSCAL_NO_NOISE_RESPONSE;
    }
    return ABSCAL_OK;
}

void RecomputeRowWithAlpha(int k, const float* meanAlpha) {
    HostPoll();
    RebuildSlotActive();
    CalibrationRow& row = AbsCal.Rows[k];
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        if (!AbsCal.SlotActive[s]) continue;
        CalibrationRow trial = row;
        if (PowerLawParameters(trial, s, meanAlpha[s], row.MeanHotLoadTemp)) {
            row.Tsys[s] = trial.Tsys[s];
            row.Tn[s] = trial.Tn[s];
            row.Gain[s] = trial.Gain[s];
            row.ParamsSet[s] = 1;
        }
    }
}

void SelectRows(const float* meanAlpha, bool alphaOfRow) {
    const int32_t rows = AbsCal.Repetitions;
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        if (!AbsCal.SlotActive[s]) continue;
        // Rows that never gave the slot its parameters take no part; a slot without any keeps
        // its previous parameters.
        int lowest = -1, highest = -1;
        for (int k = 0; k < rows; ++k) {
            if (!AbsCal.Rows[k].ParamsSet[s]) continue;
            const float uc = AbsCal.Rows[k].UC[s];
            if (lowest < 0 || uc < AbsCal.Rows[lowest].UC[s]) lowest = k;
            if (highest < 0 || uc > AbsCal.Rows[highest].UC[s]) highest = k;
        }
        if (lowest < 0) continue;
        const float mid = (AbsCal.Rows[lowest].UC[s] + AbsCal.Rows[highest].UC[s]) / 2.0f;
        int chosen = -1;
        for (int k = 0; k < rows; ++k) {
            if (!AbsCal.Rows[k].ParamsSet[s]) continue;
            if (chosen < 0 ||
                std::fabs(AbsCal.Rows[k].UC[s] - mid) < std::fabs(AbsCal.Rows[chosen].UC[s] - mid))
                chosen = k;
        }
        const CalibrationRow& row = AbsCal.Rows[chosen];
        Calibration.Alpha[s] = alphaOfRow ? row.Alpha[s] : meanAlpha[s];
        Calibration.Gain[s] = row.Gain[s];
        Calibration.Tsys[s] = row.Tsys[s];
        Calibration.Tn[s] = row.Tn[s];
    }
}
