// Satellite tracking: each tracking period works through a list of satellites (from the GPS
// receiver, or released by the external trigger with the list the host sent), one position per
// cycle.
#include "acq/integration.h"
#include "core/console_screen.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/scan_cycle.h"
#include "measure/scan_loops.h"
#include "measure/scan_state.h"

namespace {

constexpr const char* WAITING_FOR_TRACKING = "Waiting for sat. tracking trigger..";

bool RunGoesOn() {
    if (KeyPressed()) State.OperatingMode = MODE_STANDBY;
    return State.OperatingMode != MODE_STANDBY && !RunControl.Stopped;
}

// Measures, with records and calibrations, until the next tracking period begins.
void WaitForTrackingPeriod(bool firstPass) {
    const int32_t period = Mdf.SatTrackPeriod;
    if (period <= 0) return;
    Scan.NextTrackTime = State.CurrentTime + period - State.CurrentTime % period;
    if (firstPass && Mdf.SatStartAtOnce) Scan.NextTrackTime = State.CurrentTime;
    Scan.TrackPhase = TRACK_WAITING_FOR_PERIOD;
    while (RunGoesOn() && State.CurrentTime < Scan.NextTrackTime) {
        ShowText(40, 13, COLOR_LIGHT_BLUE, "%s", WAITING_FOR_TRACKING);
        Tick();
        if (State.NewSecond && RunPerSecondWork()) return;
        CalibrationScheduler();
        IntegrateMeasurement(RunControl.Tb1, RunControl.Tb2, 0);
        if (Mdf.Products[PRODUCT_HKD] != 0) RecordHousekeepingOnly();
        if (Mdf.Products[PRODUCT_MET] == PRODUCT_ON) RecordMeteoOnly();
        RunControl.NewRecordsMask |= RunControl.WaitMask;
    }
}

void StartTrack() {
    if (Mdf.SatExternalTrigger) {
        RunControl.TriggerWait = 1;
        Scan.TrackPhase = TRACK_WAITING_FOR_HOST;
        while (RunControl.TriggerWait && RunGoesOn()) {
            HostPoll();
            Tick();
        }
        Scan.TrackSource = 'R';
        Scan.TrackActive = 1;
    } else {
        Scan.TrackActive = ReadGll();
        Gps.SatelliteCount =
            ReadSatellites(Gps.SatellitePrn, Gps.SatelliteElevation, Gps.SatelliteAzimuth);
        SelectSatellites(Mdf.SatPrn, Mdf.SatAllVisible, Mdf.SatMinElevation, Mdf.SatAzimuthMin,
                         Mdf.SatAzimuthMax);
        Scan.TrackSource = 'G';
        Scan.TrackCount = Gps.SatelliteCount;
        if (Scan.TrackCount > 0) {
            // The host sees the list in its next data poll, which moves the phase on.
            Scan.TrackPhase = TRACK_WAITING_FOR_HOST;
            while (Scan.TrackPhase == TRACK_WAITING_FOR_HOST && !Mdf.AutonomousOperation &&
                   RunGoesOn())
                HostPoll();
        }
    }
    Scan.TrackCount = Gps.SatelliteCount < 0                ? 0
                      : Gps.SatelliteCount > MAX_SATELLITES ? MAX_SATELLITES
                                                            : Gps.SatelliteCount;
    Scan.TrackIndex = 0;
}

void PointAtSatellite(int32_t i) {
    Scan.TrackedSatellite = Gps.SatellitePrn[i];
    Scan.TrackedElevation = Gps.SatelliteElevation[i];
    Scan.TrackedAzimuth = Gps.SatelliteAzimuth[i];
    PointTo(360.0f - Gps.SatelliteAzimuth[i], Gps.SatelliteElevation[i]);
}

} // namespace

int32_t SatelliteTrackingStep() {
    if (!Scan.TrackActive) {
        WaitForTrackingPeriod(Scan.TrackPasses == 0);
        Scan.TrackPasses += 1;
        if (!RunGoesOn()) return 0;
        StartTrack();
        if (!RunGoesOn()) return 0;
    }
    // Without a position from the receiver no track runs: the cycle measures where it points.
    if (!Scan.TrackActive) return 1;
    if (Scan.TrackIndex >= Scan.TrackCount) {
        Scan.TrackPhase = TRACK_FINISHED;
        Scan.TrackActive = 0;
        PointAtSatellite(0);
        return 0;
    }
    PointAtSatellite(Scan.TrackIndex);
    Scan.TrackIndex += 1;
    return 1;
}
