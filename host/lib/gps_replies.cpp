/*
 * Decodes the replies to C9 (time) and CA (satellites) and renders the results as text or JSON.
 * Decoding checks only the length of the reply, not whether a date or angle is plausible.
 */
#include "host/gps_replies.h"
#include "host/byte_reader.h"

#include <cstdio>

namespace qrvhost {

GpsTimeReply DecodeGpsTimeReply(std::span<const uint8_t> reply) {
    ByteReader r(reply, "C9 reply");
    GpsTimeReply t;
    t.year = 2000 + r.u8("year");
    t.month = r.u8("month");
    t.day = r.u8("day");
    t.hour = r.u8("hour");
    t.minute = r.u8("minute");
    t.second = r.u8("second");
    r.expectEnd();
    return t;
}

GpsSatelliteReply DecodeGpsSatelliteReply(std::span<const uint8_t> reply) {
    ByteReader r(reply, "CA reply");
    GpsSatelliteReply out;
    const int n = r.u8("satellite count");
    out.satellites.resize(size_t(n));
    // The reply is ordered by field, not by satellite: all numbers, then all elevations, then all
    // azimuths, hence three passes over a list sized beforehand. Angles come in fiftieths of a
    // degree, so 2250 is 45.0. With no satellites, the position result directly follows the count.
    for (auto& s : out.satellites)
        s.prn = r.u8("satellite number");
    for (auto& s : out.satellites)
        s.elevation = r.i16("elevation") / 50.0;
    for (auto& s : out.satellites)
        s.azimuth = r.i16("azimuth") / 50.0;
    out.positionResult = r.u8("position result");
    r.expectEnd();
    return out;
}

std::string FormatGpsTime(const GpsTimeReply& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

const char* GpsPositionResultText(int result) {
    switch (result) {
    case 1:
        return "position read";
    case 2:
        return "no valid position";
    default:
        return "no answer";
    }
}

// Holds only the satellites, as an empty array when there are none; the position result must be
// reported separately.
nlohmann::ordered_json GpsSatellitesToJson(const GpsSatelliteReply& reply) {
    nlohmann::ordered_json satellites = nlohmann::ordered_json::array();
    for (const auto& s : reply.satellites)
        satellites.push_back({{"prn", s.prn}, {"elevation", s.elevation}, {"azimuth", s.azimuth}});
    return satellites;
}

} // namespace qrvhost
