// Acquisition operations that start-up and the main loop call before the board is driven: the
// board does not answer, no calibration is found.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "core/platform/platform.h"

IntegrationState Integration;

void InitBoard() { CalibrateDelay(); }
void SetSwitches(int, int) {}
void SetBlowerHeater(int) {}
int32_t ReadRainFlag() { return 0; }
float ReadDetector(int, int, int32_t* ok) {
    if (ok) *ok = 0;
    return 0.0f;
}

void MeasureChannelRate() {}
void ParkNoiseDiodes() {}

int32_t LoadCalibration() { return 0; }
void ResetCalibrationAverages(int, int) {}
void ReadGainFile() {}
void ReadTsysFile() {}
void ReadDelTFile() {}
void ReadFrequencyOffsets() {}
