// The direct backend: the instrument's own x86 Linux computer. Port access needs ioperm (root);
// delays use the monotonic clock.
#include "platform/backends.h"
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define QRV_HAVE_PORT_IO 1
#endif

namespace platform {

bool DirectOpen(const char** error) {
#ifdef QRV_HAVE_PORT_IO
    // The serial ports, clock, keyboard controller, chipset and board all lie below 0x400.
    if (ioperm(0, 0x400, 1) != 0) {
        *error = "port access refused (ioperm needs root on the instrument's computer)";
        return false;
    }
    return true;
#else
    *error = "port access is not available on this machine";
    return false;
#endif
}

uint8_t DirectPortIn(uint16_t port) {
    CheckInterruptions();
#ifdef QRV_HAVE_PORT_IO
    return inb(port);
#else
    (void)port;
    return 0xFF;
#endif
}

void DirectPortOut(uint16_t port, uint8_t value) {
    CheckInterruptions();
#ifdef QRV_HAVE_PORT_IO
    outb(value, port);
#else
    (void)port;
    (void)value;
#endif
}

void DirectDelayMs(int n) {
    CheckInterruptions();
    if (n <= 0) return;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += n / 1000;
    deadline.tv_nsec += long(n % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
        CheckInterruptions();
    }
}

int32_t DirectTimeOfDayHundredths() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    return int32_t(local.tm_hour * 360000 + local.tm_min * 6000 + local.tm_sec * 100 +
                   now.tv_nsec / 10000000L);
}

} // namespace platform
