// Start and stop times of a definition, with their repeat modes.
#include "measure/measurement_definition.h"
#include "measure/run_control.h"

namespace {

constexpr InstrumentTime DAY = 86400;
constexpr InstrumentTime HOUR = 3600;

// The same time of day (or of the hour) on the current day (hour), or the next when it has
// already passed.
InstrumentTime SameTimeIn(InstrumentTime t, InstrumentTime unit, InstrumentTime now) {
    const InstrumentTime offset = t % unit;
    // With a day as unit, a t at 01:00 and now at 02:00, moved is first 01:00 today, then 01:00
    // tomorrow. An offset equal to the current one stays at now.
    InstrumentTime moved = offset + (now - now % unit);
    if (offset < now % unit) moved += unit;
    return moved;
}

} // namespace

// Modes 1 and 2 drop the date of t and keep only its place in the day or hour. From 3 up the mode
// is itself the period in seconds; other values leave t unchanged.
InstrumentTime MoveByRepeatMode(InstrumentTime t, int32_t repeatMode, InstrumentTime now) {
    if (repeatMode == 1) return SameTimeIn(t, DAY, now);
    if (repeatMode == 2) return SameTimeIn(t, HOUR, now);
    if (repeatMode >= 3 && t < now) {
        const InstrumentTime period = repeatMode;
        // Whole periods first, then one more if still short: t = 100, period 30, now = 175 gives
        // 160, then 190. With now = 160 the result stays 160.
        t += period * ((now - t) / period);
        if (t < now) t += period;
    }
    return t;
}

void ComputeStartTime() {
    const InstrumentTime now = State.CurrentTime;
    if (Mdf.StartFlag == 0) {
        RunControl.Started = 1;
        RunControl.StartTime = now;
        return;
    }
    RunControl.StartTime = Mdf.StartTime;
    // Judged on the start time as defined, before it is moved. A repeating start that has passed
    // is not taken as started but moved to its next occurrence.
    if (now >= RunControl.StartTime && Mdf.StartRepeatMode == 0) RunControl.Started = 1;
    RunControl.StartTime = MoveByRepeatMode(RunControl.StartTime, Mdf.StartRepeatMode, now);
}

// Needs RunControl.StartTime, so the start time has to be computed first.
void ComputeStopTime() {
    RunControl.Duration = Mdf.Duration;
    if (Mdf.ScanMode == SCAN_GENERAL || (Mdf.ScanMode == SCAN_ASTRO && Mdf.AstroStopBySun)) {
        // These modes end by themselves.
        RunControl.Duration = 1;
        RunControl.StopTime = -1;
    } else if (Mdf.StopMode != 0) {
        RunControl.StopTime = MoveByRepeatMode(Mdf.StopTime, Mdf.StopRepeatMode, State.CurrentTime);
        // A stop before the start, or too soon after it, gives way to the shortest allowed run.
        if (RunControl.StopTime >= RunControl.StartTime + MINIMUM_RUN_SECONDS) {
            RunControl.Duration = RunControl.StopTime - RunControl.StartTime;
        } else {
            RunControl.Duration = MINIMUM_RUN_SECONDS;
            RunControl.StopTime = RunControl.StartTime + MINIMUM_RUN_SECONDS;
        }
    } else {
        RunControl.StopTime = RunControl.StartTime + RunControl.Duration;
    }
}

InstrumentTime ReportedStartTime() {
    // The next multiple of the period strictly after now: with period 600, both 1200 and 1250 give
    // 1800.
    if (Mdf.ScanMode == SCAN_GENERAL && Mdf.ScanSyncEnabled && Mdf.ScanSyncPeriod > 0)
        return Mdf.ScanSyncPeriod * (State.CurrentTime / Mdf.ScanSyncPeriod + 1);
    return RunControl.StartTime;
}
