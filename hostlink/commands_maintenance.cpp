// The instrument's role in a master/slave pair (T5) and the restart of the computer (J4).
#include "core/console_screen.h"
#include "core/state.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "devices/watchdog.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"

// Parameters: role (byte, 0 master), slave present (byte). MEAS.PAR takes them the next time the
// measurement run writes it.
void CommandT5() {
    if (HostLink.CommandLength < 4) return;
    State.Hierarchy = HostLink.CommandBuffer[2];
    State.SlavePresent = HostLink.CommandBuffer[3];
    ShowHierarchy();
}

// Completes and stores the open data files, then resets the computer, which starts the program
// afresh.
void CommandJ4() {
    StoreOpenDataFiles();
    SystemReset();
}
