// The host's K6 parameters and the reading of its reply.
#include "host/lib/absolute_calibration_client.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using qrvhost::AbsoluteCalibrationStart;
using qrvhost::Bytes;
using qrvhost::EncodeAbsoluteCalibrationStart;

TEST(StartCommandEncodeTest, ManualTypesCarryTheHotLoadAndEveryTypeThePressure) {
    AbsoluteCalibrationStart s;
    s.coldSide = 1;
    s.integrationsPerPhase = 10;
    s.receiver2 = false;
    // 298.15 K is 25.00 C, sent as 2500 = 0x09C4, so C4 09 after a flag of 0. The pressure goes
    // out times 50: 50660 = 0xC5E4, so E4 C5 after a flag of 1.
    s.hotLoadK = 298.15;
    s.pressureHpa = 1013.2;
    // 25.00 C as 2500, 1013.2 hPa as 50660 (unsigned).
    EXPECT_EQ(EncodeAbsoluteCalibrationStart(s, 4),
              (Bytes{1, 10, 0, 0, 0, 1, 0, 0, 0xC4, 0x09, 1, 0xE4, 0xC5}));
    // Without a host value the hot load flag turns to 1 and its two bytes disappear, which
    // shortens the parameters from 13 bytes to 11.
    s.hotLoadK.reset();
    EXPECT_EQ(EncodeAbsoluteCalibrationStart(s, 12),
              (Bytes{1, 10, 0, 0, 0, 1, 0, 1, 1, 0xE4, 0xC5}));
    // Type 3 has no hot load field at all, so the single closing 0 is the pressure flag.
    s.pressureHpa.reset();
    EXPECT_EQ(EncodeAbsoluteCalibrationStart(s, 3), (Bytes{1, 10, 0, 0, 0, 1, 0, 0}));
}

TEST(StartCommandEncodeTest, StartsTheInstrumentWouldRefuseAreRefusedHere) {
    AbsoluteCalibrationStart hot;
    hot.hotLoadK = 295.0;
    EXPECT_THROW(EncodeAbsoluteCalibrationStart(hot, 3), std::invalid_argument)
        << "a sensor type measures its own hot load";
    AbsoluteCalibrationStart n;
    n.integrationsPerPhase = 3;
    EXPECT_THROW(EncodeAbsoluteCalibrationStart(n, 3), std::invalid_argument);
    AbsoluteCalibrationStart none;
    none.receiver1 = none.receiver2 = false;
    EXPECT_THROW(EncodeAbsoluteCalibrationStart(none, 3), std::invalid_argument);
}

TEST(StartCommandEncodeTest, ReplyFields) {
    // The fields are signed hundredths, low byte first: 0x1E38 is 7736, giving 77.36, and 0xDC90
    // is 56464 - 65536 = -9072, giving -90.72.
    const auto r = qrvhost::DecodeAbsoluteCalibrationStartReply(
        Bytes{0x38, 0x1E, 0x76, 0x74, 0x90, 0xDC}); // 7736, 29814, -9072
    EXPECT_DOUBLE_EQ(r.ln2K, 77.36);
    EXPECT_DOUBLE_EQ(r.hotLoadK, 298.14);
    EXPECT_DOUBLE_EQ(r.elevation, -90.72);
}

} // namespace
