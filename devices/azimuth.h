// The azimuth positioner on its serial port.
#pragma once

#include <cstdint>

void LoadAzimuthBaudRate();
int32_t ProbeAzimuth();

struct AzimuthState {
    float CurrentAzimuth = 0.0f; // degrees
    // An azimuth event happened since the host's last data poll.
    int32_t AzimuthEvent = 0;
};

extern AzimuthState Azimuth;
