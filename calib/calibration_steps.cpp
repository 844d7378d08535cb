#include "calib/calibration_procedures.h"
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "devices/sensors.h"

CalibrationProcedureState CalProc;

void AfterCalibrationIntegration() {
    ReadCalibrationSensors();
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
