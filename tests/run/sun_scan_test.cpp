// The sun scan through the host link on the simulated instrument, with the simulated Sun in the
// scene: the points step in azimuth across the Sun at its elevation, the host fetches each one,
// and the voltages peak where the Sun stands.
#include "astro/astronomy.h"
#include "core/state.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/rtc.h"
#include "host/lib/sun_scan_client.h"
#include "sim/azimuth_controller.h"
#include "tests/support/run_bench.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace runtest;

// 2026-06-21 11:30 UTC at the default station, which the instrument learns from its GPS
// receiver: the Sun stands high in the south.
const std::string SUNNY = R"({"start_time": 803734200, "peripherals": {"azimuth": 1, "gps": 1},
    "scene": {"sun": {"temperature": 6000.0}}})";

struct Scan {
    std::vector<qrvhost::SunScanPoint> points;
    std::vector<double> sunAzimuths;
    std::shared_ptr<std::function<void()>> keepAlive;
};

// Starts O2 and fetches points with O3 until `count` have come, then O4.
void RunScan(RunBench& bench, float range, int points, int count, Scan* scan) {
    const std::vector<uint8_t> request = qrvhost::EncodeSunScanRequest(range, points);
    Bytes o2(2 + request.size());
    o2[0] = 'O';
    o2[1] = '2';
    std::copy(request.begin(), request.end(), o2.begin() + 2);
    // Both receivers capture their noise-diode step first: the scan's voltages are normalised
    // by it.
    bench.command({'C', '7', 1}, Reply::None);
    bench.command({'C', '8', 1}, Reply::None);
    bench.command(o2, Reply::None);
    // The fetch queues itself again until the points are in; it lives as long as the bench.
    auto fetch = std::make_shared<std::function<void()>>();
    *fetch = [&bench, scan, count, fetch = std::weak_ptr(fetch)] {
        bench.command({'O', '3'}, Reply::Frame, [&bench, scan, count, fetch](const Bytes& r) {
            const int n1 = bench.context.receiver1Channels, n2 = bench.context.receiver2Channels;
            const qrvhost::SunScanPoint p = qrvhost::DecodeSunScanPoint(r, n1, n2);
            if (p.ready) scan->points.push_back(p);
            if (int(scan->points.size()) < count) {
                if (auto again = fetch.lock()) bench.then(*again);
                return;
            }
            bench.command({'O', '4'}, Reply::Segmented, [&bench, scan](const Bytes& a) {
                scan->sunAzimuths = qrvhost::DecodeSunScanAzimuths(a);
                bench.pressKey('q');
            });
        });
    };
    scan->keepAlive = fetch;
    bench.then(*fetch);
}

TEST(SunScan, FindsTheSimulatedSunAtItsAzimuth) {
    RunBench bench(SUNNY);
    Scan scan;
    RunScan(bench, 10.0f, 21, 21, &scan);
    EXPECT_EQ(bench.run([](const Received&) { return false; }, 600 * S), 0);
    ASSERT_EQ(scan.points.size(), 21u);
    ASSERT_EQ(scan.sunAzimuths.size(), 21u);
    // The first channel (the most transparent one) sees the Sun best.
    size_t best = 0;
    for (size_t i = 0; i < scan.points.size(); ++i) {
        ASSERT_FALSE(scan.points[i].volts.empty());
        if (scan.points[i].volts[0] > scan.points[best].volts[0]) best = i;
        // The points step by half a degree from the Sun's azimuth less half the range.
        if (i > 0) {
            EXPECT_NEAR(scan.points[i].azimuth - scan.points[i - 1].azimuth, 0.5, 0.11);
        }
    }
    // The first point is placed from the Sun's azimuth before the antenna's first move; the Sun
    // moves on meanwhile (a quarter of a degree a minute).
    EXPECT_NEAR(scan.points[0].azimuth, scan.sunAzimuths[0] - 5.0, 0.5);
    // The peak lies within one step of where the Sun was at that point.
    EXPECT_NEAR(scan.points[best].azimuth, scan.sunAzimuths[best], 0.5 + 0.11);
    EXPECT_GT(best, 3u);
    EXPECT_LT(best, 17u);
    // Far from the Sun the voltage falls back: the edges are clearly below the peak.
    EXPECT_LT(scan.points.front().volts[0], scan.points[best].volts[0] * 0.9);
    EXPECT_LT(scan.points.back().volts[0], scan.points[best].volts[0] * 0.9);
}

TEST(SunScan, OnePointMeasuresAtTheSunsAzimuthLessHalfTheRange) {
    RunBench bench(SUNNY);
    Scan scan;
    RunScan(bench, 8.0f, 1, 1, &scan);
    EXPECT_EQ(bench.run([](const Received&) { return false; }, 300 * S), 0);
    ASSERT_EQ(scan.points.size(), 1u);
    ASSERT_EQ(scan.sunAzimuths.size(), 1u);
    EXPECT_NEAR(scan.points[0].azimuth, scan.sunAzimuths[0] - 4.0, 0.5);
}

} // namespace

namespace {

// Astro tracking of the Sun for an hour: every ten seconds the mirror's true elevation
// and the positioner's true azimuth lie within one step of the Sun's computed position.
TEST(SunTracking, TheAntennaFollowsTheSun) {
    RunBench bench(SUNNY);
    bench.uploadAndStart(MakeBatch({qrvhost::ParseMdfDescription(nlohmann::json::parse(
        R"({"Products": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3], "IntegrationTimes": {"BRT": 1},
            "DataFileName": "SUN", "StoreData": 0, "ScanMode": 3, "AstroObject": 0,
            "AstroLowestStart": 5.0, "AstroLowestStop": 5.0, "Duration": 3600})"))}));
    bench.pollEverySecond(true);
    sim::World& world = bench.qrv.world();
    uint64_t nextSample = 0;
    int samples = 0;
    double worstElevation = 0, worstAzimuth = 0;
    world.clock.addServiceHook([&] {
        if (State.OperatingMode != MODE_RUNNING || Positioner.MotionFlags != 0) return;
        if (world.clock.now() < nextSample) return;
        nextSample = world.clock.now() + 10 * S;
        AstroMoment at;
        ReadDateTime(&at.Year, &at.Month, &at.Day, &at.Hour, &at.Minute, &at.Second);
        at.Latitude = Gps.Latitude;
        at.Longitude = Gps.Longitude;
        float elevation = 0, azimuth = 0;
        AstroPositionAt(at, ASTRO_SUN, 0, 0, &elevation, &azimuth);
        const double mirror = world.board().elevationAngle();
        const double turret = world.azimuth().angle(world.clock.now());
        worstElevation = std::max(worstElevation, std::fabs(mirror - elevation));
        worstAzimuth = std::max(worstAzimuth, std::fabs(turret - azimuth));
        ++samples;
    });
    bool running = false;
    EXPECT_EQ(bench.run(
                  [&](const Received&) {
                      if (State.OperatingMode == MODE_RUNNING) running = true;
                      return running && State.OperatingMode == MODE_STANDBY;
                  },
                  3900 * S),
              0);
    std::printf(
        "sun tracking: %d samples, largest offsets %.3f deg in elevation, %.3f in azimuth\n",
        samples, worstElevation, worstAzimuth);
    EXPECT_GT(samples, 300);
    EXPECT_LE(worstElevation, Positioner.ElevationStepDeg + 0.01);
    EXPECT_LE(worstAzimuth, 0.1);
}

} // namespace
