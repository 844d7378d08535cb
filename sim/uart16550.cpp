/*
 * Models a 16550 UART in virtual time. Bytes written to THR pass through txFifo_ and the shift
 * register to the far end, or in loopback to the UART's own receiver; bytes from the far end wait
 * in rxLine_, one byte time apart, before they enter rxFifo_. deliverDue() plays out both
 * directions in time order, stamping each byte with the time it was due. Interrupts are not
 * pushed: iirValue() derives the current cause from the stored state whenever it is asked.
 */
#include "sim/uart16550.h"
#include "sim/virtual_clock.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {

using namespace uart;

namespace {
constexpr size_t UNHANDLED_LOG_LIMIT = 32;
// A FIFO holding fewer bytes than the trigger level reports a character time-out after this
// many byte times without a byte arriving or being read.
constexpr uint64_t CHAR_TIMEOUT_BYTES = 4;

int TriggerLevel(uint8_t fcr) {
    static constexpr int LEVELS[4] = {1, 4, 8, 14};
    return LEVELS[(fcr & FCR_TRIGGER_MASK) >> 6];
}
} // namespace

// Rereads a byte as a receiver at another rate would, sampling the middle of its own bit times.
// For 0x41 sent at 9600 and read at 19200 baud, the data samples fall at sender bit times 0.75,
// 1.25, 1.75 and so on to 4.25, which yields 0x06; the stop sample at 4.75 meets a 0 bit, a
// framing error. Eight data bits without parity are assumed.
bool SampleAcrossRates(uint8_t sent, double senderBaud, double receiverBaud, uint8_t* received,
                       bool* framingError) {
    // Level of the sender's line `t` seconds after its start bit began.
    auto level = [&](double t) {
        const double bit = std::floor(t * senderBaud);
        if (bit < 1.0) return 0;
        if (bit > 8.0) return 1;
        return (sent >> (int(bit) - 1)) & 1;
    };
    // The start bit must still read 0 at its middle. A sender three times as fast is already at
    // bit time 1.5, in data bit 0, so a byte with that bit set is lost.
    if (level(0.5 / receiverBaud) != 0) return false;
    uint8_t value = 0;
    for (int k = 1; k <= 8; ++k)
        value |= uint8_t(level((k + 0.5) / receiverBaud) << (k - 1));
    *received = value;
    *framingError = level(9.5 / receiverBaud) == 0;
    return true;
}

Uart16550::Uart16550(VirtualClock& clock, uint16_t base) : clock_(clock), base_(base) {}

void Uart16550::reset() {
    // Bytes already due are completed under the old settings before those are cleared. The
    // divisor, the scratch register and bytes still waiting in rxLine_ survive a reset.
    update(clock_.now());
    ier_ = 0;
    fcr_ = 0;
    const bool wasBreak = (lcr_ & LCR_BREAK) != 0;
    lcr_ = 0;
    mcr_ = 0;
    rxFifo_.clear();
    txFifo_.clear();
    shiftBusy_ = false;
    overrun_ = false;
    thrInterrupt_ = false;
    msrDeltas_ = 0;
    const uint64_t now = clock_.now();
    if (wasBreak && farEnd_) farEnd_->breakFromUart(false, now);
    notifyLines(now);
    notifyFormat();
}

void Uart16550::attachFarEnd(SerialFarEnd* farEnd) {
    if (!farEnd) {
        // Unplugged: nothing more reaches the old far end, which may be going away.
        farEnd_ = nullptr;
        update(clock_.now());
        setModemInputs(false, false, false, false);
        return;
    }
    // Bytes due by now belong to the previous far end, so time is caught up before the switch. The
    // new one is then told the present format and line levels, since notifyLines() later reports
    // only changes.
    update(clock_.now());
    farEnd_ = farEnd;
    linesDtr_ = dtrPin();
    linesRts_ = rtsPin();
    farEnd_->formatFromUart(baud(), lcr_ & 0x3F);
    farEnd_->linesFromUart(linesDtr_, linesRts_, clock_.now());
}

