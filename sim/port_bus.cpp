/*
 * Fills the per-port device and route tables that the header's inline access path indexes
 * directly, and keeps the count and short log of accesses that found no device.
 */
#include "sim/port_bus.h"
#include <cstdio>

namespace sim {

namespace {
constexpr size_t UNHANDLED_LOG_LIMIT = 64;
}

void PortBus::attach(uint16_t first, uint16_t last, PortDevice* device) {
    // The counter is wider than a port number, so a range that ends at 0xFFFF still terminates.
    for (uint32_t p = first; p <= last; ++p) {
        devices_[p] = device;
        routes_[p] = 0;
    }
}

void PortBus::setRoute(uint16_t first, uint16_t last, uint8_t route) {
    for (uint32_t p = first; p <= last; ++p)
        routes_[p] = route;
}

void PortBus::detach(uint16_t first, uint16_t last) {
    attach(first, last, nullptr);
}

void PortBus::logUnhandled(const char* what, uint16_t port, int value) {
    ++unhandled_;
    if (unhandledLog_.size() >= UNHANDLED_LOG_LIMIT) return;
    char line[64];
    if (value < 0)
        std::snprintf(line, sizeof line, "%s 0x%04X", what, port);
    else
        std::snprintf(line, sizeof line, "%s 0x%04X 0x%02X", what, port, value);
    unhandledLog_.emplace_back(line);
}

} // namespace sim
