// What the host's end of the link needs from a serial port: bytes both ways, the two output
// lines RTS and DTR, the two input lines CTS and DSR, and the line speed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qrvhost {

using SteadyClock = std::chrono::steady_clock;

// The host's input lines. The change counters count every level change seen, so that a short
// pulse (a line falling and rising again between two looks) is not lost.
struct ModemLines {
    bool cts = false;
    bool dsr = false;
    uint64_t ctsChanges = 0;
    uint64_t dsrChanges = 0;
};

class SerialTransport {
  public:
    virtual ~SerialTransport() = default;

    virtual void write(std::span<const uint8_t> bytes) = 0;
    // Copies bytes that have arrived, without waiting; the number copied.
    virtual size_t read(std::span<uint8_t> out) = 0;
    // Waits until input (data or a line report) has been taken in, or until the deadline;
    // false at the deadline. Throws LinkError when the port is gone.
    virtual bool waitEvent(SteadyClock::time_point deadline) = 0;
    virtual ModemLines lines() const = 0;
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;
    // Sets the port's speed; returns when it is in force.
    virtual void setBaudRate(int rate) = 0;
    virtual int baudRate() const = 0;
    // Drops received bytes not read yet.
    virtual void discardInput() = 0;
};

} // namespace qrvhost
