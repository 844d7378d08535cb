// The QRV.CFG of the installation the paced qrvctl tests run (radiometer type 3): lines 12,
// 18 and 19 set, every other line 0.
#pragma once

#include <string>

namespace pacedtest {

inline std::string Type3HardwareConfig() {
    std::string cfg;
    for (int line = 1; line <= 23; ++line)
        cfg += std::string(line == 12   ? "4"
                           : line == 18 ? "3"
                           : line == 19 ? "1"
                                        : "0") +
               " // line " + std::to_string(line) + "\r\n";
    return cfg;
}

} // namespace pacedtest
