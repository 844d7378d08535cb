// The GPS receiver on the second serial port.
#pragma once

#include <cstdint>

constexpr int32_t MAX_SATELLITES = 100;

// The station position and the satellite list that satellite tracking works through.
struct GpsState {
    float Latitude = 0.0f;
    float Longitude = 0.0f;
    int32_t SatelliteCount = 0;
    int32_t SatellitePrn[MAX_SATELLITES] = {};
    float SatelliteElevation[MAX_SATELLITES] = {};
    float SatelliteAzimuth[MAX_SATELLITES] = {};
};

extern GpsState Gps;

int32_t CheckGps();
void SendGpsNormalOutput(int atStartUp);
int32_t ReadZda();
void SetClockFromGps();

// Empties the satellite track arrays (start-up).
void ClearSatelliteTracks();
