// The simulated instrument's speed figures in one run, each as a ratio against its goal:
//   - simulated seconds per wall second of a constant-angle run of the demo instrument (type 3,
//     noise switching on both receivers; brightness temperatures, meteorology, housekeeping,
//     infrared and detector voltages recorded; polled by a host once a second), goal 200;
//   - the same for a general elevation scan (20..80 degrees in 10 degree steps, 2 samples);
//   - port accesses per simulated and per wall second during the constant-angle run;
//   - the peak resident memory of this process (the program, the simulated world and the
//     scripted host together; the program alone uses less);
//   - then, from bench_host_link beside it, the link's download and upload throughput against
//     the protocol's maximum for each cable, where the idle line's time goes, and the peak
//     resident memory of the qrv process that served them.
//
// bench_speed [SECONDS] [--no-link]   (simulated length of the constant-angle run; default 600)
#include "tests/support/run_bench.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// Runs bench_host_link from the directory of this program; its figures go to our output.
int RunLinkBench(const char* self) {
    const std::string program =
        (std::filesystem::path(self).parent_path() / "bench_host_link").string();
    std::fflush(stdout);
    const int status = std::system(("'" + program + "'").c_str());
    return status == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    int seconds = 600;
    bool link = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-link")
            link = false;
        else
            seconds = std::max(10, std::atoi(argv[i]));
    }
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
    const int linkStatus = link ? RunLinkBench(argv[0]) : 0;
    return constant.ended && scan.ended && linkStatus == 0 ? 0 : 1;
}
