// Runs paced to wall time. These tests run alone (not beside other tests), as a busy machine
// wakes a sleeping process late.
#include "core/main_loop.h"
#include "tests/support/sim_instrument.h"
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr uint64_t S = sim::NS_PER_S;

TEST(Pacing, APacedRunKeepsVirtualAndWallTimeWithinFiveMilliseconds) {
    test::SimInstrument qrv;
    qrv.writeMinimalInstallation(3);
    auto& clock = qrv.world().clock;
    clock.setSpeed(sim::Speed::Realtime);
    std::vector<int64_t> lags;
    lags.reserve(10000);
    clock.addServiceHook([&] {
        // Measure the standby main loop, from one second after start-up on.
        if (!qrv.startUpEnd() || clock.now() < qrv.startUpEnd() + S) return;
        lags.push_back(std::abs(clock.lastLagNs()));
    });
    qrv.keyAfterStartUp(4 * S, 'q');
    ASSERT_EQ(qrv.runMain(), EXIT_BY_KEY);
#ifdef QRV_SANITIZED
    GTEST_SKIP() << "a sanitized build is too slow to keep pace with wall time";
#endif
    ASSERT_GT(lags.size(), 2000u);
    std::sort(lags.begin(), lags.end());
    // A busy machine may not wake the process on time now and then; the pacing itself must keep
    // the two clocks within 5 ms at almost every step.
    const int64_t p99 = lags[lags.size() * 99 / 100];
    EXPECT_LT(p99, int64_t(5 * sim::NS_PER_MS)) << "worst " << lags.back() / 1e6 << " ms";
    std::printf("pacing lag: median %.3f ms, 99%% %.3f ms, worst %.3f ms over %zu steps\n",
                lags[lags.size() / 2] / 1e6, p99 / 1e6, lags.back() / 1e6, lags.size());
}

} // namespace
