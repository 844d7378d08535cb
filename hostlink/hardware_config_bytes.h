// The hardware configuration as the host link carries it: one byte per setting of QRV.CFG
// (its dummy line has none), in file order.
#pragma once

#include "core/config/hardware_config.h"

constexpr int HARDWARE_CONFIG_BYTES = 22;

extern int32_t HardwareConfig::*const HARDWARE_CONFIG_BYTE_FIELDS[HARDWARE_CONFIG_BYTES];
