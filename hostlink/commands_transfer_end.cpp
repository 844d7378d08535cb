// The commands that end a transfer: E5 (free disk space) and EB. A transfer stops the
// once-a-second housekeeping; both let it run again.
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

void CommandE5() {
    State.HousekeepingEnabled = 1;
    int32_t position = 0;
    PutInt32(HostLink.FrameBuffer, &position, FreeDiskKB());
    SendFrame(HostLink.FrameBuffer, position, 0);
}

void CommandEB() {
    State.HousekeepingEnabled = 1;
}
