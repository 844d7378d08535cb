// Measurement operations that start-up and the main loop call before measurements run: no
// progress file, no definitions, no recovery; a requested run ends at once in standby.
#include "core/console_screen.h"
#include "core/state.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"
#include "measure/recovery.h"
#include "measure/run_control.h"

MeasurementDefinition Mdf;
RunControlState RunControl;

int32_t ReadMeasurementParameters() { return 0; }
void ReadMdfNames() {}
int32_t MdfExists(int) { return 0; }
int32_t CheckRecovery() { return 0; }
int32_t LoggingFlagPresent() { return 0; }

void RunMeasurement() {
    State.OperatingMode = MODE_STANDBY;
    ShowOperatingMode();
}
void RunSlave() {
    State.OperatingMode = MODE_STANDBY;
    ShowOperatingMode();
}

void ClearScanDefinitionArrays() {}
