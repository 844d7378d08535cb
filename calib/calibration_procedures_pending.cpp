// The interleaved calibrations before their measurements are built: each only takes the
// calibrating mode and hands it back, as the real procedures do around their work.
#include "calib/calibrations.h"
#include "core/console_screen.h"
#include "core/state.h"

namespace {

void Bracket(int32_t kind, int32_t* active) {
    const int32_t mode = State.OperatingMode;
    State.OperatingMode = MODE_CALIBRATING;
    ShowOperatingMode();
    CalActivity.CalibrationInProgress = kind;
    if (active) *active = 1;
    if (active) *active = 0;
    CalActivity.CalibrationInProgress = 0;
    State.OperatingMode = mode;
    ShowOperatingMode();
}

} // namespace

void RunRelativeCalibration() {
    Bracket(1, &CalActivity.RelativeCalibrationActive);
}

void RunQuickRelativeCalibration() {
    Bracket(1, &CalActivity.RelativeCalibrationActive);
}

void RunNoiseCalibration() {
    Bracket(2, &CalActivity.NoiseCalibrationActive);
}

void RunSkyTipping() {
    Bracket(3, nullptr);
}

void LoadSkyTipAverager() {}
