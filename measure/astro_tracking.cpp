// Astro tracking: the antenna follows the Sun, the Moon, a planet or a star, one cycle per
// second, with an optional off-source cycle beside the object after each one.
#include "acq/board.h"
#include "astro/astronomy.h"
#include "core/console_screen.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/scan_cycle.h"
#include "measure/scan_loops.h"
#include <cmath>

namespace {

constexpr const char* WAITING_FOR_OBJECT = "Astro-Tracking:Waiting for object..";
// Overwrites the waiting text at the same screen position, so it has to be at least as long as
// that text.
constexpr const char* BLANK_MESSAGE = "                                   ";
constexpr float DEG_TO_RAD = 0.0174533f;
constexpr float HIGH_ELEVATION = 70.0f;

// Hands the latest cycle's records to the host.
void RecordCycle() {
    // These are assignments, so bits of an earlier cycle are replaced, not merged. NewRecordsMask
    // comes last: this cycle's bits appear there only after its products are recorded.
    RunControl.HostPendingMask = RunControl.RecordMask;
    RecordCycleProducts(RunControl.RecordMask);
    RunControl.NewRecordsMask = RunControl.RecordMask;
}

} // namespace

// Moves in elevation when the object is high, otherwise in azimuth. Dividing by the cosine keeps
// the distance on the sky near the offset: at elevation 60 an offset of 5 needs 10 degrees of
// azimuth.
void OffSourcePosition(float elevation, float azimuth, float offset, float* offElevation,
                       float* offAzimuth) {
    *offElevation = elevation;
    *offAzimuth = azimuth;
    // With offset 5, elevation 80 goes up to 85, but 88 goes down to 83 so as not to pass 90.
    // Below that range, azimuth 357 exceeds 354.9 and steps back to 352.
    if (elevation > HIGH_ELEVATION) {
        *offElevation = elevation > 90.0f - offset ? elevation - offset : elevation + offset;
    } else if (359.9f - offset < azimuth) {
        *offAzimuth = azimuth - offset;
    } else {
        *offAzimuth = azimuth + offset / std::cos(elevation * DEG_TO_RAD);
    }
}

void PrepositionAstroTracking() {
    float elevation = 0.0f, azimuth = 0.0f;
    AstroPosition(&elevation, &azimuth);
    // An object still too low is awaited at the start elevation on its present azimuth.
    if (elevation < Mdf.AstroLowestStart) elevation = Mdf.AstroLowestStart;
    PointTo(azimuth, elevation);
}

// Returns 0 only for standby. Reaching the stop time also returns 1, with Stopped set, and
// RunAstroTracking then leaves at its first check without measuring.
int32_t WaitForAstroObject() {
    ShowText(40, 13, COLOR_LIGHT_BLUE, "%s", WAITING_FOR_OBJECT);
    State.OperatingMode = MODE_WAIT_FOR_OBJECT;
    float elevation = 0.0f, azimuth = 0.0f;
    AstroPosition(&elevation, &azimuth);
    while (elevation < Mdf.AstroLowestStart) {
        HostPoll();
        // The object's position is renewed only along with Tick; otherwise the loop keeps testing
        // the last elevation.
        if (State.HousekeepingEnabled) {
            Tick();
            AstroPosition(&elevation, &azimuth);
        }
        if (KeyPressed()) State.OperatingMode = MODE_STANDBY;
        if (State.OperatingMode == MODE_STANDBY) {
            ShowOperatingMode();
            return 0;
        }
        // An object that does not rise before the definition's stop time ends the definition.
        if (!Mdf.AstroStopBySun && Mdf.TerminationMode == 0 &&
            State.CurrentTime >= RunControl.StopTime) {
            RunControl.Stopped = 1;
            break;
        }
    }
    RunControl.StartTime = State.CurrentTime;
    RunControl.Started = 1;
    ShowText(40, 13, COLOR_LIGHT_BLUE, "%s", BLANK_MESSAGE);
    return 1;
}

// Each pass re-points at the object, waits for a new second, lets calibrations run and measures
// one cycle. Standby, a stop or an ended wait returns from the loop.
void RunAstroTracking() {
    float elevation = 0.0f, azimuth = 0.0f;
    AstroPosition(&elevation, &azimuth);
    PointTo(azimuth, elevation);
    for (;;) {
        if (State.OperatingMode == MODE_STANDBY || RunControl.Stopped) return;
        AstroPosition(&elevation, &azimuth);
        PointTo(azimuth, elevation);
        int32_t haltEnded = 0;
        if (!HoldWhileHalted(&haltEnded)) return;
        if (haltEnded) {
            SetSwitches(0, 0);
            DelayMs(400);
        }
        if (!WaitForNewSecond()) return;
        // With AstroStopBySun the antenna's own elevation decides the end, not the computed one,
        // and RunPerSecondWork is not called.
        if (!Mdf.AstroStopBySun) {
            if (RunPerSecondWork()) return;
        } else if (Positioner.CurrentElevation < Mdf.AstroLowestStop) {
            return;
        }
        CalibrationScheduler();
        // Checked again because the mode may have changed since the top of the pass.
        if (State.OperatingMode == MODE_STANDBY) return;
        MeasureCycle(false, 0);
        WaitForHost();
        RecordCycle();
        if (!Mdf.OnOffEnabled) continue;
        float offElevation = 0.0f, offAzimuth = 0.0f;
        // Uses the position computed at the start of this pass. The next pass points back at the
        // object.
        OffSourcePosition(elevation, azimuth, Mdf.OnOffOffset, &offElevation, &offAzimuth);
        PointTo(offAzimuth, offElevation);
        // A wait for the host stands between any two RecordCycle calls, which matters because each
        // call overwrites the masks.
        WaitForHost();
        MeasureCycle(false, 0);
        RecordCycle();
    }
}
