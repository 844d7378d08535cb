/*
 * Polls the host link and the keyboard, and starts whatever procedure State.OperatingMode asks
 * for. The mode is the hand-over point: a request is noticed on the next pass, and the called
 * procedure runs to its end before polling here resumes. In standby the loop instead refreshes the
 * sensor values and screen, and may cycle the detectors.
 */
#include "core/main_loop.h"
#include "acq/board.h"
#include "acq/integration.h"
#include "calib/calibrations.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"
#include "measure/run_control.h"

void IdleDetectorCycle() {
    // With Dicke switching, no channels, or standby switching turned off, the detectors are left
    // alone. The pass then waits 20 x 10 ms, polling the host between waits.
    if (HwConfig.DickeSwitching || (State.ChannelCountRx1 == 0 && State.ChannelCountRx2 == 0) ||
        State.StandbySwitching == 0) {
        for (int i = 0; i < 20; ++i) {
            if (!Positioner.ReferencingActive) HostPoll();
            DelayMs(10);
        }
        return;
    }
    // First pass with the noise switches at 1, second at 0; -1 stands in for the receiver not
    // being addressed.
    for (int pass = 0; pass < 2; ++pass) {
        const int on = pass == 0 ? 1 : 0;
        if (HwConfig.NoiseSwitchingRec1) SetSwitches(on, -1);
        if (HwConfig.NoiseSwitchingRec2) SetSwitches(-1, on);
        for (int sweep = 0; sweep < Integration.ChannelRate; ++sweep) {
            // The host is not polled while a positioner is being referenced.
            if (!Positioner.ReferencingActive) HostPoll();
            int32_t ok = 0;
            for (int c = 0; c < State.ChannelCountRx1; ++c)
                ReadDetector(1, c, &ok);
            for (int c = 0; c < State.ChannelCountRx2; ++c)
                ReadDetector(2, c, &ok);
        }
    }
    // Leaves the diodes parked whatever state the last pass set.
    ParkNoiseDiodes();
}

namespace {

void RunRequestedProcedures() {
    // The mode is tested afresh before each procedure, so a change made by one decides whether the
    // next runs in this same pass.
    if (State.OperatingMode == MODE_MEASUREMENT_REQUESTED && State.Hierarchy == 0) RunMeasurement();
    if (State.OperatingMode == MODE_MEASUREMENT_REQUESTED && State.Hierarchy != 0) {
        RunControl.SkyTipBand1Enabled = Radiometer.SkyTipCapable[0] != 0;
        RunControl.SkyTipBand2Enabled = Radiometer.SkyTipCapable[1] != 0;
        RunSlave();
    }
    if (State.OperatingMode == MODE_ABSOLUTE_CALIBRATION) RunAbsoluteCalibration();
}

void StandbyHousekeeping() {
    Tick();
    SetTextColor(COLOR_LIGHT_BLUE);
    // A weather station supplies these readings when present; otherwise the three built-in sensors
    // are read. Either way this precedes RefreshHousekeeping, which prints them.
    if (State.WeatherStationPresent) {
        PollWeatherStation();
    } else {
        Sensors.AirTemperature = ReadAirTemperature();
        Sensors.MetPressure = ReadAirPressure();
        Sensors.RelativeHumidity = ReadHumidity();
    }
    RefreshHousekeeping();
    if (State.CalibrationFileStatus == 1) IdleDetectorCycle();
    if (State.WeatherStationPresent) ShowWindValues();
    ReadElevationEncoder();
}

bool IsExerciseKey(int key) {
    return key == 'E' || key == 'e';
}

} // namespace

// Runs until a key other than 'E'/'e' is pressed; 'E'/'e' exercises the elevation mirror until
// the next key.
void RunMainLoop() {
    for (;;) {
        while (!KeyPressed()) {
            if (State.HousekeepingEnabled) Tick();
            HostPoll();
            if (State.OperatingMode != MODE_STANDBY && State.OperatingMode != MODE_HALTED)
                RunRequestedProcedures();
            // Tested after the procedures, so one that ends in standby gets its housekeeping in
            // the same pass.
            if (State.OperatingMode == MODE_STANDBY && State.HousekeepingEnabled)
                StandbyHousekeeping();
        }
        if (!IsExerciseKey(ReadKey())) return;
        // Neither Tick nor HostPoll is called in this loop, and a key is noticed only after the
        // move and the 5000 ms wait.
        while (!KeyPressed()) {
            MoveElevationAndWait(1, 0, 75);
            DelayMs(5000);
        }
        if (!IsExerciseKey(ReadKey())) return;
    }
}
