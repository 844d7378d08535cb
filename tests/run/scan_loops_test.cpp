// The scan and tracking loops through whole runs: the positions a general scan visits, noise-on
// scans, continuous scans and azimuth sweeps with their summaries, boundary-layer scans with
// their records, and definitions a scan cannot run as asked.
#include "core/state.h"
#include "measure/boundary_layer.h"
#include "measure/measurement_definition.h"
#include "measure/scan_loops.h"
#include "tests/support/run_bench.h"
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace runtest;

constexpr uint32_t NOISE_ON_CYCLE = 1u << 30;

qrvhost::MdfDescription Definition(const std::string& extra) {
    const std::string json = R"({"Products": [0, 3, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 3],
        "IntegrationTimes": {"IWV": 1, "HKD": 1, "BRT": 1},
        "DataFileName": "SCAN", "StoreData": 1, )" +
                             extra + "}";
    return qrvhost::ParseMdfDescription(nlohmann::json::parse(json));
}

// One scan in one frame, repeated `repetitions` times.
qrvhost::MdfDescription GeneralScan(float e0, float e1, float de, float a0, float a1, float da,
                                    int samples, int repetitions = 1) {
    char json[512];
    std::snprintf(json, sizeof json,
                  R"("ScanMode": 1, "ScanStartElevation": [%g], "ScanStopElevation": [%g],
                  "ScanElevationStep": [%g], "ScanStartAzimuth": [%g], "ScanStopAzimuth": [%g],
                  "ScanAzimuthStep": [%g], "ScanSamples": [%d], "FrameStartScan": [0],
                  "FrameStopScan": [0], "FrameRepetitions": [%d])",
                  e0, e1, de, a0, a1, da, samples, repetitions);
    return Definition(json);
}

// Runs the batch until the instrument is back in standby; every poll is kept. (The instrument's
// own mode decides: a poll during a move is short and carries no mode.)
void RunToTheEnd(RunBench& bench, const qrvhost::MdfDescription& d, uint64_t limit = 400 * S) {
    bench.uploadAndStart(MakeBatch({d}));
    bench.pollEverySecond(true);
    bool running = false;
    EXPECT_EQ(bench.run(
                  [&](const Received&) {
                      if (State.OperatingMode == MODE_RUNNING) running = true;
                      return running && State.OperatingMode == MODE_STANDBY;
                  },
                  limit),
              0);
    EXPECT_TRUE(running) << "the definition never ran";
    EXPECT_TRUE(bench.decodeErrors.empty()) << bench.decodeErrors.front();
}

// The elevation of every brightness block, to the nearest degree: the mirror's steps put it
// a few tenths beside the target. A packed angle beyond the zenith reads as 180 - E with the
// azimuth turned by 180 degrees.
std::vector<double> Elevations(const RunBench& bench) {
    std::vector<double> e;
    for (const Received& r : bench.polls) {
        if (!r.poll.brightness) continue;
        double elevation = r.poll.brightness->elevation;
        if (r.poll.brightness->azimuth >= 90.0 && r.poll.brightness->azimuth < 270.0)
            elevation = 180.0 - elevation;
        e.push_back(std::round(elevation));
    }
    return e;
}

// Collapses runs of equal values: the positions in the order they were visited.
std::vector<double> Positions(const std::vector<double>& samples, std::vector<int>* counts) {
    std::vector<double> p;
    for (double e : samples) {
        if (p.empty() || p.back() != e) {
            p.push_back(e);
            counts->push_back(0);
        }
        counts->back() += 1;
    }
    return p;
}

