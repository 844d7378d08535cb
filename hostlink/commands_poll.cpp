// The host's data poll: A2 sends what is new, A4 everything as after a reconnection.
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/poll_message.h"
#include "measure/run_control.h"

void CommandA2() {
    SendSegmented(PutPollMessage(HostLink.LongBuffer, 0));
}

void CommandA4() {
    RunControl.BlockMaskA = 0xFFFF;
    RunControl.BlockMaskB = 0xFFFF;
    SendSegmented(PutPollMessage(HostLink.LongBuffer, 1));
}