void Uart16550::sendToUart(uint8_t byte, uint64_t earliestNs) {
    // An earliestNs of 0 means now. Only the head of the queue has a due time; the others get
    // theirs on reaching the front.
    rxLine_.push_back(LineByte{byte, false, earliestNs ? earliestNs : clock_.now()});
    if (rxLine_.size() == 1) scheduleRxHead();
}

void Uart16550::sendToUart(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        sendToUart(bytes[i]);
}

void Uart16550::purgeToUart() {
    rxLine_.clear();
}

void Uart16550::setModemInputs(bool cts, bool dsr, bool ri, bool dcd) {
    setInputLevels(uint8_t((cts ? MSR_CTS : 0) | (dsr ? MSR_DSR : 0) | (ri ? MSR_RI : 0) |
                           (dcd ? MSR_DCD : 0)));
}

void Uart16550::setCts(bool on) {
    setInputLevels(uint8_t((pins_ & ~MSR_CTS) | (on ? MSR_CTS : 0)));
}
void Uart16550::setDsr(bool on) {
    setInputLevels(uint8_t((pins_ & ~MSR_DSR) | (on ? MSR_DSR : 0)));
}
void Uart16550::setRi(bool on) {
    setInputLevels(uint8_t((pins_ & ~MSR_RI) | (on ? MSR_RI : 0)));
}
void Uart16550::setDcd(bool on) {
    setInputLevels(uint8_t((pins_ & ~MSR_DCD) | (on ? MSR_DCD : 0)));
}

void Uart16550::setBreakInput(bool on) {
    // Only the start of a break queues an entry; holding or ending it adds none.
    if (on && !breakInput_) {
        rxLine_.push_back(LineByte{0, true, clock_.now()});
        if (rxLine_.size() == 1) scheduleRxHead();
    }
    breakInput_ = on;
}

void Uart16550::setLineErrors(std::function<double()> probability, uint64_t seed) {
    lineErrors_ = std::move(probability);
    random_.seed(seed);
}

void Uart16550::sync() {
    update(clock_.now());
}

// --- time ---------------------------------------------------------------------------------

void Uart16550::deliverDue(uint64_t now) {
    for (;;) {
        const uint64_t txDue = shiftBusy_ ? shiftEndNs_ : NEVER;
        const uint64_t rxDue = rxLine_.empty() ? NEVER : rxHeadDueNs_;
        // With nothing in flight both times are NEVER and the loop ends. Handling one event can
        // start the next byte, so both times are worked out anew each round.
        if (std::min(txDue, rxDue) > now) break;
        if (txDue <= rxDue) {
            finishTransmit(txDue);
        } else {
            const LineByte b = rxLine_.front();
            rxLine_.pop_front();
            if (!rxLine_.empty()) scheduleRxHead();
            arriveFromLine(b, rxDue);
        }
    }
}

void Uart16550::scheduleRxHead() {
    // A byte starts once its sender allows it and the line is free, but not before the time
    // already simulated. On an idle line, two bytes queued together at T arrive at T plus one and
    // T plus two byte times.
    const uint64_t start = std::max({rxLine_.front().earliestNs, rxLineFreeNs_, updatedTo_});
    rxHeadDueNs_ = start + byteTimeNs();
    rxLineFreeNs_ = rxHeadDueNs_;
}

void Uart16550::startTransmit(uint64_t ns) {
    shiftByte_ = txFifo_.front();
    txFifo_.pop_front();
    shiftBusy_ = true;
    shiftBaud_ = baud();
    shiftEndNs_ = ns + byteTimeNs();
    // The holding register counts as empty once its last byte moves to the shift register, a full
    // byte time before that byte has gone out.
    if (txFifo_.empty()) thrInterrupt_ = true;
}

