// Acquisition operations that start-up and the main loop call before they are built.
#include "acq/integration.h"
#include "core/platform/platform.h"

IntegrationState Integration;

void MeasureChannelRate() {}
void ParkNoiseDiodes() {}
