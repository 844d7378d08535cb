// The chipset watchdog and the reset of the computer.
#pragma once

#include "core/io_ports.h"
#include <cstdint>

// Configuration register access: index port, then data port.
constexpr uint16_t PC0_CONFIG_INDEX_PORT = SUPERIO_INDEX_PORT; // PcVersion 0
constexpr uint16_t PC0_CONFIG_DATA_PORT = SUPERIO_DATA_PORT;
constexpr uint16_t PC1_CONFIG_INDEX_PORT = CHIPSET_INDEX_PORT; // PcVersion 1
constexpr uint16_t PC1_CONFIG_DATA_PORT = CHIPSET_DATA_PORT;

// Watchdog registers of the PcVersion 1 chipset.
constexpr uint8_t WATCHDOG_REG_ENABLE = 0x37;
constexpr uint8_t WATCHDOG_REG_MODE = 0x38;
constexpr uint8_t WATCHDOG_REG_COUNT_LOW = 0x39;
constexpr uint8_t WATCHDOG_REG_COUNT_MID = 0x3A;
constexpr uint8_t WATCHDOG_REG_COUNT_HIGH = 0x3B;
constexpr uint8_t WATCHDOG_REG_RESTART = 0x3C;

struct WatchdogState {
    int32_t WatchdogCount = 0; // WatchdogService calls; restarts after 1000000
};

extern WatchdogState Watchdog;

void WriteConfigRegister(uint8_t reg, uint8_t value);
// Arms (WatchdogOn) or disarms (WatchdogOff) the watchdog; only on PcVersion 1.
void WatchdogOn();
void WatchdogOff();
// Restarts the watchdog's count; called from the host poll while recovery is active.
void WatchdogService();
// Pulses the processor's reset line through the keyboard controller; does not return.
[[noreturn]] void SystemReset();
