// A constant-angle run of the demo instrument in fast mode (brightness temperatures,
// housekeeping, meteorology and detector voltages recorded, polled by a host over the link at
// 115200 baud once a second): simulated seconds per wall second, and the poll reply time the
// host sees (from its command's first byte to the reply's last byte, simulated time).
#include "tests/support/run_bench.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    runtest::RunBench bench;
    bench.uploadAndStart(runtest::MakeBatch({runtest::ConstantAngleDefinition(
        seconds, "\"AutonomousOperation\": 1, \"DetectorVoltageRecording\": 1")}));
    bench.pollEverySecond(true);
    uint64_t runStart = 0, runEnd = 0;
    std::chrono::steady_clock::time_point wallStart, wallEnd;
    bool running = false;
    bench.onPoll = [&](const runtest::Received& r) {
        if (!r.poll.complete) return;
        if (runStart == 0 && r.poll.operatingMode == 1) {
            runStart = r.ns;
            wallStart = std::chrono::steady_clock::now();
        }
        if (runStart != 0 && runEnd == 0 && r.poll.operatingMode == 0) {
            runEnd = r.ns;
            wallEnd = std::chrono::steady_clock::now();
        }
    };
    bench.run([&](const runtest::Received& r) { return runtest::RunHasEnded(r, &running); },
              uint64_t(seconds + 120) * runtest::S);
    if (runEnd == 0) {
        std::printf("the run did not end\n");
        return 1;
    }
    const double simulated = double(runEnd - runStart) / 1e9;
    const double wall = std::chrono::duration<double>(wallEnd - wallStart).count();
    std::vector<double> latencies;
    int blocks = 0;
    for (const runtest::Received& r : bench.polls) {
        if (r.ns < runStart || r.ns > runEnd || !r.poll.brightness) continue;
        ++blocks;
        latencies.push_back(double(r.latencyNs) / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("constant-angle run, fast mode: %.1f simulated s in %.3f wall s\n", simulated,
                wall);
    std::printf("simulated seconds per wall second: %.1f\n", simulated / wall);
    if (!latencies.empty())
        std::printf("poll replies with data blocks: %d; reply time at 115200 baud: median %.1f ms, "
                    "95%% %.1f ms, max %.1f ms\n",
                    blocks, latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100],
                    latencies.back());
    return 0;
}
