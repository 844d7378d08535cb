// Recovery (E6, E7) and diagnostic logging (N6, N7) on and off.
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "measure/recovery.h"

void CommandE6() {
    EnableRecovery();
}

void CommandE7() {
    DisableRecovery();
}

void CommandN6() {
    EnableLogging();
    State.LoggingEnabled = 1;
}

void CommandN7() {
    DisableLogging();
    State.LoggingEnabled = 0;
}
