// Register map of the 16550 UART as the simulated computer's serial ports answer it.
#pragma once

#include <cstdint>

namespace sim::uart {

// Base addresses of COM1..COM4; each UART decodes eight ports from its base.
constexpr uint16_t COM_BASE[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr uint16_t PORT_COUNT = 8;

// Offsets from the base.
constexpr uint16_t RBR = 0; // read: receive buffer
constexpr uint16_t THR = 0; // write: transmit holding
constexpr uint16_t DLL = 0; // divisor latch low byte while LCR_DLAB is set
constexpr uint16_t IER = 1;
constexpr uint16_t DLM = 1; // divisor latch high byte while LCR_DLAB is set
constexpr uint16_t IIR = 2; // read
constexpr uint16_t FCR = 2; // write
constexpr uint16_t LCR = 3;
constexpr uint16_t MCR = 4;
constexpr uint16_t LSR = 5;
constexpr uint16_t MSR = 6;
constexpr uint16_t SCR = 7;

constexpr uint8_t IER_RX_DATA = 0x01;
constexpr uint8_t IER_THRE = 0x02;
constexpr uint8_t IER_LINE_STATUS = 0x04;
constexpr uint8_t IER_MODEM_STATUS = 0x08;

constexpr uint8_t IIR_NONE = 0x01; // no interrupt pending
constexpr uint8_t IIR_MODEM_STATUS = 0x00;
constexpr uint8_t IIR_THRE = 0x02;
constexpr uint8_t IIR_RX_DATA = 0x04;
constexpr uint8_t IIR_LINE_STATUS = 0x06;
constexpr uint8_t IIR_CHAR_TIMEOUT = 0x0C;
constexpr uint8_t IIR_FIFOS_ON = 0xC0;

constexpr uint8_t FCR_ENABLE = 0x01;
constexpr uint8_t FCR_CLEAR_RX = 0x02;
constexpr uint8_t FCR_CLEAR_TX = 0x04;
constexpr uint8_t FCR_DMA_MODE = 0x08;
constexpr uint8_t FCR_TRIGGER_MASK = 0xC0; // receive trigger 1, 4, 8, 14 bytes

constexpr uint8_t LCR_WORD_MASK = 0x03; // 5..8 data bits
constexpr uint8_t LCR_8N1 = 0x03;
constexpr uint8_t LCR_TWO_STOP = 0x04;
constexpr uint8_t LCR_PARITY = 0x08;
constexpr uint8_t LCR_EVEN = 0x10;
constexpr uint8_t LCR_STICK = 0x20;
constexpr uint8_t LCR_BREAK = 0x40;
constexpr uint8_t LCR_DLAB = 0x80;

constexpr uint8_t MCR_DTR = 0x01;
constexpr uint8_t MCR_RTS = 0x02;
constexpr uint8_t MCR_OUT1 = 0x04;
constexpr uint8_t MCR_OUT2 = 0x08;
constexpr uint8_t MCR_LOOP = 0x10;
constexpr uint8_t MCR_MASK = 0x1F; // bits 5..7 read as 0

constexpr uint8_t LSR_DR = 0x01;
constexpr uint8_t LSR_OE = 0x02;
constexpr uint8_t LSR_PE = 0x04;
constexpr uint8_t LSR_FE = 0x08;
constexpr uint8_t LSR_BI = 0x10;
constexpr uint8_t LSR_THRE = 0x20;
constexpr uint8_t LSR_TEMT = 0x40;
constexpr uint8_t LSR_FIFO_ERROR = 0x80;
constexpr uint8_t LSR_ERRORS = LSR_PE | LSR_FE | LSR_BI;

constexpr uint8_t MSR_DCTS = 0x01;
constexpr uint8_t MSR_DDSR = 0x02;
constexpr uint8_t MSR_TERI = 0x04; // RI went from on to off
constexpr uint8_t MSR_DDCD = 0x08;
constexpr uint8_t MSR_CTS = 0x10;
constexpr uint8_t MSR_DSR = 0x20;
constexpr uint8_t MSR_RI = 0x40;
constexpr uint8_t MSR_DCD = 0x80;
constexpr uint8_t MSR_DELTAS = 0x0F;

constexpr int FIFO_DEPTH = 16;
// 1.8432 MHz crystal divided by 16: the rate of divisor 1.
constexpr uint32_t BASE_BAUD = 115200;
// Start bit, eight data bits, stop bit: every byte on the line takes ten bit times.
constexpr uint32_t BITS_PER_BYTE = 10;
// Divisor latch at power-on (the latch is not cleared by a reset): 9600 baud.
constexpr uint16_t POWER_ON_DIVISOR = 12;

// Length of one byte on the line at a divisor (divisor 0 counts as 65536, as the chip counts).
constexpr uint64_t ByteTimeNs(uint32_t divisor) {
    const uint64_t d = divisor == 0 ? 65536 : divisor;
    return d * BITS_PER_BYTE * 1000000000ull / BASE_BAUD;
}

} // namespace sim::uart
