#include "hostlink/host_poll.h"
#include "core/state.h"
#include "devices/watchdog.h"
#include "hostlink/command_dispatch.h"
#include "hostlink/host_link.h"
#include "hostlink/serial_port.h"
#include <cstring>

// Looks once whether the host is sending and runs the command's handler before it returns.
// Handlers may poll again (long operations), so this runs nested inside itself.
void HostPoll() {
    if (State.RecoveryActive) WatchdogService();
    int32_t n = 0;
    int32_t kind = 0;
    if (State.TwoWireMode) {
        HostLink.PollOnce = 1;
        if (!ReceiveFrame(HostLink.CommandBuffer, &n, &kind)) return;
    } else {
        const int32_t cts = ReadCts();
        const int32_t ri = ReadRi();
        if (!cts) return;
        if (ri) {
            ReceiveBaudRateChange();
            return;
        }
        SetRts(0);
        SetDtr(0);
        if (!ReceiveFrame(HostLink.CommandBuffer, &n, &kind)) return;
    }
    // A short command reads zeros, not the parameters of an earlier one.
    std::memset(HostLink.CommandBuffer + n, 0, static_cast<size_t>(MAX_FRAME_DATA + 1 - n));
    HostLink.CommandLength = n;
    if (n < 2) return;
    DispatchCommand(HostLink.CommandBuffer[0], HostLink.CommandBuffer[1]);
}
