// The control side of the watchdog: arming, disarming and servicing through the configuration
// registers, the console lines, and the reset through the keyboard controller.
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/watchdog.h"
#include "platform/platform_setup.h"
#include "tests/watchdog/watchdog_test_support.h"

namespace {

using wdtest::RegisterWrites;
using wdtest::WatchdogTest;

std::string Row15(const test::SimInstrument& sim) {
    return sim.row(15);
}

TEST_F(WatchdogTest, WatchdogOnWritesTheArmingSequenceAndShowsOn) {
    WatchdogOn();
    // The whole list is compared, so the order counts as well as the values: register 0x37 has to
    // be written last, and no other chipset write may occur.
    const RegisterWrites expected = {
        {0x38, 0xD0}, {0x39, 0x00}, {0x3A, 0x00}, {0x3B, 0x40}, {0x37, 0x40}};
    EXPECT_EQ(expected, writes);
    EXPECT_TRUE(sim.world().watchdog().armed());
    EXPECT_EQ("Watchdog: ON  ", Row15(sim).substr(0, 14));
    EXPECT_EQ(COLOR_WHITE, sim.colourAt(1, 15));
    // colourAt counts columns from 1, the row text from 0. "Watchdog: " takes 10 characters, so
    // the state starts at index 10, which is column 11.
    EXPECT_EQ(COLOR_LIGHT_BLUE, sim.colourAt(11, 15));
}

TEST_F(WatchdogTest, HundredthServiceRestartsTheCountAndShowsOne) {
    WatchdogOn();
    writes.clear();
    // Taken after arming, which writes the row itself, so that the comparison below covers only
    // the 99 services.
    const unsigned rowWrites = platform::RowWriteCount(15);
    for (int i = 0; i < 99; ++i)
        WatchdogService();
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(rowWrites, platform::RowWriteCount(15));
    WatchdogService();
    EXPECT_EQ((RegisterWrites{{0x3C, 0x40}}), writes);
    EXPECT_EQ(1u, sim.world().watchdog().restarts());
    EXPECT_EQ("WD Cleared: 1     ", Row15(sim).substr(15, 18));
    EXPECT_EQ(COLOR_WHITE, sim.colourAt(16, 15));
    // The text starts at index 15 and its label takes 12 characters, so the number stands at index
    // 27, column 28.
    EXPECT_EQ(COLOR_LIGHT_BLUE, sim.colourAt(28, 15));

    for (int i = 0; i < 100; ++i)
        WatchdogService();
    // The list was not cleared in between, so it holds one restart from each hundred services.
    EXPECT_EQ(2u, writes.size());
    EXPECT_EQ("WD Cleared: 2     ", Row15(sim).substr(15, 18));
}

TEST_F(WatchdogTest, CountStartsAgainAfterAMillion) {
    // A count above 1000000 starts again at 1, while exactly 1000000 still goes on to 1000001.
    Watchdog.WatchdogCount = 1000001;
    WatchdogService();
    EXPECT_EQ(1, Watchdog.WatchdogCount);
    Watchdog.WatchdogCount = 1000000;
    WatchdogService();
    EXPECT_EQ(1000001, Watchdog.WatchdogCount);
}

TEST_F(WatchdogTest, WatchdogOffDisarmsAndErasesTheServiceCounter) {
    WatchdogOn();
    // A hundred services put the counter on the row, so that there is something to erase.
    for (int i = 0; i < 100; ++i)
        WatchdogService();
    writes.clear();
    WatchdogOff();
    EXPECT_EQ((RegisterWrites{{0x37, 0x00}}), writes);
    EXPECT_FALSE(sim.world().watchdog().armed());
    // 13 characters of text and 27 spaces make 40, which covers the counter text at indexes 15 to
    // 32.
    EXPECT_EQ("Watchdog: OFF" + std::string(27, ' '), Row15(sim).substr(0, 40));
}

// The other computer version has no watchdog: no port access, no console line; only the
// count goes on.
TEST_F(WatchdogTest, PcVersion0DoesNothing) {
    // Replaces the version 1 that the fixture has set.
    HwConfig.PcVersion = 0;
    const uint64_t accesses = sim.world().bus.accessCount();
    WatchdogOn();
    // 250 calls pass the hundredth service twice, where version 1 would write to the register and
    // the console.
    for (int i = 0; i < 250; ++i)
        WatchdogService();
    WatchdogOff();
    EXPECT_EQ(accesses, sim.world().bus.accessCount());
    EXPECT_EQ(0u, platform::RowWriteCount(15));
    EXPECT_EQ(250, Watchdog.WatchdogCount);
    EXPECT_EQ(0u, sim.world().superIo().writes());
}

// The same function reaches a different chip by version: the chipset for 1, the super I/O for 0.
// The last check shows that the second write did not reach the chipset as well.
TEST_F(WatchdogTest, ConfigRegistersOfEachComputerVersion) {
    WriteConfigRegister(0x12, 0x34);
    EXPECT_EQ(0x34, sim.world().chipset().registerValue(0x12));
    HwConfig.PcVersion = 0;
    WriteConfigRegister(0x55, 0x66);
    EXPECT_EQ(0x66, sim.world().superIo().registerValue(0x55));
    EXPECT_NE(0x66, sim.world().chipset().registerValue(0x55));
}

TEST_F(WatchdogTest, SystemResetRestartsTheComputer) {
    // The simulated reset arrives as an exception, so code after SystemReset does not run; the
    // world has counted the reset by then.
    EXPECT_THROW(SystemReset(), platform::SystemReset);
    EXPECT_EQ(1u, sim.world().resetCount());
}

} // namespace
