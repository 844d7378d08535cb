// Speed of the simulated acquisition board: detector conversions per simulated and per wall
// second in fast mode, and the port accesses one conversion costs, with plain and verified
// frames.
#include "tests/sim_board/board_port_driver.h"
#include <chrono>
#include <cstdio>

namespace {

struct Figures {
    double perSimulatedSecond = 0.0;
    double perWallSecond = 0.0;
    double accessesPerConversion = 0.0;
};

Figures Run(int verifyStyle, double simulatedSeconds) {
    test::BoardPortDriver d;
    const uint64_t startNs = d.now();
    const uint64_t startAccesses = d.world().bus.accessCount();
    const auto wallStart = std::chrono::steady_clock::now();
    const uint64_t endNs = startNs + uint64_t(simulatedSeconds * 1e9);
    uint64_t conversions = 0;
    while (d.now() < endNs) {
        // The first argument steps through 0..15, so the 17th conversion is back at 0.
        d.detector(int(conversions % 16), verifyStyle);
        ++conversions;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    Figures f;
    // The last conversion may run past endNs, so the rate divides by the time really elapsed and
    // not by simulatedSeconds.
    f.perSimulatedSecond = double(conversions) / (double(d.now() - startNs) / 1e9);
    f.perWallSecond = double(conversions) / wall;
    f.accessesPerConversion =
        double(d.world().bus.accessCount() - startAccesses) / double(conversions);
    // A violation does not stop the benchmark; it is printed ahead of that style's table row,
    // since main prints the row after Run returns.
    if (!d.board().violations().empty())
        std::printf("unexpected protocol violations:\n%s", d.board().violationSummary().c_str());
    return f;
}

} // namespace

int main() {
    std::printf("%-22s %14s %14s %12s\n", "detector frames", "conv/sim s", "conv/wall s",
                "accesses");
    const char* names[] = {"plain", "verified (EN)", "verified (strobe)"};
    // style is both the verifyStyle handed to the driver and the index into names, so the two
    // orders must match.
    for (int style = 0; style <= 2; ++style) {
        const Figures f = Run(style, 5.0);
        std::printf("%-22s %14.0f %14.0f %12.1f\n", names[style], f.perSimulatedSecond,
                    f.perWallSecond, f.accessesPerConversion);
    }
    std::printf("(a cycle period of 0.1 s holds a tenth of the first column)\n");
    return 0;
}
