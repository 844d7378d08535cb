// The instrument's time scale and the clock chip driver against the clock model.
#include "core/config/hardware_config.h"
#include "devices/rtc.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

TEST(DateToSeconds, GivesTheTimeScalesExamples) {
    EXPECT_EQ(DateToSeconds(1, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(DateToSeconds(1, 3, 1, 0, 0, 0), 59 * 86400);
    // 2004-03-01 lies after 29 February 2004: three years of 365 days plus 31 + 29 days.
    EXPECT_EQ(DateToSeconds(4, 3, 1, 0, 0, 0), (3 * 365 + 31 + 29) * 86400);
    EXPECT_EQ(DateToSeconds(26, 12, 18, 6, 13, 20), 819267200);
}

TEST(SecondsToDate, InvertsDateToSecondsForEveryDayFrom2001To2099) {
    const int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Past January 2069 the count wraps in 32 bits; compare the 32-bit patterns.
    int64_t expected = 0;
    for (int yy = 1; yy <= 99; ++yy) {
        for (int month = 1; month <= 12; ++month) {
            const int length = month == 2 && yy % 4 == 0 ? 29 : monthLengths[month - 1];
            for (int day = 1; day <= length; ++day) {
                const int hour = (day * 7) % 24, minute = (day * 13) % 60, second = (day * 17) % 60;
                const InstrumentTime s = DateToSeconds(yy, month, day, hour, minute, second);
                ASSERT_EQ(uint32_t(s), uint32_t(expected + hour * 3600 + minute * 60 + second))
                    << yy << "-" << month << "-" << day;
                int y, mo, d, h, mi, se;
                SecondsToDate(s, &y, &mo, &d, &h, &mi, &se);
                ASSERT_EQ(y, 2000 + yy);
                ASSERT_EQ(mo, month);
                ASSERT_EQ(d, day);
                ASSERT_EQ(h, hour);
                ASSERT_EQ(mi, minute);
                ASSERT_EQ(se, second);
                expected += 86400;
            }
        }
    }
}

TEST(SecondsToDate, HandlesTheLastSecondOfAYear) {
    int y, mo, d, h, mi, se;
    SecondsToDate(DateToSeconds(4, 12, 31, 23, 59, 59), &y, &mo, &d, &h, &mi, &se);
    EXPECT_EQ(y, 2004);
    EXPECT_EQ(mo, 12);
    EXPECT_EQ(d, 31);
    EXPECT_EQ(se, 59);
}

TEST(RealTimeClock, ReadsWhatTheClockChipHolds) {
    test::SimInstrument qrv;
    uint8_t year, month, day, hour, minute, second;
    ASSERT_EQ(ReadRtc(&year, &month, &day, &hour, &minute, &second), 1);
    // 2026-12-18 06:13:20 in BCD.
    EXPECT_EQ(year, 0x26);
    EXPECT_EQ(month, 0x12);
    EXPECT_EQ(day, 0x18);
    EXPECT_EQ(hour, 0x06);
    EXPECT_EQ(minute, 0x13);
    EXPECT_EQ(second, 0x20);
    EXPECT_EQ(NowSeconds(), test::DEFAULT_START_TIME);
}

TEST(RealTimeClock, SetRtcSetsTheChipAndTheClockRunsOnFromThere) {
    test::SimInstrument qrv;
    SetRtc(8, 2, 29, 23, 59, 58);
    EXPECT_FALSE(qrv.world().rtc.halted());
    EXPECT_EQ(NowSeconds(), DateToSeconds(8, 2, 29, 23, 59, 58));
    qrv.world().clock.advance(2 * sim::NS_PER_S);
    EXPECT_EQ(NowSeconds(), DateToSeconds(8, 3, 1, 0, 0, 0));
}

// A reading that straddles the clock's update must not combine fields of two seconds.
TEST(RealTimeClock, ReadDateTimeAcrossASecondRollOverIsConsistent) {
    test::SimInstrument qrv;
    auto& clock = qrv.world().clock;
    // Start the reading every 20 us from 2.4 ms before the update (every field changes at
    // once: 23:59:59 on New Year's Eve) to 0.2 ms after it.
    for (uint64_t offset = sim::NS_PER_S - 2400 * sim::NS_PER_US;
         offset < sim::NS_PER_S + 200 * sim::NS_PER_US; offset += 20 * sim::NS_PER_US) {
        SetRtc(26, 12, 31, 23, 59, 59); // the clock's second begins now
        clock.advance(offset);
        const int64_t before = qrv.world().instrumentTime();
        int yy, month, day, hour, minute, second;
        ReadDateTime(&yy, &month, &day, &hour, &minute, &second);
        const int64_t after = qrv.world().instrumentTime();
        const int64_t read = DateToSeconds(yy, month, day, hour, minute, second);
        EXPECT_GE(read, before) << "offset " << offset;
        EXPECT_LE(read, after) << "offset " << offset;
    }
}

TEST(RealTimeClock, AClockThatNeverFinishesItsUpdateKeepsThePreviousReading) {
    for (int pcVersion : {0, 1}) {
        test::SimInstrument qrv;
        HwConfig.PcVersion = pcVersion;
        uint8_t b[6];
        ASSERT_EQ(ReadRtc(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]), 1);
        qrv.world().bus.detach(0x70, 0x71); // a floating bus reads 0xFF: update always in progress
        const uint64_t accesses = qrv.world().bus.accessCount();
        uint8_t c[6];
        EXPECT_EQ(ReadRtc(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5]), 0);
        EXPECT_EQ(std::vector<uint8_t>(b, b + 6), std::vector<uint8_t>(c, c + 6));
        // Each try selects register 10 and reads it.
        EXPECT_EQ(qrv.world().bus.accessCount() - accesses, pcVersion == 0 ? 100000u : 200000u);
    }
}

} // namespace
