// Integration cycle: channel rate, noise-diode parking, level-0 flags.
#pragma once

#include "core/state.h"
#include <cstdint>

struct IntegrationState {
    int32_t ChannelRate = 0;  // sweeps per phase, measured at start-up
    uint8_t Level0Flags = 0;
    // The latest live detector voltages of receiver 1 and 2 (monitor loop, sun scan).
    float MonitorVoltages[2][CHANNELS_PER_RECEIVER] = {};
};

extern IntegrationState Integration;

void MeasureChannelRate();
void ParkNoiseDiodes();
