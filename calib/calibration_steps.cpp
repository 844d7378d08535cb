#include "calib/calibration_procedures.h"
#include "calib/sky_tipping.h"
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "measure/run_control.h"

CalibrationProcedureState CalProc;

// The housekeeping sample of each calibration integration: a housekeeping record when the
// run records them, else a fresh reading of the calibration sensors.
void AfterCalibrationIntegration() {
    if (DataFiles.HkdMask != 0) {
        RecordHousekeepingOnly();
        RunControl.NewRecordsMask |= RECORD_HOUSEKEEPING;
    } else {
        ReadCalibrationSensors();
    }
    CalProc.RecordFlags |= RECORD_FLAG_CALIBRATION;
    CalProc.CalibrationIntegrations += 1;
}

void MoveToAmbientTarget() {
    if (HwConfig.ElevationEncoder)
        MoveElevationAndIrr(-90.0f, 0);
    else
        ReferenceElevation();
}

void RestoreOperatingMode(int32_t remembered) {
    if (State.OperatingMode == MODE_CALIBRATING) State.OperatingMode = remembered;
}

bool MeasurementStopped() {
    return State.OperatingMode == MODE_STANDBY;
}
