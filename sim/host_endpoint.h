// The far end of COM1: what the host link is connected to. Endpoints are served from the
// virtual clock's service hook (poll), in the simulator's own thread.
#pragma once

#include "sim/link_timing.h"
#include "sim/serial_far_end.h"
#include <string>

namespace sim {

class Uart16550;

class HostEndpoint : public SerialFarEnd {
  public:
    explicit HostEndpoint(Uart16550& uart) : uart_(uart) {}
    ~HostEndpoint() override;
    HostEndpoint(const HostEndpoint&) = delete;
    HostEndpoint& operator=(const HostEndpoint&) = delete;

    // Plugs the endpoint into the UART (after construction, since the UART calls back).
    void attach();
    // Where the host reaches it, as printed at start ("rfc2217://127.0.0.1:7001").
    virtual std::string url() const = 0;
    // Accepts, reads and writes whatever is ready, without blocking.
    virtual void poll() = 0;
    // A descriptor that becomes readable when the host sends something the endpoint would take
    // now (-1: none); the paced clock's waits end early on it.
    virtual int wakeDescriptor() const { return -1; }
    // The measurement of where the link's time goes, when the endpoint keeps one.
    virtual LinkTiming* timing() { return nullptr; }

  protected:
    Uart16550& uart_;
};

// The virtual cable between COM1 and a host port that has modem lines of its own. The six-wire
// cable is a null modem (instrument RTS to host CTS, DTR to DSR, host RTS to instrument CTS,
// host DTR to instrument RI); the two-wire cable carries TX and RX only and ties the
// instrument's DTR to its own CTS.
enum class Cable { SixWire, TwoWire };

class CabledEndpoint : public HostEndpoint {
  public:
    CabledEndpoint(Uart16550& uart, Cable cable) : HostEndpoint(uart), cable_(cable) {}

    Cable cable() const { return cable_; }
    // The host's inputs as the cable drives them.
    bool hostCts() const { return hostCts_; }
    bool hostDsr() const { return hostDsr_; }
    bool hostRts() const { return hostRts_; }
    bool hostDtr() const { return hostDtr_; }

    void byteFromUart(uint8_t byte, bool framingError, uint64_t ns) final;
    void linesFromUart(bool dtr, bool rts, uint64_t ns) final;
    LinkTiming* timing() override { return &timing_; }

  protected:
    // What is known of the host's input handled next (for the timing), until the next call.
    void setHostInput(LinkTiming::HostInput input) { hostInput_ = input; }
    // What the host's port does to the cable.
    void hostSend(uint8_t byte);
    void setHostRts(bool on);
    void setHostDtr(bool on);
    void setHostBreak(bool on);
    bool hostBreak() const { return hostBreak_; }
    // The host closed its port: its outputs drop.
    void hostOutputsOff();

    // What reaches the host's port.
    virtual void byteToHost(uint8_t byte, bool framingError, uint64_t ns) = 0;
    // The host's CTS or DSR changed (only on the six-wire cable).
    virtual void hostInputsChanged(bool ctsChanged, bool dsrChanged, uint64_t ns) {
        (void)ctsChanged, (void)dsrChanged, (void)ns;
    }

  private:
    void driveInstrumentInputs();

    const Cable cable_;
    LinkTiming timing_;
    LinkTiming::HostInput hostInput_;
    uint64_t hostLineFreeNs_ = 0; // when the host's bytes handed over so far have left its side
    bool hostCts_ = false, hostDsr_ = false;
    bool hostRts_ = false, hostDtr_ = false, hostBreak_ = false;
    bool instrumentDtr_ = false;
};

} // namespace sim
