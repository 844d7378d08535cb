// The simulated ISA bus: routes the control program's port accesses to device models.
#pragma once

#include "sim/virtual_clock.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// A device model answering a range of I/O ports. Models read the virtual clock to bring their
// state up to date lazily on each access.
class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t read(uint16_t port) = 0;
    virtual void write(uint16_t port, uint8_t value) = 0;
    // Back to power-on state (the computer was reset). Models of battery-backed or outside
    // devices keep what survives a reset.
    virtual void reset() {}
};

class PortBus {
  public:
    // What a port that no device decodes reads as on a floating ISA bus.
    static constexpr uint8_t FLOATING_BUS = 0xFF;
    // Cost of one port access in virtual time (ISA bus cycle).
    static constexpr uint64_t ACCESS_NS = 1000;

    explicit PortBus(VirtualClock& clock) : clock_(clock) {}
    // A slower bus: each access costs `ns` (fuzzing covers the same virtual time in fewer
    // accesses).
    void setAccessNs(uint64_t ns) { accessNs_ = ns; }

    // Attaching or detaching a port puts it back on the device table (route 0).
    void attach(uint16_t first, uint16_t last, PortDevice* device);
    void detach(uint16_t first, uint16_t last);
    // A port the world's port path serves by a direct call to the device it attached there:
    // route 0 goes through the device table, others are the world's own numbers.
    void setRoute(uint16_t first, uint16_t last, uint8_t route);
    uint8_t route(uint16_t port) const { return routes_[port]; }
    PortDevice* device(uint16_t port) const { return devices_[port]; }
    // The bus cycle of an access, before the device sees it.
    void cycle() {
        ++accesses_;
        clock_.advance(accessNs_);
    }
    // The parts of the cycle for a caller that moves the clock itself.
    uint64_t accessNs() const { return accessNs_; }
    void countAccess() { ++accesses_; }
    // The access through the device table, after its cycle.
    uint8_t tableIn(uint16_t port) {
        if (PortDevice* d = devices_[port]) return d->read(port);
        logUnhandled("in", port, -1);
        return FLOATING_BUS;
    }
    void tableOut(uint16_t port, uint8_t value) {
        if (PortDevice* d = devices_[port])
            d->write(port, value);
        else
            logUnhandled("out", port, value);
    }
    // Inline: every port access of the control program passes here.
    uint8_t in(uint16_t port) {
        cycle();
        return tableIn(port);
    }
    void out(uint16_t port, uint8_t value) {
        cycle();
        tableOut(port, value);
    }

    uint64_t accessCount() const { return accesses_; }
    // Accesses to ports nobody models: counted, the first few kept for the log.
    uint64_t unhandledCount() const { return unhandled_; }
    const std::vector<std::string>& unhandledLog() const { return unhandledLog_; }

  private:
    void logUnhandled(const char* what, uint16_t port, int value);

    VirtualClock& clock_;
    std::array<PortDevice*, 65536> devices_{};
    std::array<uint8_t, 65536> routes_{};
    uint64_t accesses_ = 0;
    uint64_t accessNs_ = ACCESS_NS;
    uint64_t unhandled_ = 0;
    std::vector<std::string> unhandledLog_;
};

} // namespace sim
