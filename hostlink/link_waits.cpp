#include "hostlink/link_waits.h"
#include "core/io_ports.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/host_link.h"
#include "hostlink/serial_port.h"

namespace {
constexpr uint16_t COM1 = COM1_BASE;
}

int32_t LinkSteps(int32_t divisor) {
    // The division rounds down: a unit of 5000000 with divisor 10 gives 500000 polls.
    return State.LinkTimeoutCount / divisor;
}

int32_t WaitForModemLines(uint8_t mask, bool high, int32_t steps) {
    for (int32_t i = 0; i < steps; ++i) {
        const uint8_t msr = PortIn(COM1 + UART_MSR);
        if (high ? (msr & mask) != 0 : (msr & mask) == 0) {
            return msr;
        }
    }
    return -1;
}

int32_t WaitForByte(uint8_t* byte, int32_t steps) {
    for (int32_t i = 0; i < steps; ++i) {
        if (GetByte(byte)) {
            return 1;
        }
    }
    return 0;
}

int32_t WaitForTransmitterEmpty(int32_t steps) {
    constexpr uint8_t EMPTY = LSR_THR_EMPTY | LSR_TX_EMPTY;
    for (int32_t i = 0; i < steps; ++i) {
        if ((PortIn(COM1 + UART_LSR) & EMPTY) == EMPTY) {
            return 1;
        }
    }
    return 0;
}

bool MayRepeatExchange() {
    if (HostLink.ExchangeRepeats >= MAX_FRAME_REPEATS) return false;
    ++HostLink.ExchangeRepeats;
    return true;
}
