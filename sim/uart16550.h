// Model of a 16550 UART behind eight I/O ports: receive and transmit with 16-byte FIFOs,
// divisor latch, line and modem control, line and modem status, interrupt identification.
// Byte times follow the programmed rate on the virtual clock; the state is brought up to date
// lazily from clock.now() on every access (and by sync()).
//
// Read side effects: RBR pops the oldest received byte; LSR clears the overrun flag and the
// error flags of the byte at the head of the receive FIFO; MSR clears the four delta bits;
// IIR clears a pending transmitter-empty interrupt it reports.
#pragma once

#include "sim/port_bus.h"
#include "sim/serial_far_end.h"
#include "sim/uart_registers.h"
#include "sim/virtual_clock.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sim {

class Uart16550 : public PortDevice {
  public:
    Uart16550(VirtualClock& clock, uint16_t base);

    uint16_t base() const { return base_; }
    VirtualClock& clock() const { return clock_; }

    // The bus side. Inline: the program polls the status registers in its wait loops; the
    // other registers and whatever falls due on the line leave the header.
    uint8_t read(uint16_t port) override {
        update(clock_.now());
        const int reg = port - base_;
        if (reg == uart::MSR) {
            const uint8_t value = uint8_t(inputLevels() | msrDeltas_);
            msrDeltas_ = 0;
            return value;
        }
        if (reg == uart::LSR) return readLsr();
        return readRegister(port);
    }
    void write(uint16_t port, uint8_t value) override;
    // Master reset: IER, IIR, FCR, LCR, MCR, LSR and the MSR deltas go to their power-on
    // values and both FIFOs empty; the divisor latch and the scratch register keep theirs.
    void reset() override;

    // The far side. One far end at a time; nullptr detaches it (the inputs go low).
    void attachFarEnd(SerialFarEnd* farEnd);
    SerialFarEnd* farEnd() const { return farEnd_; }
    // A byte from the far end starts on the line once the line is free, and not before
    // `earliestNs` (0: now); it reaches the receive FIFO one byte time later.
    void sendToUart(uint8_t byte, uint64_t earliestNs = 0);
    void sendToUart(const uint8_t* bytes, size_t n);
    // The input pins' levels; a change sets the matching MSR delta (TERI on RI's falling edge).
    void setModemInputs(bool cts, bool dsr, bool ri, bool dcd);
    void setCts(bool on);
    void setDsr(bool on);
    void setRi(bool on);
    void setDcd(bool on);
    // The far end holds the receive line at spacing (a break): a zero byte flagged BI and FE
    // arrives after one byte time.
    void setBreakInput(bool on);
    // Bytes from the far end that are still on the way to the receive FIFO; purge drops them
    // (never what is already in the FIFO).
    size_t pendingToUart() const { return rxLine_.size(); }
    void purgeToUart();

    // Probability per byte, in both directions, that a line error flips one bit of the byte.
    // The source is read for each byte; the flips come from a generator seeded here.
    void setLineErrors(std::function<double()> probability, uint64_t seed);

    // Brings the model up to the clock's present (delivers finished bytes to the far end).
    void sync();

    // What the pins and registers hold, for far ends and tests.
    bool dtrPin() const { return !loopback() && (mcr_ & uart::MCR_DTR); }
    bool rtsPin() const { return !loopback() && (mcr_ & uart::MCR_RTS); }
    bool loopback() const { return (mcr_ & uart::MCR_LOOP) != 0; }
    bool fifosEnabled() const { return (fcr_ & uart::FCR_ENABLE) != 0; }
    uint16_t divisor() const { return divisor_; }
    double baud() const { return double(uart::BASE_BAUD) / (divisor_ == 0 ? 65536 : divisor_); }
    uint64_t byteTimeNs() const { return uart::ByteTimeNs(divisor_); }
    uint8_t lcr() const { return lcr_; }
    uint8_t mcr() const { return mcr_; }
    size_t rxFifoCount() const { return rxFifo_.size(); }
    size_t txFifoCount() const { return txFifo_.size(); }
    // The IIR's pending-interrupt state (the port's interrupt line, as OUT2 would gate it).
    bool interruptPending();

    // Counters: bytes that left and reached the UART, bytes lost to overruns in either
    // direction (a full receive FIFO, a write into a full transmit FIFO).
    uint64_t bytesSent() const { return bytesSent_; }
    uint64_t bytesReceived() const { return bytesReceived_; }
    uint64_t rxOverruns() const { return rxOverruns_; }
    // Bytes the line errors damaged, in either direction.
    uint64_t damagedBytes() const { return damaged_; }
    uint64_t txOverruns() const { return txOverruns_; }
    // Accesses the model does not decode (writes to the status registers), first few kept.
    const std::vector<std::string>& unhandledLog() const { return unhandledLog_; }
    uint64_t unhandledCount() const { return unhandled_; }

  private:
    struct RxByte {
        uint8_t byte;
        uint8_t errors; // LSR_PE / LSR_FE / LSR_BI
    };
    struct LineByte {
        uint8_t byte;
        bool isBreak;
        uint64_t earliestNs;
    };

