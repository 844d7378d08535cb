// The CMOS clock model through its index and data ports, on a stepped virtual clock.
#include "sim/cmos_rtc.h"
#include "sim/world.h"
#include <gtest/gtest.h>

namespace {

// Reaches the clock through ports 0x70 and 0x71 as a program would. It starts at 2026-12-31
// 23:59:58, two seconds before every field from the seconds to the year rolls over.
class CmosRtcTest : public testing::Test {
  protected:
    CmosRtcTest() { world.rtc.setSeconds(sim::JoinSeconds2000(26, 12, 31, 23, 59, 58)); }
    uint8_t Read(uint8_t reg) {
        // The index must go out first, as it selects the register that the following access to the
        // data port reads or writes.
        world.bus.out(0x70, reg);
        return world.bus.in(0x71);
    }
    void Write(uint8_t reg, uint8_t value) {
        world.bus.out(0x70, reg);
        world.bus.out(0x71, value);
    }
    // Moves the virtual clock to `ns` after the clock's current second began.
    void AdvanceTo(uint64_t since, uint64_t ns) { world.clock.advance(since + ns - world.clock.now()); }
    sim::World world;
};

// In BCD each hex digit holds one decimal digit: 58 seconds read as 0x58, where plain binary would
// give 0x3A.
TEST_F(CmosRtcTest, TimeRegistersAreBcd) {
    EXPECT_EQ(Read(0x00), 0x58);
    EXPECT_EQ(Read(0x02), 0x59);
    EXPECT_EQ(Read(0x04), 0x23);
    EXPECT_EQ(Read(0x07), 0x31);
    EXPECT_EQ(Read(0x08), 0x12);
    EXPECT_EQ(Read(0x09), 0x26);
}

TEST_F(CmosRtcTest, UpdateInProgressRisesBeforeEachSecondsUpdate) {
    // Port accesses take virtual time themselves. Measuring each step from this fixed start keeps
    // that time from adding up.
    const uint64_t start = world.clock.now();
    // Bit 0x80 of register 0x0A is the update flag. It must still be clear 2300 us before the
    // second ends and be set 2000 us before, so it has to rise between the two.
    AdvanceTo(start, sim::NS_PER_S - 2300 * sim::NS_PER_US);
    EXPECT_EQ(Read(0x0A) & 0x80, 0);
    EXPECT_EQ(Read(0x00), 0x58);
    AdvanceTo(start, sim::NS_PER_S - 2000 * sim::NS_PER_US);
    EXPECT_EQ(Read(0x0A) & 0x80, 0x80);
    EXPECT_EQ(Read(0x00), 0x58);  // the registers change at the end of the update
    AdvanceTo(start, sim::NS_PER_S + 10 * sim::NS_PER_US);
    EXPECT_EQ(Read(0x0A) & 0x80, 0);
    EXPECT_EQ(Read(0x00), 0x59);
    world.clock.advance(sim::NS_PER_S);
    EXPECT_EQ(Read(0x00), 0x00);  // 2027-01-01 00:00:00
    EXPECT_EQ(Read(0x09), 0x27);
    EXPECT_EQ(Read(0x08), 0x01);
}

TEST_F(CmosRtcTest, HaltAndSetStopsTheClockUntilReleased) {
    // Bit 0x80 of register 0x0B halts the clock and 0x02 selects 24-hour mode. While halted, the
    // fields can be written one by one without a carry between them. They make 2028-02-29
    // 10:15:30.
    Write(0x0B, 0x82);
    const uint8_t fields[][2] = {{0x00, 0x30}, {0x02, 0x15}, {0x04, 0x10}, {0x07, 0x29}, {0x08, 0x02}, {0x09, 0x28}};
    for (auto& f : fields) Write(f[0], f[1]);
    world.clock.advance(3 * sim::NS_PER_S);
    EXPECT_EQ(Read(0x00), 0x30) << "halted clock must not count";
    EXPECT_EQ(Read(0x0A) & 0x80, 0);
    // Clears the halt bit and keeps 24-hour mode. Counting goes on from the written time, so a
    // second and a millisecond later the register shows 31.
    Write(0x0B, 0x02);
    world.clock.advance(sim::NS_PER_S + sim::NS_PER_MS);
    EXPECT_EQ(Read(0x00), 0x31);
    EXPECT_EQ(Read(0x07), 0x29);  // 29 February 2028 exists
    EXPECT_EQ(Read(0x0B), 0x02);
}

TEST_F(CmosRtcTest, BinaryModeAndCmosRamAndBatteryBackedReset) {
    // Adds the binary mode bit 0x04, so the same register now returns 58 itself instead of 0x58.
    Write(0x0B, 0x06);
    EXPECT_EQ(Read(0x00), 58);
    Write(0x20, 0xA5);
    EXPECT_EQ(Read(0x20), 0xA5);
    EXPECT_EQ(Read(0x0D) & 0x80, 0x80);
    const int64_t before = world.rtc.seconds();
    world.resetComputer();
    EXPECT_EQ(world.rtc.seconds(), before);
    EXPECT_EQ(Read(0x20), 0xA5);
}

TEST(CalendarOf2000, SplitAndJoinAgreeOverTheWholeCentury) {
    // The range is 36525 days, with 25 leap days from 2000 to 2096. A step of one week, one hour
    // and seven seconds also shifts the time of day, so the roughly 5200 samples vary in every
    // field but the century.
    for (int64_t s = 0; s < int64_t(100 * 365 + 25) * 86400; s += 86400 * 7 + 3607) {
        int y, mo, d, h, mi, se, wd;
        sim::SplitSeconds2000(s, &y, &mo, &d, &h, &mi, &se, &wd);
        ASSERT_EQ(sim::JoinSeconds2000(y, mo, d, h, mi, se), s);
    }
    int y, mo, d, h, mi, se, wd;
    sim::SplitSeconds2000(sim::JoinSeconds2000(26, 12, 18, 0, 0, 0), &y, &mo, &d, &h, &mi, &se, &wd);
    EXPECT_EQ(wd, 6);  // a Friday, with Sunday = 1
}

}  // namespace
