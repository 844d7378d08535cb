// Whether automatic resumption after a restart is enabled (E8).
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

void CommandE8() {
    int32_t position = 0;
    PutInt32(HostLink.FrameBuffer, &position, State.RecoveryActive);
    SendFrame(HostLink.FrameBuffer, position, 0);
}
