// The host's reading of the motion report (G2), the axis positions (G3) and the azimuth state
// (HD), and its encoding of the angles it sends.
#include "host/lib/positioner_client.h"
#include "host/link_error.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace qrvhost;
using Bytes = std::vector<uint8_t>;

// The flag byte decides how many 16-bit angles must follow: 0x17 has four bits set, so eight
// bytes. Elevation, second axis and IRR are signed and x 100 (0xFB 0xFF is -5, so -0.05); azimuth
// 0x28 0x23 is 9000, divided by 50.
TEST(PositionerClient, MotionReportCarriesOneAngleForEachMovingAxisInTheirOrder) {
    const MotionReport idle = DecodeMotionReport(Bytes{0x00});
    EXPECT_EQ(idle.flags, 0);
    EXPECT_FALSE(idle.positions.elevation);
    // Elevation 12.34, second axis -0.05, IRR 45.00, azimuth 180.00 (x 50).
    const MotionReport all =
        DecodeMotionReport(Bytes{0x17, 0xD2, 0x04, 0xFB, 0xFF, 0x94, 0x11, 0x28, 0x23});
    EXPECT_DOUBLE_EQ(*all.positions.elevation, 12.34);
    EXPECT_DOUBLE_EQ(*all.positions.secondAxis, -0.05);
    EXPECT_DOUBLE_EQ(*all.positions.irr, 45.0);
    EXPECT_DOUBLE_EQ(*all.positions.azimuth, 180.0);
    const MotionReport waiting = DecodeMotionReport(Bytes{0x08});
    EXPECT_EQ(waiting.flags, AZIMUTH_ACK_PENDING) << "an acknowledgement carries no angle";
    // Half an angle, a byte too many and a missing flag byte are all refused.
    EXPECT_THROW(DecodeMotionReport(Bytes{0x01, 0x10}), DecodeError);
    EXPECT_THROW(DecodeMotionReport(Bytes{0x00, 0x00}), DecodeError);
    EXPECT_THROW(DecodeMotionReport(Bytes{}), DecodeError);
    // Here the caller supplies the axis mask, and its bits differ from the motion flags: 0x06
    // selects IRR and azimuth.
    const AxisPositions irrAndAzimuth = DecodeAxisPositions(Bytes{0x94, 0x11, 0x28, 0x23}, 0x06);
    EXPECT_DOUBLE_EQ(*irrAndAzimuth.irr, 45.0);
    EXPECT_FALSE(irrAndAzimuth.elevation);
}

// The report is 17 little-endian bytes: after the state byte come the float 0x43070000, which is
// 135.0, and the signed count 0xFFFFF000, which is -4096.
TEST(PositionerClient, AzimuthReportAndAngles) {
    const Bytes hd{0x0E, 0x00, 0x00, 0x07, 0x43, 0x00, 0xF0, 0xFF, 0xFF,
                   0x11, 0x86, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    const AzimuthReport a = DecodeAzimuthReport(hd);
    EXPECT_TRUE(a.ready());
    EXPECT_TRUE(a.referenced());
    EXPECT_DOUBLE_EQ(a.azimuth, 135.0);
    EXPECT_EQ(a.positionCounts, -4096);
    EXPECT_EQ(a.faultCode, 0x8611);
    EXPECT_EQ(a.lastArrival, 1);
    EXPECT_THROW(DecodeAzimuthReport(Bytes(hd.begin(), hd.end() - 1)), DecodeError);
    EXPECT_EQ(EncodeAngle(-90.0), (Bytes{0xD8, 0xDC}));
    // 0.29 x 100 falls just below 29 in binary floating point, so truncating would send 28.
    EXPECT_EQ(EncodeAngle(0.29), (Bytes{29, 0}));
    // Azimuth is sent x 100 as an unsigned field: 36000 is 0x8CA0, too large for a signed one.
    EXPECT_EQ(EncodeAzimuthAngle(360.0), (Bytes{0xA0, 0x8C}));
    EXPECT_THROW(EncodeAzimuthAngle(-1.0), std::out_of_range);
    EXPECT_THROW(EncodeAngle(400.0), std::out_of_range);
}

} // namespace
