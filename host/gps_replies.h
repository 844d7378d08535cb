// The GPS replies: the receiver's time (C9) and the satellites in view (CA).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace qrvhost {

struct GpsTimeReply {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct GpsSatellite {
    int prn = 0;
    double elevation = 0.0, azimuth = 0.0; // degrees
};

struct GpsSatelliteReply {
    std::vector<GpsSatellite> satellites;
    int positionResult = 0; // 1 position read, 0 no answer, 2 no valid position
};

// Both throw DecodeError for a reply that does not match its layout.
GpsTimeReply DecodeGpsTimeReply(std::span<const uint8_t> reply);
GpsSatelliteReply DecodeGpsSatelliteReply(std::span<const uint8_t> reply);

std::string FormatGpsTime(const GpsTimeReply& t); // "2026-12-18 06:13:20"
const char* GpsPositionResultText(int result);
nlohmann::ordered_json GpsSatellitesToJson(const GpsSatelliteReply& reply);

} // namespace qrvhost
