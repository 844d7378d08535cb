// The sim backend's port accesses, inline so that the port operations reach the simulated world
// without further calls: the access (sim::World::portIn / portOut), then the interruption check,
// which calls out only while a reset or termination is pending.
#pragma once

#include "platform/backends.h"
#include "sim/world.h"

namespace platform {

// The world the sim backend drives (set by AttachWorld).
extern sim::World* simWorld;

inline bool SimInterruptionPending() {
    return terminateRequested || simWorld->resetRequested();
}

inline void SimCheckPending() {
    if (SimInterruptionPending()) CheckInterruptions();
}

// CheckInterruptions, then `value`: out of line, so that the port read keeps nothing across a
// call of its own.
uint8_t CheckInterruptionsAfterIn(uint8_t value);

inline uint8_t SimPortIn(uint16_t port) {
    const uint8_t value = simWorld->portIn(port);
    if (SimInterruptionPending()) return CheckInterruptionsAfterIn(value);
    return value;
}

inline void SimPortOut(uint16_t port, uint8_t value) {
    simWorld->portOut(port, value);
    SimCheckPending();
}

} // namespace platform