void Uart16550::finishTransmit(uint64_t ns) {
    shiftBusy_ = false;
    ++bytesSent_;
    if (loopback()) {
        receive(shiftByte_, 0, ns);
    } else if (farEnd_) {
        uint8_t byte = shiftByte_;
        bool framingError = false;
        const double far = farEnd_->farBaud();
        bool arrives = true;
        if (far > 0.0)
            arrives = SampleAcrossRates(shiftByte_, shiftBaud_, far, &byte, &framingError);
        if (arrives) {
            corrupt(&byte);
            farEnd_->byteFromUart(byte, framingError, ns);
        }
    }
    // The next byte starts at ns, when this one ended, and not at the clock's time, so queued
    // bytes stay back to back even when the update comes late.
    if (!txFifo_.empty()) startTransmit(ns);
}

void Uart16550::arriveFromLine(const LineByte& b, uint64_t ns) {
    if (loopback()) return; // the receiver listens to the transmitter only
    if (b.isBreak) {
        receive(0, LSR_BI | LSR_FE, ns);
        return;
    }
    uint8_t byte = b.byte;
    bool framingError = false;
    const double far = farEnd_ ? farEnd_->farBaud() : 0.0;
    if (far > 0.0 && !SampleAcrossRates(b.byte, far, baud(), &byte, &framingError)) return;
    corrupt(&byte);
    receive(byte, framingError ? LSR_FE : 0, ns);
}

void Uart16550::receive(uint8_t byte, uint8_t errors, uint64_t ns) {
    lastRxActivityNs_ = ns;
    ++bytesReceived_;
    if (rxFifo_.size() >= rxDepth()) {
        // A full FIFO keeps its bytes and loses the new one; the single holding register of
        // the non-FIFO mode is overwritten instead.
        overrun_ = true;
        ++rxOverruns_;
        if (!fifosEnabled()) rxFifo_.back() = RxByte{byte, errors};
        return;
    }
    rxFifo_.push_back(RxByte{byte, errors});
}

bool Uart16550::corrupt(uint8_t* byte) {
    if (!lineErrors_) return false;
    const double p = lineErrors_();
    // No random number is drawn at probability 0, so error-free stretches do not advance the
    // seeded sequence.
    if (p <= 0.0) return false;
    if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) >= p) return false;
    *byte ^= uint8_t(1u << std::uniform_int_distribution<int>(0, 7)(random_));
    ++damaged_;
    return true;
}

// --- registers ------------------------------------------------------------------------------

uint8_t Uart16550::readRegister(uint16_t port) {
    const uint64_t now = clock_.now();
    switch (port - base_) {
    case RBR: {
        if (lcr_ & LCR_DLAB) return uint8_t(divisor_ & 0xFF);
        if (rxFifo_.empty()) return lastRbr_;
        lastRbr_ = rxFifo_.front().byte;
        rxFifo_.pop_front();
        lastRxActivityNs_ = now;
        return lastRbr_;
    }
    case IER:
        if (lcr_ & LCR_DLAB) return uint8_t(divisor_ >> 8);
        return ier_;
    case IIR: {
        const uint8_t value = iirValue();
        // Reading IIR clears the transmitter interrupt only when that is the cause reported; if a
        // higher one hid it, it stays pending.
        if ((value & 0x0F) == IIR_THRE) thrInterrupt_ = false;
        return value;
    }
    case LCR:
        return lcr_;
    case MCR:
        return mcr_;
    case LSR:
        return readLsr();
    case MSR: {
        const uint8_t value = uint8_t(inputLevels() | msrDeltas_);
        msrDeltas_ = 0;
        return value;
    }
    case SCR:
        return scr_;
    default:
        logUnhandled("in", port, -1);
        return PortBus::FLOATING_BUS;
    }
}