TEST(GeneralScan, StepWiseScansVisitEveryStepAndNotTheClampedStop) {
    const struct {
        float stop;
        std::vector<double> visited;
    } cases[] = {{95.0f, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
                 {90.0f, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
                 {35.0f, {0, 10, 20, 30}}};
    for (const auto& c : cases) {
        RunBench bench;
        RunToTheEnd(bench, GeneralScan(0.0f, c.stop, 10.0f, 0.0f, 0.0f, 0.0f, 1));
        std::vector<int> counts;
        EXPECT_EQ(Positions(Elevations(bench), &counts), c.visited) << "stop " << c.stop;
    }
}

TEST(GeneralScan, AStartAbove1000IsANoiseOnScanAtThatElevationLess2000) {
    RunBench bench;
    int noiseOn = 0, cycles = 0;
    bench.onPoll = [&](const Received& r) {
        if (!r.poll.brightness || !r.poll.housekeeping || !r.poll.housekeeping->statusWord) return;
        ++cycles;
        if (*r.poll.housekeeping->statusWord & NOISE_ON_CYCLE) ++noiseOn;
    };
    RunToTheEnd(bench, GeneralScan(1030.0f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4));
    std::vector<int> counts;
    EXPECT_EQ(Positions(Elevations(bench), &counts), std::vector<double>{30.0});
    EXPECT_EQ(counts, std::vector<int>{4});
    EXPECT_EQ(noiseOn, cycles);
    EXPECT_GT(cycles, 0);
}

// Sweeps 80 -> 100 and back while the azimuth steps 0 -> 10: the zenith is measured once unless
// the count carries the zenith-every-pass mark, which the stored count then loses.
TEST(GeneralScan, ContinuousScansSweepBackAndForthAndReportTheirSummary) {
    const struct {
        int samples;
        std::vector<double> visited;
        int positions;
    } cases[] = {{-3, {80, 90, 100, 80}, 5}, {-1000003, {80, 90, 100, 90, 80}, 6}};
    for (const auto& c : cases) {
        RunBench bench;
        RunToTheEnd(bench, GeneralScan(80.0f, 100.0f, 10.0f, 0.0f, 10.0f, 10.0f, c.samples));
        std::vector<int> counts;
        EXPECT_EQ(Positions(Elevations(bench), &counts), c.visited) << c.samples;
        // 100 is measured at the end of one sweep and the start of the next: six cycles there.
        for (size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], c.visited[i] == 100 ? 6 : 3) << c.samples << " at " << i;
        EXPECT_EQ(Mdf.ScanSamples[0], -3) << "the stored count loses the zenith mark";
        int summaries = 0;
        for (const Received& r : bench.polls) {
            if (!r.poll.continuousScan) continue;
            ++summaries;
            ASSERT_EQ(r.poll.continuousScan->angles.size(), 6u);
            EXPECT_EQ(r.poll.continuousScan->angles[0], 80.0);
            EXPECT_EQ(r.poll.continuousScan->angles[1], 100.0);
            ASSERT_TRUE(r.poll.continuousScan->positions);
            EXPECT_EQ(*r.poll.continuousScan->positions, c.positions);
        }
        EXPECT_EQ(summaries, 1) << c.samples;
    }
}

TEST(GeneralScan, AnAzimuthSweepReportsItsSummary) {
    RunBench bench;
    RunToTheEnd(bench, GeneralScan(30.0f, 30.0f, 0.0f, 10.0f, 40.0f, 10.0f, 1));
    int summaries = 0;
    for (const Received& r : bench.polls) {
        if (!r.poll.azimuthSweep) continue;
        ++summaries;
        ASSERT_EQ(r.poll.azimuthSweep->angles.size(), 4u);
        EXPECT_EQ(r.poll.azimuthSweep->angles[0], 30.0);
        EXPECT_EQ(r.poll.azimuthSweep->angles[1], 10.0);
        EXPECT_EQ(r.poll.azimuthSweep->angles[2], 40.0);
        ASSERT_TRUE(r.poll.azimuthSweep->positions);
        EXPECT_EQ(*r.poll.azimuthSweep->positions, 4);
    }
    EXPECT_EQ(summaries, 1);
}

// Definitions a scan cannot run as written end cleanly, without a hang or a write past a table.
TEST(GeneralScan, OddDefinitionsEndCleanly) {
    const std::string cases[] = {
        // zero steps: the start position once
        R"("ScanMode": 1, "ScanStartElevation": [45], "ScanStopElevation": [60],
           "ScanElevationStep": [0], "ScanStartAzimuth": [0], "ScanStopAzimuth": [0],
           "ScanAzimuthStep": [0], "ScanSamples": [2], "FrameStartScan": [0],
           "FrameStopScan": [0], "FrameRepetitions": [1])",
        // a step larger than the range, start equal to stop
        R"("ScanMode": 1, "ScanStartElevation": [20, 50], "ScanStopElevation": [30, 50],
           "ScanElevationStep": [500, 5], "ScanStartAzimuth": [0, 0], "ScanStopAzimuth": [0, 0],
           "ScanAzimuthStep": [0, 0], "ScanSamples": [1, 1], "FrameStartScan": [0],
           "FrameStopScan": [1], "FrameRepetitions": [1])",
        // frames naming scans that do not exist, and no repetitions
        R"("ScanMode": 1, "ScanStartElevation": [20], "ScanStopElevation": [30],
           "ScanElevationStep": [10], "ScanStartAzimuth": [0], "ScanStopAzimuth": [0],
           "ScanAzimuthStep": [0], "ScanSamples": [1], "FrameStartScan": [0, 150, 0],
           "FrameStopScan": [5, 199, 0], "FrameRepetitions": [1, 3, 0])",
        // no samples, a negative count's short integrations
        R"("ScanMode": 1, "ScanStartElevation": [20, 40], "ScanStopElevation": [30, 40],
           "ScanElevationStep": [10, 0], "ScanStartAzimuth": [0, 0], "ScanStopAzimuth": [0, 0],
           "ScanAzimuthStep": [0, 0], "ScanSamples": [0, -1], "FrameStartScan": [0],
           "FrameStopScan": [1], "FrameRepetitions": [1])",
    };
    const std::vector<double> expected[] = {{45}, {20, 50}, {20, 30}, {40}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        RunBench bench;
        RunToTheEnd(bench, Definition(cases[i]));
        std::vector<int> counts;
        EXPECT_EQ(Positions(Elevations(bench), &counts), expected[i]) << "case " << i;
    }
}

