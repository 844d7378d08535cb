// A download stops the once-a-second work; E5 and EB, which end a transfer, let it run again.
#include "core/main_loop.h"
#include "core/state.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

Bytes OpenQrvCfg() {
    return Command('G', '4', {1, 'Q', 'R', 'V', '.', 'C', 'F', 'G', 0});
}

TEST(TransferEnd, TheClockConsoleAndRainFlagGoOnAfterADownloadEndedWithE5OrEB) {
    for (char end : {'B', '5'}) {
        SCOPED_TRACE(std::string("E") + end);
        LinkBench bench(Cable::TwoWire, false, R"({"disk": {"free_kb": 123456}})");
        bench.qrv.writeMinimalInstallation(3);
        auto& world = bench.qrv.world();
        const uint64_t start = bench.now() + 8 * S; // start-up is over by then
        bench.peer.startAt(start);
        bench.peer.sendCommand(Command('A', '3'), 1);
        bench.peer.sendCommand(OpenQrvCfg(), 1);
        bench.peer.sendCommand(Command('T', '2', {100}), 1);
        bench.peer.sendData(Command('G', '5'));
        if (end == '5')
            bench.peer.sendCommand(Command('E', '5'), 1);
        else
            bench.peer.sendData(Command('E', 'B'));
        // Once the transfer has ended: it starts raining, the air warms, and the host asks
        // for the time again ten seconds later.
        bool changed = false;
        world.clock.addServiceHook([&] {
            if (changed || !bench.peer.idle() || bench.now() < start) return;
            changed = true;
            world.scenario.put("sensors.rain", 1);
            world.scenario.put("sensors.air_temperature", 300.15);
            bench.peer.startAt(bench.now() + 10 * S);
            bench.peer.sendCommand(Command('A', '3'), 1);
        });
        bench.qrv.keyAt(start + 30 * S, 'q');
        ASSERT_EQ(bench.qrv.runMain(), EXIT_BY_KEY);

        ASSERT_TRUE(changed);
        const size_t replies = end == '5' ? 5 : 4;
        ASSERT_EQ(bench.peer.frames.size(), replies);
        if (end == '5') {
            EXPECT_EQ(Int32At(bench.peer.frames[3], 0), 123456);
        }
        const int32_t before = Int32At(bench.peer.frames[0], 0);
        const int32_t after = Int32At(bench.peer.frames[replies - 1], 0);
        EXPECT_GE(after - before, 10);
        EXPECT_EQ(State.HousekeepingEnabled, 1);
        EXPECT_EQ(State.RainFlag, 1);
        EXPECT_EQ(bench.qrv.row(24).substr(14, 6), " 27.0 ");
    }
}

} // namespace
