// Host control of the switch register and the blower heater: I5, M5, J2.
#include "acq/board.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

void CommandI5() {
    const int on = HostLink.CommandBuffer[3] == 1 ? 1 : 0;
    if (HostLink.CommandBuffer[2] == 1)
        SetSwitches(on, -1);
    else
        SetSwitches(-1, on);
}

// The switch word follows in a frame of its own: bit 0 switch 1, values from 2 switch 2.
void CommandM5() {
    int32_t n = 0;
    int32_t kind = 0;
    if (!ReceiveFrame(HostLink.FrameBuffer, &n, &kind) || n < 4) return;
    const int32_t v = GetInt32(HostLink.FrameBuffer, 0);
    SetSwitches((v & 1) ? 1 : 0, v >= 2 ? 1 : 0);
}

// 0 and 1 switch the heater, 3 switches it on and holds it against the automatic control, 2
// releases the hold (the switch-off it asks for comes while the hold is still set).
void CommandJ2() {
    const int v = HostLink.CommandBuffer[2];
    const int on = v & 1;
    if (!Board.HeaterHeldByHost) {
        SetBlowerHeater(on);
        SetStatusBits(STATUS_HEATER, on);
    }
    if (v == 3) Board.HeaterHeldByHost = 1;
    if (v == 2) Board.HeaterHeldByHost = 0;
}