void Uart16550::write(uint16_t port, uint8_t value) {
    const uint64_t now = clock_.now();
    // Bytes that ended before this write must be handled with the settings in force until now.
    update(now);
    switch (port - base_) {
    case THR:
        if (lcr_ & LCR_DLAB) {
            // Each half of the divisor takes effect at once: going from 0x000C to 0x0180, low byte
            // first, reports the rate for 0x0080 in between.
            divisor_ = uint16_t((divisor_ & 0xFF00) | value);
            notifyFormat();
        } else {
            writeThr(value, now);
        }
        return;
    case IER:
        if (lcr_ & LCR_DLAB) {
            divisor_ = uint16_t((divisor_ & 0x00FF) | (value << 8));
            notifyFormat();
        } else {
            // Enabling the transmitter-empty interrupt while the holding register is empty
            // raises it at once.
            if ((value & IER_THRE) && !(ier_ & IER_THRE) && txFifo_.empty()) thrInterrupt_ = true;
            ier_ = value & 0x0F;
        }
        return;
    case FCR:
        writeFcr(value);
        return;
    case LCR:
        writeLcr(value, now);
        return;
    case MCR:
        writeMcr(value, now);
        return;
    case SCR:
        scr_ = value;
        return;
    default: // LSR and MSR are read-only (their writes are the maker's test modes)
        logUnhandled("out", port, value);
        return;
    }
}

void Uart16550::writeThr(uint8_t value, uint64_t now) {
    thrInterrupt_ = false;
    if (txFifo_.size() >= txDepth()) {
        ++txOverruns_;
        if (!fifosEnabled()) txFifo_.back() = value; // the holding register is overwritten
        return;
    }
    txFifo_.push_back(value);
    // An idle transmitter takes the byte at once, so the interrupt just cleared is raised again
    // and the next byte can follow.
    if (!shiftBusy_) startTransmit(now);
}

void Uart16550::writeFcr(uint8_t value) {
    const bool enable = (value & FCR_ENABLE) != 0;
    if (enable != fifosEnabled()) {
        // Switching the FIFO mode empties both FIFOs.
        rxFifo_.clear();
        txFifo_.clear();
    }
    if (enable) {
        // The byte in the shift register is not touched by a clear and still goes out.
        if (value & FCR_CLEAR_RX) rxFifo_.clear();
        if (value & FCR_CLEAR_TX) txFifo_.clear();
        fcr_ = value & (FCR_ENABLE | FCR_DMA_MODE | FCR_TRIGGER_MASK);
    } else {
        fcr_ = 0;
    }
    if (txFifo_.empty() && (ier_ & IER_THRE)) thrInterrupt_ = true;
}

void Uart16550::writeLcr(uint8_t value, uint64_t now) {
    const uint8_t before = lcr_;
    lcr_ = value;
    if (((before ^ value) & LCR_BREAK) && farEnd_ && !loopback())
        farEnd_->breakFromUart((value & LCR_BREAK) != 0, now);
    if ((before ^ value) & 0x3F) notifyFormat();
}

void Uart16550::writeMcr(uint8_t value, uint64_t now) {
    // Taken before mcr_ changes, because switching loopback swaps the source of the inputs. With
    // the CTS pin low, entering loopback with RTS set raises the CTS input and records a change.
    const uint8_t before = inputLevels();
    mcr_ = value & MCR_MASK;
    setInputLevels(uint8_t(pins_), before);
    notifyLines(now);
}

// The receive FIFO must hold a byte. The FIFO error bit is gathered over the whole queue before
// the front byte's errors are cleared, so those are reported once.
uint8_t Uart16550::rxLineStatus() {
    uint8_t value = LSR_DR | rxFifo_.front().errors;
    if (fifosEnabled())
        for (const RxByte& b : rxFifo_)
            if (b.errors) value |= LSR_FIFO_ERROR;
    rxFifo_.front().errors = 0;
    return value;
}

