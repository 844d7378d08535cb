// The absolute calibration before it is built: a requested calibration ends at once.
#include "calib/calibrations.h"
#include "core/console_screen.h"
#include "core/state.h"

void RunAbsoluteCalibration() {
    State.OperatingMode = MODE_STANDBY;
    ShowOperatingMode();
}
