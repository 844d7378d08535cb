// The host's reading of the GPS replies C9 and CA.
#include "host/gps_replies.h"
#include "host/link_error.h"
#include <gtest/gtest.h>

namespace {

// The bytes are the year counted from 2000, then month, day, hour, minute and second, so 26 reads
// as 2026.
TEST(GpsRepliesTest, TimeReplyInTheOrderOfTheClockSetting) {
    const uint8_t reply[] = {26, 12, 18, 6, 13, 20};
    EXPECT_EQ("2026-12-18 06:13:20", qrvhost::FormatGpsTime(qrvhost::DecodeGpsTimeReply(reply)));
    EXPECT_THROW(qrvhost::DecodeGpsTimeReply(std::span(reply, 5)), qrvhost::DecodeError);
}

// The count sizes the arrays: for 2 satellites 1 + 2 + 4 + 4 + 1 = 12 bytes. Angles are
// little-endian in steps of 1/50 degree, so 0xE2 0x08 is 2274 and gives 45.48.
TEST(GpsRepliesTest, SatelliteReplyArraysThenPositionResult) {
    // Two satellites: numbers 5 and 29, elevations 45.5 and 7.0, azimuths 359.98 and 12.0.
    const uint8_t reply[] = {2, 5, 29, 0xE2, 0x08, 0x5E, 0x01, 0x4F, 0x46, 0x58, 0x02, 1};
    const qrvhost::GpsSatelliteReply r = qrvhost::DecodeGpsSatelliteReply(reply);
    ASSERT_EQ(2u, r.satellites.size());
    EXPECT_EQ(5, r.satellites[0].prn);
    EXPECT_EQ(29, r.satellites[1].prn);
    EXPECT_DOUBLE_EQ(45.48, r.satellites[0].elevation);
    EXPECT_DOUBLE_EQ(7.0, r.satellites[1].elevation);
    EXPECT_DOUBLE_EQ(359.98, r.satellites[0].azimuth);
    EXPECT_DOUBLE_EQ(12.0, r.satellites[1].azimuth);
    EXPECT_EQ(1, r.positionResult);
    // With no satellites the arrays are empty and the position result follows the count directly.
    const uint8_t none[] = {0, 2};
    EXPECT_EQ(2, qrvhost::DecodeGpsSatelliteReply(none).positionResult);
    EXPECT_THROW(qrvhost::DecodeGpsSatelliteReply(std::span(reply, 11)), qrvhost::DecodeError);
}

} // namespace
