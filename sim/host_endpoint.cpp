/*
 * Joins the UART to a host port through a virtual cable. Bytes from the UART are timed and then
 * handed to the derived endpoint, while the host's line states are stored here and pushed back
 * into the UART's inputs. Timing is noted before an event is passed on, so whatever it triggers is
 * recorded after it.
 */
#include "sim/host_endpoint.h"
#include "sim/uart16550.h"
#include "sim/virtual_clock.h"
#include <algorithm>

namespace sim {

HostEndpoint::~HostEndpoint() {
    // Another endpoint may have been attached since, and that one must stay plugged in.
    if (uart_.farEnd() == this) uart_.attachFarEnd(nullptr);
}

void HostEndpoint::attach() {
    uart_.attachFarEnd(this);
}

void CabledEndpoint::byteFromUart(uint8_t byte, bool framingError, uint64_t ns) {
    if (timing_.recording()) {
        const uint64_t byteNs = uart_.byteTimeNs();
        // `ns` is the end of the byte, so its start lies one byte time earlier, held at 0 because
        // the unsigned difference would wrap.
        timing_.instrumentByte(ns > byteNs ? ns - byteNs : 0, ns);
    }
    byteToHost(byte, framingError, ns);
}

void CabledEndpoint::linesFromUart(bool dtr, bool rts, uint64_t ns) {
    instrumentDtr_ = dtr;
    if (cable_ == Cable::TwoWire) {
        driveInstrumentInputs();
        return;
    }
    const bool ctsChanged = rts != hostCts_, dsrChanged = dtr != hostDsr_;
    hostCts_ = rts;
    hostDsr_ = dtr;
    if (!ctsChanged && !dsrChanged) return;
    timing_.instrumentLines(ns);
    hostInputsChanged(ctsChanged, dsrChanged, ns);
}

void CabledEndpoint::hostSend(uint8_t byte) {
    if (timing_.recording()) {
        // The byte follows the host's earlier ones on the line, as the UART will deliver it.
        const uint64_t now = uart_.clock().now();
        // With a byte time of 1000, two bytes sent at 5000 occupy the line from 5000 to 6000 and
        // from 6000 to 7000.
        const uint64_t start = std::max(now, hostLineFreeNs_);
        hostLineFreeNs_ = start + uart_.byteTimeNs();
        timing_.hostByte(now, start, hostLineFreeNs_, hostInput_);
    }
    uart_.sendToUart(byte);
}

void CabledEndpoint::setHostRts(bool on) {
    // On the two-wire cable the host's RTS does not reach the instrument, so its changes are not
    // timed.
    if (on != hostRts_ && cable_ == Cable::SixWire)
        timing_.hostLines(uart_.clock().now(), hostInput_);
    hostRts_ = on;
    driveInstrumentInputs();
}

void CabledEndpoint::setHostDtr(bool on) {
    if (on != hostDtr_ && cable_ == Cable::SixWire)
        timing_.hostLines(uart_.clock().now(), hostInput_);
    hostDtr_ = on;
    driveInstrumentInputs();
}

void CabledEndpoint::setHostBreak(bool on) {
    hostBreak_ = on;
    uart_.setBreakInput(on);
}

void CabledEndpoint::hostOutputsOff() {
    hostRts_ = hostDtr_ = false;
    if (hostBreak_) setHostBreak(false);
    driveInstrumentInputs();
}

void CabledEndpoint::driveInstrumentInputs() {
    if (cable_ == Cable::TwoWire)
        uart_.setModemInputs(instrumentDtr_, false, false, false);
    else
        uart_.setModemInputs(hostRts_, false, hostDtr_, false);
}

} // namespace sim