TEST(AstroTracking, OffSourcePositionsBesideTheObject) {
    const struct {
        float el, az, offEl, offAz;
    } cases[] = {{88.0f, 100.0f, 83.0f, 100.0f},
                 {80.0f, 100.0f, 85.0f, 100.0f},
                 {40.0f, 100.0f, 40.0f, 100.0f + 5.0f / std::cos(40.0f * 0.0174533f)},
                 {40.0f, 357.0f, 40.0f, 352.0f}};
    for (const auto& c : cases) {
        float el = 0, az = 0;
        OffSourcePosition(c.el, c.az, 5.0f, &el, &az);
        EXPECT_FLOAT_EQ(el, c.offEl) << c.el << " " << c.az;
        EXPECT_FLOAT_EQ(az, c.offAz) << c.el << " " << c.az;
    }
}

TEST(BoundaryLayer, SamplesPerAngleAreEven) {
    EXPECT_EQ(BoundaryLayerSamples(100, 6), 16);
    EXPECT_EQ(BoundaryLayerSamples(100, 7), 14);
    EXPECT_EQ(BoundaryLayerSamples(100, 0), 0);
    EXPECT_EQ(BoundaryLayerSamples(9, 3), 4);
}

qrvhost::MdfDescription BoundaryLayerDefinition(int selector, int tpbl, int duration) {
    char json[640];
    std::snprintf(json, sizeof json,
                  R"({"Products": [0, 0, 0, 46, 0, 0, 0, 0, 0, 0, 0, %d, 3],
        "IntegrationTimes": {"HKD": 1, "BRT": 1, "BLB": 12},
        "DataFileName": "BLSCAN", "StoreData": 1, "ScanMode": 0, "ConstantAngle": 90.0,
        "Duration": %d, "TpblPeriode": %d, "BlScanAngles": [5.4, 10.2, 19.2]})",
                  selector, duration, tpbl);
    return qrvhost::ParseMdfDescription(nlohmann::json::parse(json));
}