// Picks the one cause to report, highest priority first: line status, received data or time-out,
// transmitter empty, modem status. A cause hidden by a higher one keeps its state and appears
// later. With a trigger level of 8 and three bytes waiting, no data interrupt is reported until
// four byte times have passed without activity.
uint8_t Uart16550::iirValue() const {
    const uint8_t fifoBits = fifosEnabled() ? IIR_FIFOS_ON : 0;
    const bool lineError = overrun_ || (!rxFifo_.empty() && rxFifo_.front().errors);
    if ((ier_ & IER_LINE_STATUS) && lineError) return fifoBits | IIR_LINE_STATUS;
    if ((ier_ & IER_RX_DATA) && !rxFifo_.empty()) {
        if (!fifosEnabled() || int(rxFifo_.size()) >= TriggerLevel(fcr_))
            return fifoBits | IIR_RX_DATA;
        if (clock_.now() - lastRxActivityNs_ >= CHAR_TIMEOUT_BYTES * byteTimeNs())
            return fifoBits | IIR_CHAR_TIMEOUT;
    }
    if ((ier_ & IER_THRE) && thrInterrupt_) return fifoBits | IIR_THRE;
    if ((ier_ & IER_MODEM_STATUS) && msrDeltas_) return fifoBits | IIR_MODEM_STATUS;
    return fifoBits | IIR_NONE;
}

bool Uart16550::interruptPending() {
    update(clock_.now());
    // IIR_NONE is set when nothing is pending, so the test is inverted.
    return (iirValue() & IIR_NONE) == 0;
}

// --- pins -----------------------------------------------------------------------------------

uint8_t Uart16550::loopbackLevels() const {
    // In loopback the outputs feed the inputs inside the chip.
    return uint8_t(((mcr_ & MCR_RTS) ? MSR_CTS : 0) | ((mcr_ & MCR_DTR) ? MSR_DSR : 0) |
                   ((mcr_ & MCR_OUT1) ? MSR_RI : 0) | ((mcr_ & MCR_OUT2) ? MSR_DCD : 0));
}

void Uart16550::setInputLevels(uint8_t pins) {
    setInputLevels(pins, inputLevels());
}

// The earlier levels come from the caller because writeMcr() must compare with those before its
// change. Change bits are only added here, so they collect until MSR is read. The ring input
// records only its falling edge.
void Uart16550::setInputLevels(uint8_t pins, uint8_t levelsBefore) {
    pins_ = pins;
    const uint8_t after = inputLevels();
    const uint8_t changed = uint8_t(levelsBefore ^ after);
    if (changed & MSR_CTS) msrDeltas_ |= MSR_DCTS;
    if (changed & MSR_DSR) msrDeltas_ |= MSR_DDSR;
    if ((levelsBefore & MSR_RI) && !(after & MSR_RI)) msrDeltas_ |= MSR_TERI;
    if (changed & MSR_DCD) msrDeltas_ |= MSR_DDCD;
}

void Uart16550::notifyLines(uint64_t now) {
    const bool dtr = dtrPin(), rts = rtsPin();
    if (dtr == linesDtr_ && rts == linesRts_) return;
    linesDtr_ = dtr;
    linesRts_ = rts;
    if (farEnd_) farEnd_->linesFromUart(dtr, rts, now);
}

void Uart16550::notifyFormat() {
    if (farEnd_) farEnd_->formatFromUart(baud(), lcr_ & 0x3F);
}

void Uart16550::logUnhandled(const char* what, uint16_t port, int value) {
    ++unhandled_;
    // Every unhandled access is counted, but only the first 32 are kept as text. A value below 0
    // marks a read, which has no byte to print.
    if (unhandledLog_.size() >= UNHANDLED_LOG_LIMIT) return;
    char line[64];
    if (value < 0)
        std::snprintf(line, sizeof line, "%s 0x%04X", what, port);
    else
        std::snprintf(line, sizeof line, "%s 0x%04X 0x%02X", what, port, value);
    unhandledLog_.emplace_back(line);
}

} // namespace sim
