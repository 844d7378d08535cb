// The simulated instrument's speed figures in one run, each as a ratio against its goal:
//   - simulated seconds per wall second of a constant-angle run of the demo instrument (type 3,
//     noise switching on both receivers; brightness temperatures, meteorology, housekeeping,
//     infrared and detector voltages recorded; polled by a host once a second), goal 200;
//   - the same for a general elevation scan (20..80 degrees in 10 degree steps, 2 samples);
//   - port accesses per simulated and per wall second during the constant-angle run;
//   - the peak resident memory of this process (the program, the simulated world and the
//     scripted host together; the program alone uses less).
// The link's throughput against the protocol's maximum is measured by bench_host_link.
//
// bench_speed [SECONDS]   (simulated length of the constant-angle run; default 600)
#include "tests/support/run_bench.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr double SPEED_GOAL = 200.0;

struct Figure {
    double simulated = 0; // s
    double wall = 0;      // s
    double accesses = 0;
    bool ended = false;
};

// Runs the definition from the moment a poll first shows it running until one shows standby.
Figure Run(const qrvhost::MdfDescription& definition, int limitSeconds) {
    runtest::RunBench bench;
    bench.uploadAndStart(runtest::MakeBatch({definition}));
    bench.pollEverySecond(true);
    Figure f;
    uint64_t start = 0, end = 0, accessesAtStart = 0;
    std::chrono::steady_clock::time_point wallStart;
    bench.onPoll = [&](const runtest::Received& r) {
        if (!r.poll.complete) return;
        if (start == 0 && r.poll.operatingMode != 0) {
            start = r.ns;
            accessesAtStart = bench.qrv.world().bus.accessCount();
            wallStart = std::chrono::steady_clock::now();
        } else if (start != 0 && end == 0 && r.poll.operatingMode == 0) {
            end = r.ns;
            f.wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            f.accesses = double(bench.qrv.world().bus.accessCount() - accessesAtStart);
        }
    };
    bool running = false;
    bench.run([&](const runtest::Received& r) { return runtest::RunHasEnded(r, &running); },
              uint64_t(limitSeconds) * runtest::S);
    f.ended = end != 0;
    f.simulated = double(end - start) / 1e9;
    return f;
}

void Print(const char* what, const Figure& f) {
    if (!f.ended) {
        std::printf("%-28s did not end\n", what);
        return;
    }
    const double speed = f.simulated / f.wall;
    std::printf("%-28s %7.1f simulated s in %6.2f wall s: %6.1f x real time = %.2f of the "
                "goal (%.0f)\n",
                what, f.simulated, f.wall, speed, speed / SPEED_GOAL, SPEED_GOAL);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const Figure constant =
        Run(runtest::ConstantAngleDefinition(seconds, "\"AutonomousOperation\": 1, "
                                                      "\"DetectorVoltageRecording\": 1"),
            seconds + 120);
    Print("constant-angle run", constant);
    if (constant.ended)
        std::printf("%-28s %.3g per simulated s, %.3g per wall s (%.1f ns wall each)\n",
                    "  port accesses", constant.accesses / constant.simulated,
                    constant.accesses / constant.wall, 1e9 * constant.wall / constant.accesses);
    const Figure scan =
        Run(runtest::ConstantAngleDefinition(0, R"("ScanMode": 1, "ScanStartElevation": [20],
                                "ScanStopElevation": [80], "ScanElevationStep": [10],
                                "ScanStartAzimuth": [0], "ScanStopAzimuth": [0],
                                "ScanAzimuthStep": [0], "ScanSamples": [2],
                                "FrameStartScan": [0], "FrameStopScan": [0],
                                "FrameRepetitions": [20])"),
            1200);
    Print("general scan", scan);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-28s %.1f MB\n", "peak resident memory", double(usage.ru_maxrss) / 1024.0);
    return constant.ended && scan.ended ? 0 : 1;
}
