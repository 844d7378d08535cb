// RunSlave: a slave instrument measures under its master's control. Once per second it does
// the housekeeping of the tick and records housekeeping; calibrations run when the master's
// requests leave CalibrationInProgress set.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "calib/calibrations.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"
#include "measure/run_control.h"

namespace {

constexpr const char* NAMES_PATH = "C:\\QRV\\F_NAMES.MDF";
constexpr const char* PARAMETERS_PATH = "C:\\QRV\\MEAS.PAR";

// Runs on both ways out of RunSlave. The results are ignored, so a file that is already gone does
// no harm.
void DeleteSlaveBatch() {
    FileRemove(NAMES_PATH);
    FileRemove(PARAMETERS_PATH);
}

// Runs at most one calibration per call. The request stays set until the routine returns and is
// then cleared, also for a value without a case, so one request is not run twice.
void RunRequestedCalibration() {
    switch (CalActivity.CalibrationInProgress) {
    case 1:
        RunRelativeCalibration();
        break;
    case 2:
        RunNoiseCalibration();
        break;
    case 3:
        // One capable receiver is enough; with none the request is dropped without a run.
        if (Radiometer.SkyTipCapable[0] || Radiometer.SkyTipCapable[1]) RunSkyTipping();
        break;
    default:
        break;
    }
    CalActivity.CalibrationInProgress = 0;
}

void SlaveSecond(InstrumentTime t) {
    CountDownResumeFlag(t);
    // Keeps the unshifted clock value, because RunSlave compares it with NowSeconds; with the
    // local shift added, the two would differ on every pass.
    State.LastTickTime = t;
    ReadMeteoSensors();
    ReadCalibrationSensors();
    State.TickCount += 1;
    // Counted down before the rain test below reloads it, so a rainy second ends at 900 and the
    // value reaches 0 after 900 dry ticks.
    if (State.RainHoldOff > 0) State.RainHoldOff -= 1;
    State.BlowerCounter += 1;
    State.GpsResyncCounter += 1;
    State.CurrentTime = t;
    if (Mdf.UtcFlag == 0) State.CurrentTime += Mdf.LocalTimeShift;
    RotateContainers();
    HostPoll();
    // With an internal target the sensor is not read and rain counts as absent, so the hold-off is
    // not reloaded either.
    State.RainFlag = Radiometer.HasInternalTarget ? 0 : ReadRainFlag();
    HostPoll();
    SetStatusBits(STATUS_RAIN, State.RainFlag);
    if (State.RainFlag) State.RainHoldOff = 900;
    if (DataFiles.HkdMask != 0) {
        RecordHousekeepingOnly();
        RunControl.NewRecordsMask |= RECORD_HOUSEKEEPING;
    }
    if (State.BlowerCounter > 9) DecideBlowerHeater();
    HostPoll();
    // The counter restarts even without a receiver; from 0 the test first holds on tick 1201.
    if (State.GpsResyncCounter > 1200) {
        if (State.GpsPresent) CheckGps();
        State.GpsResyncCounter = 0;
    }
    HostPoll();
}

} // namespace

void RunSlave() {
    State.OperatingMode = MODE_RUNNING;
    ShowOperatingMode();
    if (State.RadiometerType == 12) MoveElevationAndIrr(0.0f, 0);
    WriteMeasurementParameters(1, 1, 1);
    LoadCalibration();
    LoadDefaultTmrCoefficients();
    ReadGainFile();
    ReadTsysFile();
    Integration.Level0FlagsPending = 1;
    while (State.OperatingMode != MODE_STANDBY) {
        // A local key ends slave mode at once and has to set standby itself; the loop condition
        // covers a mode change made inside the calls below.
        if (KeyPressed()) {
            DeleteSlaveBatch();
            State.OperatingMode = MODE_STANDBY;
            ShowOperatingMode();
            return;
        }
        HostPoll();
        RunRequestedCalibration();
        HostPoll();
        const InstrumentTime t = NowSeconds();
        HostPoll();
        // Missed seconds are not made up: if t goes from 100 to 140 during a long call, one tick
        // follows. Testing for a difference also lets a clock that was set back tick.
        if (t != State.LastTickTime) SlaveSecond(t);
    }
    DeleteSlaveBatch();
}
