// The I/O port addresses of the instrument's computer: each is defined here and only here.
#pragma once

#include <cstdint>

// Serial ports: base addresses of COM1..COM4 (the UART registers follow at offsets 0..7).
constexpr uint16_t COM1_BASE = 0x3F8;
constexpr uint16_t COM2_BASE = 0x2F8;
constexpr uint16_t COM3_BASE = 0x3E8;
constexpr uint16_t COM4_BASE = 0x2E8;

// CMOS real-time clock: index port, then data port.
constexpr uint16_t RTC_INDEX_PORT = 0x70;
constexpr uint16_t RTC_DATA_PORT = 0x71;

// Keyboard controller command and status port (pulses the reset line).
constexpr uint16_t KBC_STATUS_PORT = 0x64;

// Configuration register pairs, index port then data port: the chipset's (0x22/0x23) and the
// super-I/O's (0x3F0/0x3F1).
constexpr uint16_t CHIPSET_INDEX_PORT = 0x22;
constexpr uint16_t CHIPSET_DATA_PORT = 0x23;
constexpr uint16_t SUPERIO_INDEX_PORT = 0x3F0;
constexpr uint16_t SUPERIO_DATA_PORT = 0x3F1;

// The acquisition board's port on each PC version: on version 0 a general-purpose register of
// the chipset reached through its data port, on version 1 a port of its own with a set-up port.
constexpr uint16_t BOARD_PORT_PC0 = CHIPSET_DATA_PORT;
constexpr uint16_t BOARD_PORT_PC1 = 0x78;
constexpr uint16_t BOARD_SETUP_PORT_PC1 = 0x98;
