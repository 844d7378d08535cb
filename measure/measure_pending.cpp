// Measurement operations that the main loop calls before measurements run:
// a requested run ends at once in standby.
#include "core/console_screen.h"
#include "core/state.h"
#include "measure/run_control.h"

RunControlState RunControl;

void RunMeasurement() {
    State.OperatingMode = MODE_STANDBY;
    ShowOperatingMode();
}
void RunSlave() {
    State.OperatingMode = MODE_STANDBY;
    ShowOperatingMode();
}
