// The GPS receiver on the second serial port.
#pragma once

#include <cstdint>

int32_t CheckGps();
void SendGpsNormalOutput(int atStartUp);
int32_t ReadZda();
void SetClockFromGps();

// Empties the satellite track arrays (start-up).
void ClearSatelliteTracks();
