/*
 * Turns single gain and system temperature samples into moving means and writes these straight
 * into the calibration set, where later conversions find them. Each slot has its own running sum,
 * write position and ring of samples, and a flag that tells whether the ring is still filling for
 * the first time. The receiver-flag updates expand their flags to slots and hand over to the slot
 * updates. A reset starts the averaging afresh but leaves the calibration value as it is until the
 * next sample.
 */
#include "acq/calibration_averages.h"
#include "acq/calibration.h"
#include "core/config/radiometer_type.h"

CalibrationAverageState CalibrationAverages;

namespace {

// One step of a slot's moving mean over the window w; returns the new mean.
float Feed(float* sum, int32_t* position, int32_t* filling, float* window, int32_t w,
           float sample) {
    // The wrap happens on the sample after the window became full, and from then on the divisor is
    // w. With w = 3, the samples 3, 6, 9 give 3, 4.5, 6; then 12 replaces the 3 and gives 27 / 3 =
    // 9.
    if (*position >= w) {
        *position = 0;
        *filling = 0;
    }
    *sum += sample;
    float mean;
    if (*filling) {
        window[*position] = sample;
        mean = *sum / static_cast<float>(*position + 1);
    } else {
        *sum -= window[*position];
        window[*position] = sample;
        mean = *sum / static_cast<float>(w);
    }
    *position += 1;
    return mean;
}

// A length of 0 or less turns averaging off for the slot, so its calibration value stays
// untouched; a longer one is cut to the size of the sample array.
int32_t WindowOf(const int32_t* lengths, int s, int32_t max) {
    const int32_t w = lengths[s];
    if (w <= 0) return 0;
    return w > max ? max : w;
}

void FlagsToSlots(int receiver1, int receiver2, int32_t* use) {
    for (int s = 0; s < MAX_CHANNELS; ++s)
        use[s] = (s < CHANNELS_PER_RECEIVER ? receiver1 : receiver2) ? 1 : 0;
}

// The old samples can stay: while the ring fills, each place is written before it is ever
// subtracted.
void ResetSlot(float* sum, int32_t* position, int32_t* filling) {
    *sum = 0.0f;
    *position = 0;
    *filling = 1;
}

} // namespace

void UpdateGainAverageSlots(const int32_t* use, const float* samples) {
    GainAverage& a = CalibrationAverages.Gain;
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        const int32_t w = WindowOf(Radiometer.GainWindow, s, GAIN_WINDOW_MAX);
        if (!use[s] || w == 0) continue;
        Calibration.Gain[s] =
            Feed(&a.Sum[s], &a.Position[s], &a.Filling[s], a.Samples[s], w, samples[s]);
    }
}

void UpdateTsysAverageSlots(const int32_t* use, const float* samples) {
    TsysAverage& a = CalibrationAverages.Tsys;
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        const int32_t w = WindowOf(Radiometer.TsysWindow, s, TSYS_WINDOW_MAX);
        if (!use[s] || w == 0) continue;
        Calibration.Tsys[s] =
            Feed(&a.Sum[s], &a.Position[s], &a.Filling[s], a.Samples[s], w, samples[s]);
    }
}

void UpdateGainAverage(int receiver1, int receiver2, const float* samples) {
    int32_t use[MAX_CHANNELS];
    FlagsToSlots(receiver1, receiver2, use);
    UpdateGainAverageSlots(use, samples);
}

void UpdateTsysAverage(int receiver1, int receiver2, const float* samples) {
    int32_t use[MAX_CHANNELS];
    FlagsToSlots(receiver1, receiver2, use);
    UpdateTsysAverageSlots(use, samples);
}

void ResetGainAverages(int receiver1, int receiver2) {
    GainAverage& a = CalibrationAverages.Gain;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        if (s < CHANNELS_PER_RECEIVER ? receiver1 : receiver2)
            ResetSlot(&a.Sum[s], &a.Position[s], &a.Filling[s]);
}

void ResetCalibrationAverages(int receiver1, int receiver2) {
    ResetGainAverages(receiver1, receiver2);
    TsysAverage& a = CalibrationAverages.Tsys;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        if (s < CHANNELS_PER_RECEIVER ? receiver1 : receiver2)
            ResetSlot(&a.Sum[s], &a.Position[s], &a.Filling[s]);
}
