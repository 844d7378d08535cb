/*
 * Connects a host-side serial port to the simulated UART: bytes pass straight through both ways,
 * while the modem lines are crossed or looped back according to the cable. Line states from either
 * side are kept in members, from which driveInstrumentInputs() works out the UART's inputs afresh
 * after a change. An endpoint receives nothing from the UART until attach() has been called.
 */
#include "sim/host_endpoint.h"
#include "sim/uart16550.h"

namespace sim {

HostEndpoint::~HostEndpoint() {
    // Another endpoint may have been attached since, and that one has to stay plugged in.
    if (uart_.farEnd() == this) uart_.attachFarEnd(nullptr);
}

void HostEndpoint::attach() {
    uart_.attachFarEnd(this);
}

void CabledEndpoint::byteFromUart(uint8_t byte, bool framingError, uint64_t ns) {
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
    if (ctsChanged || dsrChanged) hostInputsChanged(ctsChanged, dsrChanged, ns);
}

void CabledEndpoint::hostSend(uint8_t byte) {
    uart_.sendToUart(byte);
}

void CabledEndpoint::setHostRts(bool on) {
    hostRts_ = on;
    driveInstrumentInputs();
}

void CabledEndpoint::setHostDtr(bool on) {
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