    // Brings the far end and the line up to `now` (a far end's callback that reaches back into
    // the model finds it updating and returns).
    void update(uint64_t now) {
        if (updating_) return;
        updating_ = true;
        if (farEnd_) farEnd_->advanceTo(now);
        if (nextDueNs() <= now) deliverDue(now);
        if (now > updatedTo_) updatedTo_ = now;
        updating_ = false;
    }
    // The next byte to leave the shift register or to reach the receive FIFO.
    uint64_t nextDueNs() const {
        const uint64_t txDue = shiftBusy_ ? shiftEndNs_ : NEVER;
        const uint64_t rxDue = rxLine_.empty() ? NEVER : rxHeadDueNs_;
        return txDue < rxDue ? txDue : rxDue;
    }
    void deliverDue(uint64_t now);
    uint8_t readRegister(uint16_t port);
    void finishTransmit(uint64_t ns);
    void startTransmit(uint64_t ns);
    void arriveFromLine(const LineByte& b, uint64_t ns);
    void receive(uint8_t byte, uint8_t errors, uint64_t ns);
    void scheduleRxHead();
    void writeThr(uint8_t value, uint64_t now);
    void writeFcr(uint8_t value);
    void writeMcr(uint8_t value, uint64_t now);
    void writeLcr(uint8_t value, uint64_t now);
    uint8_t readLsr() {
        uint8_t value = 0;
        if (!rxFifo_.empty()) value = rxLineStatus();
        if (overrun_) value |= uart::LSR_OE;
        if (txFifo_.empty()) value |= shiftBusy_ ? uart::LSR_THRE : uart::LSR_THRE | uart::LSR_TEMT;
        overrun_ = false;
        return value;
    }
    // LSR's receive bits while the FIFO holds bytes; clears the head byte's error flags.
    uint8_t rxLineStatus();
    uint8_t iirValue() const;
    // MSR bits 4..7 as the model sees them (loopback included).
    uint8_t inputLevels() const {
        if (!loopback()) return pins_;
        return loopbackLevels();
    }
    uint8_t loopbackLevels() const;
    void setInputLevels(uint8_t pins);
    void setInputLevels(uint8_t pins, uint8_t levelsBefore);
    void notifyLines(uint64_t now);
    void notifyFormat();
    bool corrupt(uint8_t* byte);
    size_t rxDepth() const { return fifosEnabled() ? uart::FIFO_DEPTH : 1; }
    size_t txDepth() const { return fifosEnabled() ? uart::FIFO_DEPTH : 1; }
    void logUnhandled(const char* what, uint16_t port, int value);

    static constexpr uint64_t NEVER = ~uint64_t(0);

    VirtualClock& clock_;
    const uint16_t base_;
    SerialFarEnd* farEnd_ = nullptr;
    uint64_t updatedTo_ = 0;
    bool updating_ = false;

    uint16_t divisor_ = uart::POWER_ON_DIVISOR;
    uint8_t ier_ = 0;
    uint8_t fcr_ = 0;
    uint8_t lcr_ = 0;
    uint8_t mcr_ = 0;
    uint8_t scr_ = 0;
    uint8_t msrDeltas_ = 0;
    uint8_t pins_ = 0; // the far end's input levels, MSR bit positions
    uint8_t lastRbr_ = 0;
    bool overrun_ = false;
    bool thrInterrupt_ = false;                // a transmitter-empty interrupt waits to be seen
    bool linesDtr_ = false, linesRts_ = false; // what the far end last heard

    std::deque<RxByte> rxFifo_;
    std::deque<uint8_t> txFifo_;
    bool shiftBusy_ = false;
    uint8_t shiftByte_ = 0;
    double shiftBaud_ = 0.0;
    uint64_t shiftEndNs_ = 0;

    std::deque<LineByte> rxLine_;
    uint64_t rxHeadDueNs_ = 0; // when the head of rxLine_ reaches the FIFO
    uint64_t rxLineFreeNs_ = 0;
    bool breakInput_ = false;
    uint64_t lastRxActivityNs_ = 0; // last byte arrival or RBR read (character time-out)

    std::function<double()> lineErrors_;
    std::mt19937_64 random_;

    uint64_t bytesSent_ = 0, bytesReceived_ = 0, rxOverruns_ = 0, txOverruns_ = 0;
    uint64_t damaged_ = 0;
    uint64_t unhandled_ = 0;
    std::vector<std::string> unhandledLog_;
};

// What a receiver running at `receiverBaud` makes of a byte sent at `senderBaud`: it takes
// the start bit's falling edge, samples the middle of each of its own bit times and checks the
// stop bit. False when the start bit is gone before its middle (nothing is received).
// Each byte is taken on its own, with the line idle after it.
bool SampleAcrossRates(uint8_t sent, double senderBaud, double receiverBaud, uint8_t* received,
                       bool* framingError);

} // namespace sim
