// The mirrors and the azimuth positioner seen from the host: H1/H2/FA/HB angles, the G2 and G3
// motion reports and the HD azimuth state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qrvhost {

// Bits of the motion flags.
constexpr uint8_t MOVING_ELEVATION = 0x01;
constexpr uint8_t MOVING_IRR = 0x02;
constexpr uint8_t MOVING_AZIMUTH = 0x04;
constexpr uint8_t AZIMUTH_ACK_PENDING = 0x08;
constexpr uint8_t MOVING_SECOND_AXIS = 0x10;
constexpr uint8_t ALL_AXES = MOVING_ELEVATION | MOVING_IRR | MOVING_AZIMUTH | MOVING_SECOND_AXIS;

// Angles of the axes a report carries, degrees.
struct AxisPositions {
    std::optional<double> elevation, secondAxis, irr, azimuth;
};

struct MotionReport {
    uint8_t flags = 0;
    AxisPositions positions; // of the moving axes
};

// An angle as int16 hundredths of a degree (H1, H2, FA); HB's as uint16.
std::vector<uint8_t> EncodeAngle(double degrees);
std::vector<uint8_t> EncodeAzimuthAngle(double degrees);

// A G3 reply for `mask`: the axes in the order elevation, second axis, IRR, azimuth.
AxisPositions DecodeAxisPositions(std::span<const uint8_t> reply, uint8_t mask);
// A G2 reply.
MotionReport DecodeMotionReport(std::span<const uint8_t> reply);

struct AzimuthReport {
    uint8_t status = 0; // bit 1 and 2 ready, bit 3 referenced
    double azimuth = 0; // degrees
    int32_t positionCounts = 0;
    int32_t faultCode = 0;
    int32_t lastArrival = 0; // 0 arrived, 1 timed out
    bool ready() const { return (status & 0x06) == 0x06; }
    bool referenced() const { return (status & 0x08) != 0; }
};
AzimuthReport DecodeAzimuthReport(std::span<const uint8_t> reply);

} // namespace qrvhost
