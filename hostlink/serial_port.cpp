/*
 * Drives the serial UARTs through direct port access, with their interrupts switched off, so bytes
 * and line states are seen only when polled. InitSerialPort sets up any of the four ports, while
 * the byte, handshake and FIFO functions work on COM1 alone. Draining and waiting are bounded by
 * LinkSteps, so a dead line cannot block them.
 */
#include "hostlink/serial_port.h"
#include "core/io_ports.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/link_waits.h"

namespace {

constexpr uint16_t COM1 = COM1_BASE;

struct RateDivisor {
    int32_t rate;
    int32_t divisor;
};

// 115200 / rate; 110 and 2000 baud rounded down.
constexpr RateDivisor DIVISORS[] = {
    {50, 2304}, {75, 1536}, {110, 1047}, {150, 768}, {300, 384},  {600, 192},
    {1200, 96}, {1800, 64}, {2000, 58},  {2400, 48}, {4800, 24},  {7200, 16},
    {9600, 12}, {19200, 6}, {38400, 3},  {57600, 2}, {115200, 1},
};

// Reads the register back first, so that changing RTS leaves DTR as it was, and the reverse: 0x01
// with RTS switched on becomes 0x03.
void SetModemControlBit(uint16_t base, uint8_t bit, int on) {
    const uint8_t mcr = PortIn(base + UART_MCR);
    PortOut(base + UART_MCR,
            on ? static_cast<uint8_t>(mcr | bit) : static_cast<uint8_t>(mcr & ~bit));
}

} // namespace

uint16_t SerialPortBase(int port) {
    switch (port) {
    case 1:
        return COM1_BASE;
    case 2:
        return COM2_BASE;
    case 3:
        return COM3_BASE;
    case 4:
        return COM4_BASE;
    default:
        return 0;
    }
}

int32_t BaudRateDivisor(int32_t rate) {
    for (const RateDivisor& entry : DIVISORS)
        if (entry.rate == rate) return entry.divisor;
    return 0;
}

int32_t InitSerialPort(int port, int32_t baudRate) {
    const uint16_t base = SerialPortBase(port);
    if (base == 0) return 0;
    // Replacing the rate before the lookup means that COM1 on the two-wire cable accepts even a
    // rate missing from the table.
    if (port == 1 && State.TwoWireMode) baudRate = 115200;
    const int32_t divisor = BaudRateDivisor(baudRate);
    if (divisor == 0) return 0;
    PortOut(base + UART_LCR, LCR_8N1);
    PortOut(base + UART_IER, 0);
    // With the latch bit set, offsets 0 and 1 address the divisor instead of data and interrupt
    // enable. Divisor 2304 is 0x0900: low byte 0, high byte 9.
    PortOut(base + UART_LCR, static_cast<uint8_t>(PortIn(base + UART_LCR) | LCR_DIVISOR_LATCH));
    PortOut(base + UART_DATA, static_cast<uint8_t>(divisor & 0xFF));
    PortOut(base + UART_IER, static_cast<uint8_t>(divisor >> 8));
    // Clears the latch bit again; without this the next read would return the divisor's low byte
    // instead of a received byte.
    PortOut(base + UART_LCR, LCR_8N1);
    PortIn(base + UART_DATA);
    if (port == 1) {
        SetRts(0);
        SetDtr(0);
        // Only the two-wire host link uses the FIFOs (receive trigger at one byte).
        if (State.TwoWireMode) ResetFifos();
    }
    if (port == 3) SetModemControlBit(base, MCR_RTS, 1);
    return 1;
}

void SetRts(int on) {
    SetModemControlBit(COM1, MCR_RTS, on);
}
void SetDtr(int on) {
    SetModemControlBit(COM1, MCR_DTR, on);
}
int32_t ReadCts() {
    return (PortIn(COM1 + UART_MSR) & MSR_CTS) ? 1 : 0;
}
int32_t ReadRi() {
    return (PortIn(COM1 + UART_MSR) & MSR_RI) ? 1 : 0;
}

// Enables the FIFOs, empties both, then leaves them enabled. Bytes not yet read or sent are lost,
// so call it only between transfers.
void ResetFifos() {
    PortOut(COM1 + UART_FCR, 1);
    PortOut(COM1 + UART_FCR, 7);
    PortOut(COM1 + UART_FCR, 1);
}

void DrainReceiver() {
    // Bounded, so that a line that never stops delivering or a transmitter that never empties
    // cannot hold the program.
    const int32_t limit = LinkSteps(1);
    for (int32_t i = 0; i < limit && (PortIn(COM1 + UART_LSR) & LSR_DATA_READY); ++i)
        PortIn(COM1 + UART_DATA);
    WaitForTransmitterEmpty(limit);
}

void PutByteWait(uint8_t byte) {
    PutByte(byte);
    WaitForTransmitterEmpty(LinkSteps(1));
}

// Does not check for room; the caller has to wait or limit its burst to what the transmit FIFO
// holds.
void PutByte(uint8_t byte) {
    PortOut(COM1 + UART_DATA, byte);
}

// On 0 nothing was waiting and *byte is left unchanged.
int32_t GetByte(uint8_t* byte) {
    if ((PortIn(COM1 + UART_LSR) & LSR_DATA_READY) == 0) return 0;
    *byte = PortIn(COM1 + UART_DATA);
    return 1;
}
