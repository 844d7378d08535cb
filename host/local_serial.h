// A serial device of this computer (termios for the line, TIOCMGET/TIOCMSET for the lines).
#pragma once

#include "host/serial_transport.h"

#include <deque>
#include <string>

namespace qrvhost {

class LocalSerialPort : public SerialTransport {
  public:
    // Opens the device raw at the rate, 8N1, no flow control, RTS and DTR off. Throws LinkError.
    // A device without modem lines (a pseudo-terminal) works for data; its lines read low.
    LocalSerialPort(const std::string& path, int baudRate);
    ~LocalSerialPort() override;
    LocalSerialPort(const LocalSerialPort&) = delete;
    LocalSerialPort& operator=(const LocalSerialPort&) = delete;

    void write(std::span<const uint8_t> bytes) override;
    size_t read(std::span<uint8_t> out) override;
    bool waitEvent(SteadyClock::time_point deadline) override;
    ModemLines lines() const override { return lines_; }
    void setRts(bool on) override { setLine(0x004 /* TIOCM_RTS */, on); }
    void setDtr(bool on) override { setLine(0x002 /* TIOCM_DTR */, on); }
    void setBaudRate(int rate) override;
    int baudRate() const override { return baudRate_; }
    void discardInput() override;

    bool hasModemLines() const { return modemLines_; }

  private:
    void setLine(int bit, bool on);
    // Reads the input lines; true when anything changed.
    bool sampleLines();
    bool takeInput();

    int fd_ = -1;
    std::string path_;
    int baudRate_ = 0;
    bool modemLines_ = true;
    bool interruptCounts_ = true; // the driver counts line changes (TIOCGICOUNT)
    ModemLines lines_;
    uint64_t ctsBase_ = 0, dsrBase_ = 0;
    std::deque<uint8_t> received_;
};

} // namespace qrvhost
