// The host end of COM1 as a pseudo-terminal: a host program opens the printed path as its
// serial port. A pseudo-terminal has no modem lines, so the cable is the two-wire one.
#pragma once

#include "sim/host_endpoint.h"
#include <string>

namespace sim {

class PtyEndpoint : public CabledEndpoint {
  public:
    explicit PtyEndpoint(Uart16550& uart) : CabledEndpoint(uart, Cable::TwoWire) {}
    ~PtyEndpoint() override;

    // Creates the pseudo-terminal in raw mode; "" or an error text.
    std::string open();
    const std::string& path() const { return path_; }
    std::string url() const override { return "pty:" + path_; }
    void poll() override;

  private:
    void byteToHost(uint8_t byte, bool framingError, uint64_t ns) override;
    void writePending();

    int masterFd_ = -1;
    // Kept open so that the master side never reads a hang-up while no host program has the
    // terminal open.
    int slaveFd_ = -1;
    std::string path_;
    std::string out_;
};

} // namespace sim
