// The sim backend: port accesses go to the simulated instrument's bus; delays advance its
// virtual clock.
#include "platform/backends.h"
#include "platform/platform_setup.h"
#include "sim/world.h"

namespace platform {

namespace {
sim::World* world = nullptr;

// The same check as CheckInterruptions after every access, without a call while nothing is
// pending.
inline void CheckPending() {
    if (terminateRequested || world->resetRequested()) CheckInterruptions();
}
} // namespace

void AttachWorld(sim::World* w) {
    world = w;
}
sim::World* AttachedWorld() {
    return world;
}

uint8_t SimPortIn(uint16_t port) {
    const uint8_t value = world->bus.in(port);
    CheckPending();
    return value;
}

void SimPortOut(uint16_t port, uint8_t value) {
    world->bus.out(port, value);
    CheckPending();
}

void SimDelayMs(int n) {
    // In steps of a millisecond, so that the world's endpoints stay served during long delays.
    for (int i = 0; i < n; ++i) {
        world->clock.advance(sim::NS_PER_MS);
        CheckPending();
    }
}

// The simulated computer's own clock: the virtual clock, from midnight at power-up.
int32_t SimTimeOfDayHundredths() {
    return int32_t((world->clock.now() / (10 * sim::NS_PER_MS)) % 8640000u);
}

} // namespace platform
