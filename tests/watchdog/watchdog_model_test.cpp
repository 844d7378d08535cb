// The simulated watchdog: armed and not restarted within its time-out it resets the computer;
// a program that keeps polling the host is never reset.
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/watchdog.h"
#include "platform/platform_setup.h"
#include "tests/watchdog/watchdog_test_support.h"

namespace {

using wdtest::S;
using wdtest::WatchdogTest;

// The arming values select 0x400000 counts of 1/32768 s.
constexpr uint64_t TIMEOUT_NS = 128 * S;

TEST_F(WatchdogTest, ArmedAndNeverServicedItResetsTheComputerAtItsTimeOut) {
    WatchdogOn();
    EXPECT_EQ(TIMEOUT_NS, sim.world().watchdog().timeoutNs());
    const uint64_t armedAt = sim.world().clock.now();
    uint64_t resetAt = 0;
    try {
        for (int i = 0; i < 1000; ++i)
            DelayMs(1000);
    } catch (const platform::SystemReset&) {
        resetAt = sim.world().clock.now();
    }
    ASSERT_NE(0u, resetAt) << "no reset";
    EXPECT_GE(resetAt - armedAt, TIMEOUT_NS);
    EXPECT_LT(resetAt - armedAt, TIMEOUT_NS + 1 * S);
    EXPECT_EQ(1u, sim.world().resetCount());
    EXPECT_FALSE(sim.world().watchdog().armed()) << "the reset disarms it";
}

TEST_F(WatchdogTest, ServicedThroughTheHostPollItNeverExpires) {
    State.RecoveryActive = 1;
    WatchdogOn();
    for (int i = 0; i < 600; ++i)
        DelayServicingHost(1000); // polls the host every 10 ms
    EXPECT_EQ(0u, sim.world().resetCount());
    EXPECT_EQ(0u, sim.world().watchdog().expiries());
    EXPECT_GT(sim.world().watchdog().restarts(), 500u);
}

TEST_F(WatchdogTest, DisarmedItNeverExpires) {
    WatchdogOn();
    WatchdogOff();
    for (int i = 0; i < 300; ++i)
        DelayMs(1000);
    EXPECT_EQ(0u, sim.world().resetCount());
}

// The whole program with recovery active on the computer with the watchdog; a short time-out
// keeps the runs short.
class WatchdogProgramTest : public ::testing::Test {
  protected:
    WatchdogProgramTest() : sim(R"({"watchdog": {"timeout_s": 5}})") {
        wdtest::WriteInstallation(sim, 1);
        sim.writeFile("QRV/RECOVERY.DAT", "ACTIVE\r\n");
    }
    test::SimInstrument sim;
};

TEST_F(WatchdogProgramTest, AProgramThatPollsIsNeverReset) {
    sim.keyAt(20 * S, 'q');
    EXPECT_EQ(EXIT_BY_KEY, sim.runMain());
    EXPECT_EQ(1, State.RecoveryActive);
    EXPECT_EQ(1u, sim.world().watchdog().armings());
    EXPECT_EQ(0u, sim.world().resetCount());
    EXPECT_GT(sim.world().watchdog().restarts(), 0u);
}

// A hook of the test hangs the main loop at 8 s: time goes on, nothing polls the host. The
// watchdog resets the computer, the program starts again and arms it anew.
TEST_F(WatchdogProgramTest, AProgramThatStopsPollingIsResetAndStartsAgain) {
    sim::World& world = sim.world();
    bool hung = false;
    uint64_t hungAt = 0;
    world.clock.addServiceHook([&] {
        // The program stops polling once the watchdog is armed (after the start-up moves).
        if (hung || world.watchdog().armings() == 0 || world.clock.now() < 8 * S) return;
        hung = true;
        hungAt = world.clock.now();
        for (int ms = 0; ms < 60000 && !world.resetRequested(); ++ms)
            world.clock.advance(sim::NS_PER_MS);
    });
    // Long after the restart: start-up probes the absent peripherals for some seconds.
    sim.keyAt(60 * S, 'q');
    EXPECT_EQ(EXIT_BY_KEY, sim.runMain());
    EXPECT_TRUE(hung);
    EXPECT_EQ(1u, world.resetCount());
    EXPECT_EQ(1u, world.watchdog().expiries());
    EXPECT_EQ(2u, world.watchdog().armings()) << "armed again after the restart";
    EXPECT_GE(world.clock.now(), hungAt + 5 * S);
    EXPECT_EQ("Watchdog: ON  ", sim.row(15).substr(0, 14));
}

} // namespace
