// Speed of the detector conversions through the bit-level board model in fast mode: conversions
// per simulated and per wall second, and port accesses per conversion for plain and verified
// frames.
#include "acq/board.h"
#include "tests/support/acq_support.h"
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Uses a fresh instrument for each setting and takes the starting counts after StartBoard, so the
// figures leave out the board's start-up. Simulated time comes from the world's clock in
// nanoseconds, wall time from the steady clock.
void Run(int verifyLca, int conversions) {
    test::SimInstrument instrument;
    acqtest::StartBoard(instrument.world(), 3, 1, verifyLca);
    sim::World& world = instrument.world();
    const uint64_t accessesBefore = world.bus.accessCount();
    const uint64_t nsBefore = world.clock.now();
    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    for (int i = 0; i < conversions; ++i) {
        int32_t ok = 0;
        // Receivers alternate and the channel moves on every second conversion: i = 0 and 1 read
        // channel 0 of receivers 1 and 2, i = 2 reads channel 1 of receiver 1, and after 14
        // conversions the pattern repeats.
        ReadDetector(1 + i % 2, (i / 2) % 7, &ok);
        // Failed conversions still count in the rates below.
        if (!ok) ++failed;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double simulated = double(world.clock.now() - nsBefore) / 1e9;
    const double accesses = double(world.bus.accessCount() - accessesBefore);
    std::printf("VerifyLca %d: %d conversions (%d failed)\n", verifyLca, conversions, failed);
    std::printf("  conversions per simulated second: %.0f (%.0f per 0.1 s cycle)\n",
                conversions / simulated, conversions / simulated / 10.0);
    std::printf("  conversions per wall second:      %.0f\n", conversions / wall);
    std::printf("  port accesses per conversion:     %.1f\n", accesses / conversions);
}

} // namespace

int main(int argc, char** argv) {
    const int conversions = argc > 1 ? std::atoi(argv[1]) : 200000;
    for (int verify : {0, 1, 2})
        Run(verify, conversions);
    return 0;
}
