// Instrument time (A3) and setting the real-time clock (C6).
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/rtc.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

void CommandA3() {
    int32_t position = 0;
    PutInt32(HostLink.FrameBuffer, &position, State.CurrentTime);
    SendFrame(HostLink.FrameBuffer, position, 0);
}

// Parameters: year - 2000, month, day, hour, minute, second. A command without all six is not
// applied, so that a short frame cannot set the clock to zeros.
void CommandC6() {
    if (HostLink.CommandLength < 8) return;
    const uint8_t* p = HostLink.CommandBuffer + 2;
    SetRtc(p[0], p[1], p[2], p[3], p[4], p[5]);
    ShowText(55, 5, COLOR_LIGHT_BLUE, "%02d|%02d|%04d  %02d:%02d:%02d", p[2], p[1], 2000 + p[0],
             p[3], p[4], p[5]);
}
