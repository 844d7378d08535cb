// Running averages of Gain and Tsys per slot: the noise-diode and Dicke-reference samples of the
// integrations replace the calibration values by moving means over a window whose length the
// radiometer type gives.
#pragma once

#include "core/state.h"
#include <cstdint>

constexpr int GAIN_WINDOW_MAX = 50;
constexpr int TSYS_WINDOW_MAX = 300;

struct GainAverage {
    float Sum[MAX_CHANNELS] = {};
    int32_t Position[MAX_CHANNELS] = {};
    int32_t Filling[MAX_CHANNELS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float Samples[MAX_CHANNELS][GAIN_WINDOW_MAX] = {};
};

struct TsysAverage {
    float Sum[MAX_CHANNELS] = {};
    int32_t Position[MAX_CHANNELS] = {};
    int32_t Filling[MAX_CHANNELS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float Samples[MAX_CHANNELS][TSYS_WINDOW_MAX] = {};
};

struct CalibrationAverageState {
    GainAverage Gain;
    TsysAverage Tsys;
};

extern CalibrationAverageState CalibrationAverages;

// Feed every slot of the flagged receivers whose window is not 0 with its sample (by slot) and
// set Gain / Tsys of the slot to the new average.
void UpdateGainAverage(int receiver1, int receiver2, const float* samples);
void UpdateTsysAverage(int receiver1, int receiver2, const float* samples);
// The same, feeding only the slots whose `use` entry is not 0.
void UpdateGainAverageSlots(const int32_t* use, const float* samples);
void UpdateTsysAverageSlots(const int32_t* use, const float* samples);
