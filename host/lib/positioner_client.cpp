/*
 * Packs angles into two-byte little-endian values for the mirrors and the azimuth positioner, and
 * unpacks their replies. ReadPositions serves both the G2 and G3 decoders, which differ in where
 * the axis mask comes from: the reply's own first byte or the caller.
 */
#include "host/lib/positioner_client.h"
#include "host/byte_reader.h"

#include <cmath>
#include <stdexcept>

namespace qrvhost {

std::vector<uint8_t> EncodeAngle(double degrees) {
    const long v = std::lround(degrees * 100.0);
    // Checked while still a long, before the cut to two bytes: -1.5 becomes -150 and goes out as
    // 6A FF.
    if (v < INT16_MIN || v > INT16_MAX) throw std::out_of_range("angle out of the int16 range");
    return {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)};
}

std::vector<uint8_t> EncodeAzimuthAngle(double degrees) {
    const long v = std::lround(degrees * 100.0);
    if (v < 0 || v > UINT16_MAX) throw std::out_of_range("azimuth out of the uint16 range");
    return {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)};
}

namespace {
AxisPositions ReadPositions(ByteReader& r, uint8_t mask) {
    AxisPositions p;
    // The fields carry no tags, so the reads must keep this order, which is not that of the mask
    // bits.
    if (mask & MOVING_ELEVATION) p.elevation = r.i16("elevation") / 100.0;
    if (mask & MOVING_SECOND_AXIS) p.secondAxis = r.i16("second axis") / 100.0;
    if (mask & MOVING_IRR) p.irr = r.i16("IRR") / 100.0;
    // Azimuth comes in fiftieths: 18000 is 360 degrees, which an int16 of hundredths could not
    // hold.
    if (mask & MOVING_AZIMUTH) p.azimuth = r.i16("azimuth") / 50.0;
    return p;
}
} // namespace

AxisPositions DecodeAxisPositions(std::span<const uint8_t> reply, uint8_t mask) {
    ByteReader r(reply, "G3 reply");
    AxisPositions p = ReadPositions(r, mask);
    r.expectEnd();
    return p;
}

MotionReport DecodeMotionReport(std::span<const uint8_t> reply) {
    ByteReader r(reply, "G2 reply");
    MotionReport m;
    m.flags = r.u8("MotionFlags");
    m.positions = ReadPositions(r, m.flags);
    r.expectEnd();
    return m;
}

AzimuthReport DecodeAzimuthReport(std::span<const uint8_t> reply) {
    ByteReader r(reply, "HD reply");
    AzimuthReport a;
    a.status = r.u8("status");
    a.azimuth = r.f32("azimuth");
    a.positionCounts = r.i32("position");
    a.faultCode = r.i32("fault code");
    a.lastArrival = r.i32("arrival");
    r.expectEnd();
    return a;
}

} // namespace qrvhost
