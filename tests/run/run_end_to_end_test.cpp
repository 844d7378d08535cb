// Whole runs of the demo instrument, uploaded, started and polled by a host through the link.
#include "measure/measurement_files.h"
#include "tests/run/run_bench.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace runtest;

constexpr double SCENE = 150.0;

TEST(RunEndToEnd, TwoConstantAngleDefinitionsAreMeasuredPolledAndTheBatchDeleted) {
    RunBench bench;
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(12), ConstantAngleDefinition(12)}));
    bench.pollEverySecond(true);
    bool running = false;
    const int status = bench.run(
        [&](const Received& r) {
            if (r.poll.operatingMode == 1) running = true;
            return running && r.poll.operatingMode == 0;
        },
        200 * S);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(bench.decodeErrors.empty()) << bench.decodeErrors.front();
    int brightness = 0, definitions = 0;
    for (const Received& r : bench.polls) {
        if (r.poll.definition) ++definitions;
        if (!r.poll.brightness) continue;
        ++brightness;
        ASSERT_EQ(r.poll.brightness->temperatures.size(), size_t(bench.context.dataChannels));
        for (double t : r.poll.brightness->temperatures)
            EXPECT_NEAR(t, SCENE, 1.5);
        EXPECT_TRUE(r.poll.housekeeping);
        EXPECT_TRUE(r.poll.meteoBlock);
    }
    EXPECT_EQ(definitions, 2);
    // A host polling once a second holds each cycle until its poll: a block every second or two.
    EXPECT_GE(brightness, 10);
    EXPECT_FALSE(bench.qrv.exists("QRV/MDF1"));
    EXPECT_FALSE(bench.qrv.exists("QRV/MEAS.PAR"));
}

} // namespace
