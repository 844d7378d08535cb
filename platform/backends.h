// The two ways the port and delay operations reach an instrument.
#pragma once

#include <csignal>
#include <cstdint>

namespace platform {

// SimPortIn and SimPortOut: platform/sim_port_path.h.
void SimDelayMs(int n);
int32_t SimTimeOfDayHundredths();

// The instrument's own computer: port access through ioperm, a monotonic clock for delays.
bool DirectOpen(const char** error);
uint8_t DirectPortIn(uint16_t port);
void DirectPortOut(uint16_t port, uint8_t value);
void DirectDelayMs(int n);
int32_t DirectTimeOfDayHundredths();

// Throws SystemReset or TerminateRequest when one is pending.
void CheckInterruptions();
// Set by a termination signal; CheckInterruptions clears it as it throws.
extern volatile std::sig_atomic_t terminateRequested;

} // namespace platform
