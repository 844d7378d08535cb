// The 23 lines of QRV.CFG: which field each carries, what the reader accepts, and the
// comment the writer puts after the value.
#pragma once

#include "core/config/hardware_config.h"
#include <cstdint>

constexpr int CONFIG_LINE_COUNT = 23;

enum class ConfigComment {
    Text,        // "%d // <Text>"
    SwitchDelay, // "%d // %d ms switch delay"  (tens, full value)
    Overhead,    // "%d // Overhead=%d%"        (tens, full value)
    FilterDepth, // "%d // Filter depth=%d"
    Dummy,       // "0 // dummy entry"
};

struct ConfigLine {
    int32_t HardwareConfig::*Field; // null for the dummy line
    int32_t Minimum;                // values outside Minimum..Maximum become Fallback
    int32_t Maximum;
    int32_t Fallback;
    bool Tens; // the line holds the value divided by 10
    ConfigComment Kind;
    const char* Text;
};

extern const ConfigLine CONFIG_LINES[CONFIG_LINE_COUNT];
