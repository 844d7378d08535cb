// Integration cycle: channel rate, noise-diode parking, level-0 flags.
#pragma once

#include <cstdint>

struct IntegrationState {
    int32_t ChannelRate = 0;  // sweeps per phase, measured at start-up
    uint8_t Level0Flags = 0;
};

extern IntegrationState Integration;

void MeasureChannelRate();
void ParkNoiseDiodes();
