// The sim backend's port accesses, inline so that the port operations reach the simulated world
// without further calls: the access (sim::World::portIn / portOut), then the interruption check,
// which calls out only while a reset or termination is pending.
#pragma once

#include "platform/backends.h"
#include "sim/world.h"

namespace platform {

// The world the sim backend drives (set by AttachWorld).
extern sim::World* simWorld;

inline void SimCheckPending() {
    if (terminateRequested || simWorld->resetRequested()) CheckInterruptions();
}

inline uint8_t SimPortIn(uint16_t port) {
    const uint8_t value = simWorld->portIn(port);
    SimCheckPending();
    return value;
}

inline void SimPortOut(uint16_t port, uint8_t value) {
    simWorld->portOut(port, value);
    SimCheckPending();
}

} // namespace platform
