// The sun scan: the antenna steps in azimuth across the Sun at the Sun's elevation, and the host
// fetches each point's detector voltages before the scan goes on.
#pragma once

#include <cstdint>

// Points of one scan that the recorded azimuths can hold; a longer request is cut to this.
constexpr int32_t SUN_SCAN_MAX_POINTS = 3600;

struct SunScanState {
    // A point has been measured and waits for the host.
    int32_t SunScanReady = 0;
    int32_t SunScanCancel = 0;
    int32_t PointCount = 0;
    // The measured point's position, degrees.
    float PointElevation = 0.0f;
    float PointAzimuth = 0.0f;
    // The Sun's azimuth at each point, degrees.
    float SunAzimuth[SUN_SCAN_MAX_POINTS] = {};
};

extern SunScanState SunScan;

// Runs a scan of the given range (degrees) in the given number of points.
void RunSunScan(float range, int32_t points);
