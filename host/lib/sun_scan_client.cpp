/*
 * Builds the parameters that start a sun scan and decodes the replies for single points and for
 * the azimuth list; no state is kept between calls.
 */
#include "host/lib/sun_scan_client.h"
#include "host/byte_reader.h"

#include <cstring>

namespace qrvhost {

// Both values go out least significant byte first, the float as its bit pattern: range 1.0 gives
// 00 00 80 3F.
std::vector<uint8_t> EncodeSunScanRequest(float range, int32_t points) {
    std::vector<uint8_t> out(8);
    uint32_t bits = 0;
    std::memcpy(&bits, &range, sizeof bits);
    const uint32_t count = uint32_t(points);
    for (int i = 0; i < 4; ++i) {
        out[size_t(i)] = uint8_t(bits >> (8 * i));
        out[size_t(4 + i)] = uint8_t(count >> (8 * i));
    }
    return out;
}

SunScanPoint DecodeSunScanPoint(std::span<const uint8_t> reply, int n1, int n2) {
    ByteReader in(reply, "sun scan point (O3)");
    SunScanPoint point;
    point.ready = in.u8("ready") != 0;
    point.elevation = in.i16("elevation") / 10.0;
    point.azimuth = in.i16("azimuth") / 10.0;
    // Until the point is ready, the reply ends after the two angles.
    if (point.ready)
        for (int i = 0; i < n1 + n2; ++i)
            point.volts.push_back(in.i16("voltage") / 10000.0);
    in.expectEnd();
    return point;
}

std::vector<double> DecodeSunScanAzimuths(std::span<const uint8_t> reply) {
    ByteReader in(reply, "sun scan azimuths (O4)");
    std::vector<double> azimuths;
    // The reply has no count; its length decides. An odd last byte is left for expectEnd.
    while (in.left() >= 2)
        azimuths.push_back(in.i16("azimuth") / 10.0);
    in.expectEnd();
    return azimuths;
}

} // namespace qrvhost
