// The acquisition board's side of its interface: the lines of the byte-wide port, where the port
// sits on each computer version, the function codes of its command words and its timing.
#pragma once

#include <cstdint>

namespace sim::acq {

// Lines of the board port (outputs of the computer, inputs of the board, and back).
constexpr uint8_t CLK = 0x01;
constexpr uint8_t STROBE = 0x02;
constexpr uint8_t DOUT = 0x04;
constexpr uint8_t EN = 0x08;
constexpr uint8_t READY = 0x20;
constexpr uint8_t DIN = 0x40;
constexpr uint8_t CYCLE = 0x80;
constexpr uint8_t OUTPUT_LINES = CLK | STROBE | DOUT | EN;
constexpr uint8_t INPUT_LINES = READY | DIN | CYCLE;

// Computer version 1: the board port and its direction register are ISA ports of their own.
constexpr uint16_t PORT_V1 = 0x78;
constexpr uint16_t DIRECTION_PORT_V1 = 0x98;
// Computer version 0: a general-purpose I/O register of the chipset (see chipset.h).
constexpr uint8_t GPIO_DATA_REGISTER = 0xA9;
constexpr uint8_t GPIO_DIRECTION_REGISTER = 0xA5;
constexpr uint8_t GPIO_PIN_FUNCTION_REGISTER = 0x39; // bits 0, 1 set: the pins are not GPIO
constexpr uint8_t GPIO_PIN_FUNCTION_MASK = 0x03;
// The direction value that makes the five low pins outputs and the three high ones inputs.
constexpr uint8_t DIRECTION_BOARD = 0x1F;

// Function codes (bits 3..0 of a command word).
constexpr int FN_DETECTOR = 0;
constexpr int FN_AUX = 1;
constexpr int FN_HOUSEKEEPING = 2;
constexpr int FN_SWITCHES = 4;
constexpr int FN_ELEVATION = 6;
constexpr int FN_HEATER = 7;
constexpr int FN_STATUS = 8;

// Whole words with a meaning of their own.
constexpr uint32_t WORD_AUX_ENCODER = 0x21;
constexpr uint32_t WORD_ELEVATION_ENCODER = 0x26;
constexpr uint32_t WORD_RAIN_QUERY = 0x31;
constexpr uint32_t WORD_STATUS = 0x08;

// Frame lengths in bits.
constexpr int BITS_VERIFIED = 8;
constexpr int BITS_DETECTOR = 8;
constexpr int BITS_HOUSEKEEPING = 7;
constexpr int BITS_SWITCHES = 6;
constexpr int BITS_HEATER = 8;
constexpr int BITS_STATUS = 4;
constexpr int BITS_MOVE = 20;
constexpr int BITS_ENCODER_REQUEST = 6;
// Clocks after a move frame that finish it: 10 for a step count from bit 10, 12 from bit 8.
constexpr int FINISH_CLOCKS_SHIFT10 = 10;
constexpr int FINISH_CLOCKS_SHIFT8 = 12;
// Bits shifted out by the board.
constexpr int BITS_RESULT = 16;
constexpr int BITS_STATUS_WORD = 4;
constexpr int BITS_ENCODER = 12;

// The 4-bit status word.
constexpr int STATUS_ELEVATION_BUSY = 0x8;
constexpr int STATUS_AUX_BUSY_OR_DRY = 0x4;
constexpr int STATUS_RAIN_INPUT = 0x2;

// The converter: 16 bits over 5 V.
constexpr double COUNTS_PER_VOLT = 13107.2;
constexpr int MAX_COUNT = 65535;

// The cycle signal: a square wave, high in the first half of each period.
constexpr uint64_t CYCLE_PERIOD_NS = 100000000;

constexpr int ENCODER_COUNTS = 4096;

} // namespace sim::acq
