// Frames on the six-wire cable. The instrument drives RTS and DTR; the host drives the
// instrument's CTS and RI. Every exchange begins and ends with RTS and DTR low.
#include "core/io_ports.h"
#include "core/platform/platform.h"
#include "hostlink/frame_format.h"
#include "hostlink/host_link.h"
#include "hostlink/link_frames.h"
#include "hostlink/link_waits.h"
#include "hostlink/serial_port.h"
#include <cstring>

namespace {

constexpr uint16_t COM1_MSR = COM1_BASE + UART_MSR;

// Waits that end the exchange with both handshake lines low when they time out.
bool WaitOrDropLines(uint8_t mask, bool high, int32_t steps) {
    if (WaitForModemLines(mask, high, steps) >= 0) return true;
    SetRts(0);
    SetDtr(0);
    return false;
}

bool SendAllBytes(const uint8_t* frame, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        PutByte(frame[i]);
        if (!WaitForTransmitterEmpty(LinkSteps(1))) return false;
    }
    return true;
}

struct ReceivedBytes {
    uint8_t kept[RECEIVE_KEEP];
    int32_t count;  // bytes taken in, the length byte included
    int32_t length; // L
    uint8_t s1, s2;
};

// Takes bytes while RI is high, acknowledging each by toggling RTS. 0 when the host stops
// sending in the middle of the frame: the budget of one unit T counts the status polls of the
// passes without a byte (two each, modem and line status).
int32_t TakeBytesWhileRiHigh(ReceivedBytes* rx) {
    rx->count = 0;
    rx->length = 0;
    rx->s1 = rx->s2 = 0;
    int32_t budget = LinkSteps(1);
    for (;;) {
        const uint8_t msr = PortIn(COM1_MSR);
        if ((msr & MSR_RI) == 0) return 1;
        uint8_t byte;
        if (GetByte(&byte)) {
            if (rx->count == 0) {
                rx->length = byte;
                rx->s1 = rx->s2 = byte;
            } else {
                if (rx->count <= RECEIVE_KEEP) rx->kept[rx->count - 1] = byte;
                if (rx->count < rx->length) AddToChecksums(byte, &rx->s1, &rx->s2);
            }
            ++rx->count;
            SetRts(rx->count & 1);
        } else if ((budget -= 2) <= 0) {
            SetRts(0);
            return 0;
        }
        if (msr & MSR_CTS) SetRts(0);
    }
}

bool IsGoodFrame(const ReceivedBytes& rx) {
    const int32_t l = rx.length;
    // A length the receiver cannot hold with its checksums is refused like a checksum error.
    return l >= 2 && l <= MAX_FRAME_LENGTH_BYTE && rx.count == l + 2 && rx.kept[l - 1] == rx.s1 &&
           rx.kept[l] == rx.s2;
}

} // namespace

int32_t SendFrameSixWire(const uint8_t* frame, int32_t length) {
    for (;;) {
        DrainReceiver();
        SetRts(1);
        if (!WaitOrDropLines(MSR_CTS, true, LinkSteps(1))) return 0;
        SetDtr(1);
        if (!WaitOrDropLines(MSR_CTS, false, LinkSteps(1))) return 0;
        SetRts(0);
        const bool sent = SendAllBytes(frame, length);
        SetDtr(0);
        if (!sent) return 0;
        const int32_t answer = WaitForModemLines(MSR_CTS | MSR_RI, true, LinkSteps(2));
        if (answer < 0) return 0;
        SetDtr(1);
        if (answer & MSR_CTS) {
            // Accepted: the host drops CTS when it has seen the DTR pulse.
            const bool done = WaitOrDropLines(MSR_CTS, false, LinkSteps(1));
            SetDtr(0);
            return done ? 1 : 0;
        }
        // Refused: the host drops RI when it has seen the DTR pulse; then the frame again.
        if (!WaitOrDropLines(MSR_RI, false, LinkSteps(1))) return 0;
        SetDtr(0);
        if (!MayRepeatExchange()) return 0;
    }
}

int32_t ReceiveFrameSixWire(uint8_t* buffer, int32_t* n, int32_t* kind) {
    ReceivedBytes rx;
    for (;;) {
        DrainReceiver();
        if (WaitForModemLines(MSR_CTS, true, LinkSteps(1)) < 0) return 0;
        SetRts(1);
        if (!WaitOrDropLines(MSR_RI, true, LinkSteps(1))) return 0;
        SetRts(0);
        if (!TakeBytesWhileRiHigh(&rx)) return 0;
        SetRts(0);
        if (IsGoodFrame(rx)) {
            SetRts(1);
            if (!WaitOrDropLines(MSR_RI, true, LinkSteps(1))) return 0;
            SetRts(0);
            if (WaitForModemLines(MSR_RI, false, LinkSteps(1)) < 0) return 0;
            *kind = rx.kept[0];
            *n = rx.length - 2;
            std::memcpy(buffer, rx.kept + 1, static_cast<size_t>(*n));
            return 1;
        }
        SetDtr(1);
        if (!WaitOrDropLines(MSR_RI, true, LinkSteps(1))) return 0;
        SetDtr(0);
        if (WaitForModemLines(MSR_RI, false, LinkSteps(1)) < 0) return 0;
        if (!MayRepeatExchange()) return 0;
    }
}
