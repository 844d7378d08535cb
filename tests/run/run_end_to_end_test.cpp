// Whole runs of the demo instrument, uploaded, started and polled by a host through the link.
#include "measure/measurement_files.h"
#include "sim/atmosphere.h"
#include "tests/support/run_bench.h"
#include <algorithm>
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
    const int status =
        bench.run([&](const Received& r) { return RunHasEnded(r, &running); }, 200 * S);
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

// A second run after the first has ended reports its definition anew.
TEST(RunEndToEnd, TheNextRunsDefinitionIsReportedAgain) {
    RunBench bench;
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(5)}));
    bench.pollEverySecond(true);
    int runs = 0, summaries = 0;
    bool running = false;
    bench.onPoll = [&](const Received& r) {
        if (r.poll.definition) ++summaries;
        if (RunHasEnded(r, &running)) {
            running = false;
            if (++runs == 1) bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(5)}));
        }
    };
    bench.run([&](const Received&) { return runs == 2; }, 200 * S);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(summaries, 2);
}

// Each channel of every block sees the simulated sky at the mirror's elevation, in the data
// channel order (ascending frequency).
TEST(RunEndToEnd, BrightnessBlocksCarryTheSkyOfEachChannelInAscendingFrequency) {
    RunBench bench("{}");
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(60)}));
    bench.pollEverySecond(true);
    bool running = false;
    EXPECT_EQ(bench.run([&](const Received& r) { return RunHasEnded(r, &running); }, 200 * S), 0);
    const sim::Scenario& scenario = bench.qrv.world().scenario;
    sim::Atmosphere sky;
    sky.waterVapourKgM2 = scenario.number("scene.water_vapour_kg_m2");
    sky.liquidWaterKgM2 = scenario.number("scene.liquid_water_kg_m2");
    sky.meanRadiatingTemperature = scenario.number("scene.mean_radiating_temperature");
    const std::vector<double>& f = bench.context.dataChannelFrequencies;
    ASSERT_GE(f.size(), 2u);
    ASSERT_TRUE(std::is_sorted(f.begin(), f.end()));
    std::vector<std::vector<double>> byChannel(f.size());
    int blocks = 0;
    for (const Received& r : bench.polls) {
        // The noise-diode gain average of the receivers that switch settles over the first
        // cycles of a run; their first blocks differ by up to 2 K.
        if (!r.poll.brightness || ++blocks <= 3) continue;
        EXPECT_NEAR(r.poll.brightness->elevation, 90.0, 0.05);
        for (size_t i = 0; i < f.size(); ++i)
            byChannel[i].push_back(r.poll.brightness->temperatures.at(i));
    }
    ASSERT_GE(byChannel[0].size(), 8u);
    for (size_t i = 0; i < f.size(); ++i) {
        const double expected = sim::SkyBrightness(sky, f[i], 90.0);
        double mean = 0, square = 0;
        for (double t : byChannel[i])
            mean += t;
        mean /= double(byChannel[i].size());
        for (double t : byChannel[i])
            square += (t - mean) * (t - mean);
        const double sd = std::sqrt(square / double(byChannel[i].size() - 1));
        EXPECT_NEAR(mean, expected, 1.0) << f[i] << " GHz";
        // Three standard deviations of the radiometric noise, and the calibration's residual.
        for (double t : byChannel[i])
            EXPECT_NEAR(t, expected, 3 * sd + 0.5) << f[i] << " GHz";
    }
}

} // namespace
