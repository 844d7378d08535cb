// The sun scan seen from the host: O2 starts it, O3 fetches each measured point, O4 the Sun's
// azimuth at every point, O6 cancels it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qrvhost {

struct SunScanPoint {
    bool ready = false;
    double elevation = 0, azimuth = 0; // degrees
    // Detector voltages of receiver 1's channels, then receiver 2's (only when ready).
    std::vector<double> volts;
};

// O2's parameters: the range in degrees (float) and the number of points (int32).
std::vector<uint8_t> EncodeSunScanRequest(float range, int32_t points);
// An O3 reply for an instrument with n1 and n2 channels.
SunScanPoint DecodeSunScanPoint(std::span<const uint8_t> reply, int n1, int n2);
// An O4 reply: the recorded azimuths in degrees.
std::vector<double> DecodeSunScanAzimuths(std::span<const uint8_t> reply);

} // namespace qrvhost
