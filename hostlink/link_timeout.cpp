#include "core/io_ports.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/rtc.h"
#include "hostlink/serial_port.h"

namespace {

// Five seconds of status polls at about 1 us per port access: used when the clock cannot
// time the measurement (no clock, or seconds that do not advance).
constexpr int32_t FALLBACK_TIMEOUT_COUNT = 5000000;
// Clock readings allowed while waiting for one change of the second.
constexpr int64_t MAX_READINGS_PER_SECOND = 2000000;

// Counts passes of (`polls` modem-status reads and one clock reading) until the clock's second
// changes; -1 when it does not change.
int64_t CountUntilNextSecond(InstrumentTime* second, int polls) {
    for (int64_t count = 1; count <= MAX_READINGS_PER_SECOND; ++count) {
        for (int i = 0; i < polls; ++i)
            PortIn(COM1_BASE + UART_MSR);
        const InstrumentTime now = NowSeconds();
        if (now != *second) {
            *second = now;
            return count;
        }
    }
    return -1;
}

} // namespace

// T = the number of single modem-status polls in five seconds, from the cost of ten polls
// (passes with polls and a clock reading against bare clock readings, each over one second).
int32_t MeasureLinkTimeout() {
    if (!State.ClockResponding) return FALLBACK_TIMEOUT_COUNT;
    InstrumentTime second = NowSeconds();
    if (CountUntilNextSecond(&second, 0) < 0) return FALLBACK_TIMEOUT_COUNT;
    const int64_t c1 = CountUntilNextSecond(&second, 10);
    if (c1 < 0) return FALLBACK_TIMEOUT_COUNT;
    const int64_t c2 = CountUntilNextSecond(&second, 0);
    if (c2 < 0 || c1 >= c2) return FALLBACK_TIMEOUT_COUNT;
    const double t = 50.0 / (1.0 / double(c1) - 1.0 / double(c2));
    if (!(t >= 1.0) || t > 2147483647.0) return FALLBACK_TIMEOUT_COUNT;
    return static_cast<int32_t>(t);
}
