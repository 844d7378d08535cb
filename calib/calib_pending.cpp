// Calibration procedures before they are built: a requested absolute calibration ends at once.
#include "calib/calibrations.h"
#include "core/console_screen.h"
#include "core/state.h"

void RunAbsoluteCalibration() {
    State.OperatingMode = MODE_STANDBY;
    ShowOperatingMode();
}
void LoadDefaultTmrCoefficients() {}
