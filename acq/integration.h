// The integration cycle: the channel rate, the three integrations that produce brightness
// temperatures, the noise-diode check and parking, and the hand-over of level-0 samples.
#pragma once

#include "core/state.h"
#include <cstdint>

// Bits of Level0Flags: which blocks the level-0 sample carries.
constexpr uint8_t LEVEL0_GAIN = 0x01;
constexpr uint8_t LEVEL0_TSYS = 0x02;
constexpr uint8_t LEVEL0_TN = 0x04;
constexpr uint8_t LEVEL0_METEO = 0x08;
constexpr uint8_t LEVEL0_IRR = 0x10;
// The new-data bit that announces a level-0 sample to the host's data poll.
constexpr uint16_t NEW_DATA_DETECTOR_VOLTAGES = 0x8000;

// Conversions of one channel in the noise-diode check before it counts as not answering.
constexpr int NOISE_CHECK_ATTEMPTS = 20;

struct IntegrationState {
    int32_t ChannelRate = 0; // sweeps per phase, measured at start-up
    uint8_t Level0Flags = 0;
    // All five flags are taken as 1 at the next level-0 sample (start-up, start of a run).
    int32_t Level0FlagsPending = 1;
    // The latest live detector voltages of receiver 1 and 2 (monitor loop, sun scan).
    float MonitorVoltages[2][CHANNELS_PER_RECEIVER] = {};
    // The current brightness temperatures of receiver 1 and 2, K: the latest instant
    // measurement's results.
    float BrightnessTemps[2][CHANNELS_PER_RECEIVER] = {};

    // The level-0 sample being handed over.
    float Level0Voltages[2][CHANNELS_PER_RECEIVER] = {};
    float Level0Elevation = 0.0f;
    float Level0Azimuth = 0.0f;
    float Level0IrrTemps[2] = {};
    InstrumentTime Level0Time = 0;
    // Integrations in progress (a host command may run inside one's host polls).
    int32_t IntegrationDepth = 0;
    // Bits announcing new data to the host's data poll that this subsystem sets.
    uint16_t NewDataBits = 0;
};

extern IntegrationState Integration;

void MeasureChannelRate();
// Every integration brackets its work with these; host commands that would start another
// integration or move the switches test IntegrationRunning.
void BeginIntegration();
void EndIntegration();
bool IntegrationRunning();
// tb1 / tb2: brightness temperatures of receiver 1 / 2 by channel, K; channels not converted
// keep their values. short selects 6 instead of 10 phases (3 x instead of 5 x ChannelRate
// sweeps per phase in the Dicke integration).
void IntegrateMeasurement(float* tb1, float* tb2, int shortIntegration);
void IntegrateMeasurementDicke(float* tb1, float* tb2, int shortIntegration);
void IntegrateWithNoiseOn(float* tb1, float* tb2, int shortIntegration);
void ParkNoiseDiodes();
// Flags f0..f4 for bits 0..4 of Level0Flags: positive sets, 0 clears, negative leaves. Returns
// the level-0 writer's result, or 0 when nothing is stored.
int32_t RecordLevel0Sample(int f0, int f1, int f2, int f3, int f4);
