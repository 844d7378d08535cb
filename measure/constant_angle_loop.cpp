// The loop of constant-angle and satellite-tracking definitions: one integration cycle per new
// second, with the run's per-second work, the interleaved calibrations and the hand-over of
// each cycle's records to the host.
#include "acq/integration.h"
#include "core/config/hardware_config.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/scan_loops.h"

// Returns 0 when the run is to end, and sets haltEnded if the run was halted in between. A key
// press ends the run, halted or not.
int32_t HoldWhileHalted(int32_t* haltEnded) {
    *haltEnded = 0;
    if (KeyPressed()) State.OperatingMode = MODE_STANDBY;
    while (State.OperatingMode == MODE_HALTED) {
        *haltEnded = 1;
        HostPoll();
        if (State.HousekeepingEnabled) Tick();
        if (KeyPressed()) State.OperatingMode = MODE_STANDBY;
    }
    return State.OperatingMode != MODE_STANDBY;
}

void PointConstantAngle() {
    if (Mdf.IrrMirrorEnabled == 0 && HwConfig.IrrMotorDrive && State.IrrOk) {
        // The mirror flag is raised just for the infrared pointing and lowered before the main
        // one, so the second PointTo sees it as it was found.
        Mdf.IrrMirrorEnabled = 1;
        PointTo(Mdf.ConstantAzimuth, Mdf.ConstIrrElevation);
        Mdf.IrrMirrorEnabled = 0;
    }
    PointTo(Mdf.ConstantAzimuth, Mdf.ConstantElevation);
}

void RunCommonLoop() {
    const bool satellite = Mdf.ScanMode == SCAN_SATELLITE;
    while (!RunControl.Stopped) {
        int32_t haltEnded = 0;
        if (!HoldWhileHalted(&haltEnded)) return;
        // The first cycles after a halt are dropped when Dicke switching is in use.
        if (haltEnded && HwConfig.DickeSwitching) DiscardCycles(3);
        HostPoll();
        Tick();
        if (!State.NewSecond) continue;
        if (RunPerSecondWork()) return;
        if (!satellite) CalibrationScheduler();
        if (State.OperatingMode == MODE_STANDBY || RunControl.Stopped) return;
        // The host must be done with the last cycle's records before this cycle overwrites them.
        WaitForHost();
        if (State.OperatingMode == MODE_STANDBY) return;
        if (satellite && !SatelliteTrackingStep()) continue;
        IntegrateMeasurement(RunControl.Tb1, RunControl.Tb2, 0);
        RunControl.HostPendingMask = RunControl.RecordMask;
        // Must come before RecordCycleProducts: the scan assigns NewRecordsMask and renews Tb1 and
        // Tb2, which are then recorded.
        if (Mdf.Products[PRODUCT_BLB] >= PRODUCT_ON && !satellite) BoundaryLayerStep();
        RecordCycleProducts(RunControl.RecordMask);
    }
}
