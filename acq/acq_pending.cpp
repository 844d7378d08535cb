// Acquisition operations that start-up and the main loop call before they are built: no
// calibration is found.
#include "acq/calibration.h"
#include "acq/integration.h"
#include "core/platform/platform.h"

IntegrationState Integration;

void MeasureChannelRate() {}
void ParkNoiseDiodes() {}

int32_t LoadCalibration() { return 0; }
void ResetCalibrationAverages(int, int) {}
void ReadGainFile() {}
void ReadTsysFile() {}
void ReadDelTFile() {}
void ReadFrequencyOffsets() {}
