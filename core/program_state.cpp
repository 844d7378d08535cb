#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/calibration_averages.h"
#include "acq/integration.h"
#include "acq/spike_filter.h"
#include "acq/voltage_integrations.h"
#include "calib/absolute_calibration.h"
#include "calib/calibration_procedures.h"
#include "calib/calibrations.h"
#include "calib/operator_dialogue.h"
#include "calib/sky_tipping.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/config/sensor_scaling.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/azimuth.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "devices/watchdog.h"
#include "devices/weather_station.h"
#include "hostlink/command_dispatch.h"
#include "hostlink/commands_instant.h"
#include "hostlink/file_transfer.h"
#include "hostlink/host_link.h"
#include "hostlink/sun_scan.h"
#include "measure/boundary_layer.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"
#include "measure/run_control.h"
#include "measure/run_records.h"
#include "measure/scan_state.h"

InstrumentState State;

// Setting filters out the reserved bits: a mask of 0x80400000 sets just bit 22. Clearing needs no
// filter, and bits outside the mask keep their value either way.
void SetStatusBits(uint32_t mask, int on) {
    if (on)
        State.StatusWord |= mask & ~STATUS_NEVER_SET;
    else
        State.StatusWord &= ~mask;
}

void ResetProgramState() {
    State = InstrumentState{};
    HwConfig = HardwareConfig{};
    Radiometer = RadiometerTypeProperties{};
    SensorScale = SensorScaling{};
    Clock = ClockState{};
    Board = BoardState{};
    Integration = IntegrationState{};
    Calibration = CalibrationSet{};
    CalibrationAverages = CalibrationAverageState{};
    Monitor = VoltageMonitorState{};
    Instant = InstantMeasurementState{};
    SpikeFilter = SpikeFilterState{};
    Sensors = SensorState{};
    Positioner = PositionerState{};
    Mdf = MeasurementDefinition{};
    Batch = BatchState{};
    Watchdog = WatchdogState{};
    RunControl = RunControlState{};
    DataFiles = DataFileState{};
    HostLink = HostLinkState{};
    Transfer = FileTransferState{};
    Gps = GpsState{};
    AbsCalParams = AbsoluteCalibrationParameters{};
    Dialogue = OperatorDialogueState{};
    AbsCal = AbsoluteCalibrationState{};
    Azimuth = AzimuthState{};
    CalProc = CalibrationProcedureState{};
    SkyTip = SkyTipState{};
    SkyTipAverager = SkyTipAveragerStore{};
    Dispatch = CommandDispatchState{};
    SunScan = SunScanState{};
    BoundaryLayer = BoundaryLayerState{};
    CalActivity = CalibrationActivityState{};
    RunRecords = RunRecordState{};
    Scan = ScanState{};
    WeatherStation = WeatherStationState{};
}
