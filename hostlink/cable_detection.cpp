#include "core/platform/platform.h"
#include "hostlink/serial_port.h"

// The two-wire cable ties the instrument's DTR to its own CTS, so CTS follows DTR.
int32_t DetectTwoWireCable() {
    SetDtr(0);
    DelayMs(1);
    const int32_t low = ReadCts();
    SetDtr(1);
    DelayMs(1);
    const int32_t high = ReadCts();
    SetDtr(0);
    return low == 0 && high == 1 ? 1 : 0;
}
