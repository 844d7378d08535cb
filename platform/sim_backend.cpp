// The sim backend: delays advance the simulated instrument's virtual clock; its port accesses are
// inline in platform/sim_port_path.h.
#include "platform/platform_setup.h"
#include "platform/sim_port_path.h"

namespace platform {

sim::World* simWorld = nullptr;

void AttachWorld(sim::World* w) {
    simWorld = w;
}
sim::World* AttachedWorld() {
    return simWorld;
}

void SimDelayMs(int n) {
    // In steps of a millisecond, so that the world's endpoints stay served during long delays.
    for (int i = 0; i < n; ++i) {
        simWorld->clock.advance(sim::NS_PER_MS);
        SimCheckPending();
    }
}

// The simulated computer's own clock: the virtual clock, from midnight at power-up.
int32_t SimTimeOfDayHundredths() {
    return int32_t((simWorld->clock.now() / (10 * sim::NS_PER_MS)) % 8640000u);
}

} // namespace platform
