// Speed of the simulated instrument: virtual seconds per wall second of the standby main loop
// in fast mode, and port accesses per wall second.
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const double virtualSeconds = argc > 1 ? std::atof(argv[1]) : 120.0;
    test::SimInstrument instrument;
    instrument.writeMinimalInstallation(3);
    instrument.keyAt(uint64_t(virtualSeconds * 1e9), 'q');
    const uint64_t accessesBefore = instrument.world().bus.accessCount();
    const uint64_t nsBefore = instrument.world().clock.now();
    const auto start = std::chrono::steady_clock::now();
    instrument.runMain();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double simulated = double(instrument.world().clock.now() - nsBefore) / 1e9;
    const double accesses = double(instrument.world().bus.accessCount() - accessesBefore);
    std::printf("standby main loop, fast mode: %.1f virtual s in %.3f wall s\n", simulated, wall);
    std::printf("virtual seconds per wall second: %.1f\n", simulated / wall);
    std::printf("port accesses per wall second:   %.3g\n", accesses / wall);
    std::printf("port accesses per virtual second: %.3g\n", accesses / simulated);
    return 0;
}
