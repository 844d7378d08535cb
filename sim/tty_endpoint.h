// The host end of COM1 on a real serial port of this computer: the port stands in for the
// UART's pins (its rate and format follow the UART's, its DTR and RTS follow the UART's, and its
// CTS, DSR, RI and DCD drive the UART's inputs); the real cable does the rest.
#pragma once

#include "sim/host_endpoint.h"
#include <string>
#include <termios.h>

namespace sim {

// The termios settings for a UART rate and LCR format: raw, receiver on, modem lines ignored
// for the open and close, no flow control. The rate is the nearest one termios has.
void UartSettingsToTermios(double baud, uint8_t format, termios* t);
// The termios speed nearest to a rate in bits per second.
speed_t NearestTermiosSpeed(double baud);

class TtyEndpoint : public HostEndpoint {
  public:
    explicit TtyEndpoint(Uart16550& uart) : HostEndpoint(uart) {}
    ~TtyEndpoint() override;

    // Opens the device; "" or an error text.
    std::string open(const std::string& device);
    std::string url() const override { return "tty:" + device_; }
    void poll() override;
    // False when the device has no modem lines (the UART's inputs then stay low).
    bool hasModemLines() const { return modemLines_; }

    void byteFromUart(uint8_t byte, bool framingError, uint64_t ns) override;
    void linesFromUart(bool dtr, bool rts, uint64_t ns) override;
    void breakFromUart(bool on, uint64_t ns) override;
    void formatFromUart(double baud, uint8_t format) override;

  private:
    void writePending();
    void readModemLines();

    int fd_ = -1;
    std::string device_;
    bool modemLines_ = false;
    bool dtr_ = false, rts_ = false;
    double baud_ = 0.0;
    uint8_t format_ = 0x03;
    std::string out_;
};

} // namespace sim
