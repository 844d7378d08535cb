// The port and delay operations, routed to the backend chosen at start.
#include "core/platform/platform.h"
#include "platform/backends.h"
#include "platform/platform_setup.h"
#include "platform/sim_port_path.h"
#include "sim/world.h"
#include <csignal>

namespace platform {

namespace {
Options options;
} // namespace

// A volatile sig_atomic_t, since a signal handler may write it while normal code reads it.
volatile std::sig_atomic_t terminateRequested = 0;

void Configure(const Options& o) {
    options = o;
}
const Options& CurrentOptions() {
    return options;
}
void RequestTerminate() {
    terminateRequested = 1;
}

// Termination goes before a reset, which is then left for a later call. Each request is dealt with
// before its throw: the flag is cleared first, so port access during the cleanup does not throw
// for the same request again.
void CheckInterruptions() {
    if (terminateRequested) {
        terminateRequested = 0;
        throw TerminateRequest{};
    }
    if (sim::World* world = AttachedWorld(); world && world->resetRequested()) {
        world->resetComputer();
        throw SystemReset{};
    }
}

// The argument is evaluated before the check, so the read has already happened when an exception
// discards its value.
uint8_t CheckInterruptionsAfterIn(uint8_t value) {
    CheckInterruptions();
    return value;
}

} // namespace platform

using platform::Backend;

// The backend is looked up on each call, so Configure has to come before the first port access.
void PortOut(uint16_t port, uint8_t value) {
    if (platform::options.backend == Backend::Sim)
        platform::SimPortOut(port, value);
    else
        platform::DirectPortOut(port, value);
}

uint8_t PortIn(uint16_t port) {
    if (platform::options.backend == Backend::Sim) return platform::SimPortIn(port);
    return platform::DirectPortIn(port);
}

void DelayMs(int n) {
    if (platform::options.backend == Backend::Sim)
        platform::SimDelayMs(n);
    else
        platform::DirectDelayMs(n);
}

int32_t TimeOfDayHundredths() {
    if (platform::options.backend == Backend::Sim) return platform::SimTimeOfDayHundredths();
    return platform::DirectTimeOfDayHundredths();
}
