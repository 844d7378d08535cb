// The azimuth positioner on its serial port.
#pragma once

#include <cstdint>

void LoadAzimuthBaudRate();
int32_t ProbeAzimuth();
