// The calibrations interleaved with a measurement, each on its own schedule: clock-aligned
// (multiples of the period after midnight) or counted from the start of the definition.
#include "calib/calibrations.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "devices/rtc.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"

namespace {

constexpr InstrumentTime DAY = 86400;

void ReReadTime() {
    // Calibrations take time, so the clock is read again after them; otherwise the next schedule
    // would be judged by a time from before they ran.
    State.CurrentTime = NowSeconds();
    if (Mdf.UtcFlag == 0) State.CurrentTime += Mdf.LocalTimeShift;
}

// The next multiple of `period` after midnight that lies after now; a period below one second
// leaves the calibration to the host's requests.
InstrumentTime NextAligned(int32_t period, InstrumentTime current) {
    const InstrumentTime now = State.CurrentTime;
    if (period < 1) return current;
    const InstrumentTime midnight = now - now % DAY;
    // With a period of 3600, 7300 seconds after midnight gives 3600 * (2 + 1) = 10800. A time
    // exactly on a multiple gives the following one, so a calibration is not repeated at once.
    return midnight + period * ((now % DAY) / period + 1);
}

bool Due(InstrumentTime next, int32_t period, bool aligned) {
    if (period < 1) return false;
    // An aligned calibration is due at its time itself, a counted one only after it: with next at
    // 1000 they run from 1000 and from 1001.
    return aligned ? State.CurrentTime >= next : next < State.CurrentTime;
}

// One calibration kind's schedule and bookkeeping.
struct Schedule {
    // These point into RunControl, so what RunSchedule writes outlives the Schedule, which is
    // built anew at each call.
    InstrumentTime* next;
    InstrumentTime* last;
    int32_t* scheduled;
    int32_t* force;
    int32_t* done;
    int32_t period;
    bool aligned;
    int32_t kind; // 1 relative, 2 noise-diode
};

// 1 when the calibration ran.
int32_t RunSchedule(const Schedule& s, bool suppressed) {
    // Taken before the calibration runs, so counted periods go from start to start.
    const InstrumentTime now = State.CurrentTime;
    bool runNow = false;
    if (!*s.scheduled) {
        *s.scheduled = 1;
        // The first call of an aligned schedule only sets the time; a counted one calibrates
        // immediately.
        if (s.aligned) {
            *s.next = NextAligned(s.period, 0);
            return 0;
        }
        runNow = true;
    } else {
        // A forced request runs even when the period is below 1, where Due gives false.
        runNow = Due(*s.next, s.period, s.aligned) || *s.force;
    }
    if (!runNow) return 0;
    // The turn is skipped but the schedule still moves on, or the calibration would come due again
    // in the next cycle. A forced request stays set.
    if (suppressed) {
        *s.next = s.aligned ? NextAligned(s.period, *s.next) : now + s.period;
        return 0;
    }
    *s.last = now;
    if (s.kind == 2)
        RunNoiseCalibration();
    else
        RunRelativeCalibration();
    *s.force = 0;
    HostPoll();
    if (s.aligned) {
        // The next aligned time after the calibration's end.
        ReReadTime();
        *s.next = NextAligned(s.period, *s.next);
    } else {
        *s.next = now + s.period;
    }
    *s.done = 1;
    return 1;
}

void SkyTipSchedule() {
    RunControlState& r = RunControl;
    // Without a receiver that can tip, the tipping is reported as done, with no times.
    if (!Radiometer.SkyTipCapable[0] && !Radiometer.SkyTipCapable[1]) {
        r.LastSkyTip = 0;
        r.SkyTipDone = 1;
        r.NextSkyTip = 0;
        return;
    }
    const int32_t period = Mdf.SkyTipPeriode;
    // Rain holds back a tipping only if the definition asks for it.
    const bool rainBlocks = State.RainFlag && Mdf.SkydipByRainflag;
    const InstrumentTime now = State.CurrentTime;
    auto tip = [&] {
        r.LastSkyTip = now;
        RunSkyTipping();
        r.ForceSkyTip = 0;
    };
    // Reference 0 is the clock-aligned schedule; any other value counts from the start of the
    // definition.
    if (Mdf.SkyTipReference == 0) {
        if (!r.SkyTipScheduled) {
            r.SkyTipScheduled = 1;
            r.NextSkyTip = NextAligned(period, 0);
            if (Mdf.SkyTipStartMode && !rainBlocks) {
                tip();
                r.SkyTipDone = 1;
            }
        } else if (Due(r.NextSkyTip, period, true) || r.ForceSkyTip) {
            // When rain blocks an aligned tipping, its turn passes to the next multiple of the
            // period. ForceSkyTip is cleared only by a tipping, so a forced one is tried again at
            // the next call.
            if (!rainBlocks) {
                tip();
                ReReadTime();
            }
            r.NextSkyTip = NextAligned(period, r.NextSkyTip);
            r.SkyTipDone = 1;
        }
        return;
    }
    if (!r.SkyTipScheduled) {
        r.SkyTipScheduled = 1;
        if (!Mdf.SkyTipStartMode) {
            // No tipping at the start: the first one is due a period after it.
            r.NextSkyTip = now + period;
        } else if (rainBlocks) {
            r.NextSkyTip = now + period / 2;
        } else {
            tip();
            r.NextSkyTip = now + period;
            r.SkyTipDone = 1;
        }
    } else if (Due(r.NextSkyTip, period, false) || r.ForceSkyTip) {
        if (rainBlocks) {
            // A counted tipping blocked by rain is retried after half a period: 600 seconds for a
            // period of 1200.
            r.NextSkyTip = now + period / 2;
        } else {
            tip();
            r.NextSkyTip = now + period;
        }
        // Set whether the tipping ran or rain held it back.
        r.SkyTipDone = 1;
    }
}

} // namespace

// The noise-diode calibration comes first because, if it ran and covers both receivers, a relative
// calibration due in the same call is left out. The mode is tested again before each kind, so a
// stop during one keeps the later ones from starting.
void CalibrationScheduler() {
    RunControlState& r = RunControl;
    bool bothCovered = false;
    if (State.OperatingMode == MODE_RUNNING && Mdf.NoiseCalEnabled) {
        const Schedule noise{
            &r.NextNoiseCal, &r.LastNoiseCal,    &r.NoiseCalScheduled,         &r.ForceNoiseCal,
            &r.NoiseCalDone, Mdf.NoiseCalPeriod, Mdf.NoiseCalTriggerMode != 0, 2};
        bothCovered = RunSchedule(noise, false) && Mdf.NoiseCalReceiver1 && Mdf.NoiseCalReceiver2;
        ReReadTime();
    }
    if (State.OperatingMode == MODE_RUNNING && Mdf.SkyTipEnabled) {
        SkyTipSchedule();
        ReReadTime();
    }
    if (State.OperatingMode == MODE_RUNNING && (Mdf.RelCalEnabled || r.ForceRelCal)) {
        const Schedule relative{
            &r.NextRelCal, &r.LastRelCal,    &r.RelCalScheduled,         &r.ForceRelCal,
            &r.RelCalDone, Mdf.RelCalPeriod, Mdf.RelCalTriggerMode != 0, 1};
        RunSchedule(relative, bothCovered);
        ReReadTime();
    }
}
