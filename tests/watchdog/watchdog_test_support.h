// Helpers of the watchdog tests: an installation on the computer version with the watchdog,
// and the chipset's register writes in order.
#pragma once

#include "core/config/hardware_config.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace wdtest {

constexpr uint64_t S = sim::NS_PER_S;

// RAD.ID and a QRV.CFG whose line 22 (the computer version) is pcVersion.
inline void WriteInstallation(test::SimInstrument& sim, int pcVersion) {
    sim.writeFile("QRV/RAD.ID", "3\r\n");
    std::string cfg;
    for (int line = 1; line <= 23; ++line) {
        const std::string value = line == 12   ? "4"
                                  : line == 18 ? "3"
                                  : line == 19 ? "1"
                                  : line == 22 ? std::to_string(pcVersion)
                                               : "0";
        cfg += value + " // line " + std::to_string(line) + "\r\n";
    }
    sim.writeFile("QRV/QRV.CFG", cfg);
}

using RegisterWrites = std::vector<std::pair<int, int>>;

class WatchdogTest : public ::testing::Test {
  protected:
    WatchdogTest() {
        HwConfig.PcVersion = 1;
        sim.world().chipset().addWriteObserver(
            [this](uint8_t index, uint8_t value) { writes.emplace_back(index, value); });
    }

    test::SimInstrument sim;
    RegisterWrites writes;
};

} // namespace wdtest
