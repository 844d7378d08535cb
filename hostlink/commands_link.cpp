// The host's baud-rate command (B1): the rate follows in a frame of its own.
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

void CommandB1() {
    int32_t n = 0;
    int32_t kind = 0;
    if (!ReceiveFrame(HostLink.FrameBuffer, &n, &kind) || n < 4) return;
    ChangeHostBaudRate(GetInt32(HostLink.FrameBuffer, 0));
}