// Variant 3 (selector 6) keeps the two sides apart: two records two seconds apart, the second
// flagged 0x60; with TpblPeriode the next scan waits for its period.
TEST(BoundaryLayer, BothSidesWriteTwoRecordsAndScansKeepTheirPeriod) {
    RunBench bench("{}"); // the real sky: the scan's relative calibration needs a true target
    RunToTheEnd(bench, BoundaryLayerDefinition(6, 60, 150));
    std::vector<qrvhost::BoundaryLayerBlock> blocks;
    for (const Received& r : bench.polls)
        if (r.poll.boundaryLayer) blocks.push_back(*r.poll.boundaryLayer);
    ASSERT_GE(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].flags & ~1, 0);
    EXPECT_EQ(blocks[1].flags & ~1, 0x60);
    EXPECT_EQ(blocks[1].time, blocks[0].time + 2);
    EXPECT_GE(blocks[2].time, blocks[0].time + 60);
    EXPECT_EQ(blocks[3].flags & ~1, 0x60);
    // Each channel block holds the three angles and the air temperature. The sky is warmer
    // toward the horizon: no channel is colder at the lowest angle than at the highest, and
    // the transparent ones are much warmer.
    int warmer = 0;
    for (const auto& channel : blocks[0].channels) {
        ASSERT_EQ(channel.size(), 4u);
        EXPECT_GE(channel[0], channel[2] - 1.0);
        if (channel[0] > channel[2] + 10.0) ++warmer;
        EXPECT_NEAR(channel[3], 288.15, 1.0);
    }
    EXPECT_GE(warmer, 3);
}

TEST(BoundaryLayer, ADefinitionWithoutAnglesMeasuresItsConstantAngleOnly) {
    RunBench bench;
    qrvhost::MdfDescription d = BoundaryLayerDefinition(3, 0, 30);
    d.BlScanAngles.clear();
    RunToTheEnd(bench, d);
    int brightness = 0, boundary = 0;
    for (const Received& r : bench.polls) {
        brightness += r.poll.brightness ? 1 : 0;
        boundary += r.poll.boundaryLayer ? 1 : 0;
    }
    EXPECT_GT(brightness, 10);
    EXPECT_EQ(boundary, 0);
}

} // namespace

namespace {

// Satellite tracking with the list from the simulated GPS receiver: each tracking period the
// antenna visits the selected satellites, and the host sees each one in its data poll.
TEST(SatelliteTracking, ThePeriodsListFromTheReceiverIsVisitedSatelliteBySatellite) {
    RunBench bench(R"({"peripherals": {"gps": 1}})");
    RunToTheEnd(bench, Definition(R"("ScanMode": 2, "Duration": 100, "SatTrackPeriod": 60,
        "SatStartAtOnce": 1, "SatAllVisible": 1, "SatMinElevation": 15.0,
        "SatAzimuthMin": 0.0, "SatAzimuthMax": 360.0)"));
    std::map<int, int> seen;
    for (const Received& r : bench.polls)
        if (r.poll.satellite && r.poll.satellite->satellite != 0) { // 0: before the first track
            EXPECT_EQ(r.poll.satellite->source, 'G');
            EXPECT_GE(r.poll.satellite->elevation, 15.0);
            seen[r.poll.satellite->satellite] += 1;
        }
    EXPECT_GE(seen.size(), 3u) << "several satellites of the receiver's list";
}

} // namespace
