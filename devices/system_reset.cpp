#include "core/platform/platform.h"
#include "devices/watchdog.h"

namespace {
constexpr uint8_t KBC_INPUT_BUFFER_FULL = 0x02;
constexpr uint8_t KBC_PULSE_RESET = 0xFE;
} // namespace

void SystemReset() {
    while (PortIn(KBC_STATUS_PORT) & KBC_INPUT_BUFFER_FULL) {
    }
    PortOut(KBC_STATUS_PORT, KBC_PULSE_RESET);
    // The reset takes the processor away; should it not come, nothing else runs.
    for (;;)
        DelayMs(1);
}
