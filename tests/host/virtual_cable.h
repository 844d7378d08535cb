// A cable between the host's link code (through SerialTransport) and an instrument model
// running in a thread of the test: bytes both ways, the null-modem lines, and faults to inject.
#pragma once

#include "host/serial_transport.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace hosttest {

class VirtualCable {
  public:
    // Faults: the byte with the given index in each direction (counted from 0 over the whole
    // test) is changed by xor with the mask, or dropped when the mask is 0.
    struct Fault {
        size_t index = SIZE_MAX;
        uint8_t mask = 0;
    };
    Fault toInstrumentFault, toHostFault;

    std::mutex mutex;
    std::condition_variable changed;
    bool hostRts = false, hostDtr = false, instrumentRts = false, instrumentDtr = false;
    uint64_t instrumentRtsChanges = 0, instrumentDtrChanges = 0;
    std::deque<uint8_t> toInstrument, toHost;
    size_t bytesToInstrument = 0, bytesToHost = 0;
    uint64_t version = 0; // bumped by everything the instrument does
    int hostBaudRate = 115200;
};

// The host's side of the cable.
class CableHostEnd : public qrvhost::SerialTransport {
  public:
    explicit CableHostEnd(VirtualCable& cable) : cable_(cable) {}
    void write(std::span<const uint8_t> bytes) override;
    size_t read(std::span<uint8_t> out) override;
    bool waitEvent(qrvhost::SteadyClock::time_point deadline) override;
    qrvhost::ModemLines lines() const override;
    void setRts(bool on) override;
    void setDtr(bool on) override;
    void setBaudRate(int rate) override;
    int baudRate() const override;
    void discardInput() override;

  private:
    VirtualCable& cable_;
    uint64_t seen_ = 0;
};

// The instrument's side: its UART's view of the cable (CTS = host RTS, RI = host DTR).
class CableInstrumentEnd {
  public:
    explicit CableInstrumentEnd(VirtualCable& cable) : cable_(cable) {}
    bool cts();
    bool ri();
    void setRts(bool on);
    void setDtr(bool on);
    bool getByte(uint8_t* byte);
    void putByte(uint8_t byte);
    void resetFifos(); // drops what the host sent and the instrument has not read
    // Waits until `condition` holds (evaluated under the cable's lock) or the time is up.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    bool dataWaiting(); // call only inside a waitFor condition

  private:
    VirtualCable& cable_;
};

} // namespace hosttest
