// The hardware configuration as the host link carries it: one byte per setting of QRV.CFG, in
// file order (the dummy line has none).
#pragma once

#include "core/config/hardware_config_lines.h"
#include <cstdint>

constexpr int HARDWARE_CONFIG_BYTES = CONFIG_LINE_COUNT - 1;

void PutHardwareConfigBytes(uint8_t* out, int32_t* position);
// Takes HARDWARE_CONFIG_BYTES bytes from `in` into HwConfig.
void TakeHardwareConfigBytes(const uint8_t* in);
