// The interleaved calibrations' schedules: clock-aligned and relative periods, requests from the
// host, the rain rule of the sky tipping, and the noise calibration that covers both receivers.
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "devices/rtc.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

// Checks when the calibration scheduler starts a calibration and when it plans the next one. A
// test fills the global definition Mdf, lets SchedulerBench move the simulated clock and call the
// scheduler once, and then reads the Last, Next and Done fields of RunControl. Times are compared
// with the value callAfter returns, so the tests do not depend on the simulated date. Since those
// fields carry over from call to call within a test, the order of the calls is part of each case.
constexpr uint64_t S = sim::NS_PER_S;

struct SchedulerBench {
    // The instrument member is constructed before this body runs, so the running mode is set on an
    // instrument that is already up.
    SchedulerBench() { State.OperatingMode = MODE_RUNNING; }
    // The scheduler as a scan loop calls it at a new second, `seconds` from now.
    InstrumentTime callAfter(int seconds) {
        qrv.world().clock.advance(uint64_t(seconds) * S);
        State.CurrentTime = NowSeconds();
        // Copied before the scheduler runs, because a calibration carried out inside the call
        // takes time and may move the current time on.
        const InstrumentTime t = State.CurrentTime;
        CalibrationScheduler();
        return t;
    }
    test::SimInstrument qrv;
};

TEST(CalibrationScheduler, ANoiseCalibrationOfBothReceiversSuppressesTheRelativeOneDueWithIt) {
    for (int both : {1, 0}) {
        SCOPED_TRACE(both ? "both receivers" : "receiver 1 only");
        SchedulerBench bench;
        Mdf.NoiseCalEnabled = 1;
        Mdf.NoiseCalPeriod = 600;
        Mdf.NoiseCalReceiver1 = 1;
        Mdf.NoiseCalReceiver2 = both;
        Mdf.RelCalEnabled = 1;
        Mdf.RelCalPeriod = 300;
        const InstrumentTime t = bench.callAfter(0);
        EXPECT_EQ(RunControl.LastNoiseCal, t);
        EXPECT_EQ(RunControl.NoiseCalDone, 1);
        EXPECT_EQ(RunControl.NextNoiseCal, t + 600);
        // Both calibrations are due in the same call. The noise calibration replaces the relative
        // one only if it covers both receivers; with receiver 1 alone, the relative one still
        // runs.
        EXPECT_EQ(RunControl.RelCalDone, both ? 0 : 1);
        // The relative block comes after the noise calibration has run (its time is re-read);
        // either way its schedule has advanced.
        if (both) {
            EXPECT_EQ(RunControl.LastRelCal, 0);
            EXPECT_GE(RunControl.NextRelCal, t + 300);
            // The relative schedule counts from a time read after the noise calibration, so the
            // check allows up to 60 seconds for that calibration to take.
            EXPECT_LT(RunControl.NextRelCal, t + 300 + 60);
        } else {
            EXPECT_GE(RunControl.LastRelCal, t);
            EXPECT_EQ(RunControl.NextRelCal, RunControl.LastRelCal + 300);
        }
    }
}

TEST(CalibrationScheduler, RelativePeriodsRunAtOnceAndThenAfterEachPeriod) {
    SchedulerBench bench;
    Mdf.RelCalEnabled = 1;
    Mdf.RelCalPeriod = 10;
    const InstrumentTime first = bench.callAfter(0);
    EXPECT_EQ(RunControl.LastRelCal, first);
    // The scheduler leaves the flag set after a run, so it is cleared here to make a new run
    // visible.
    RunControl.RelCalDone = 0;
    bench.callAfter(10); // due only once the time is past NextRelCal
    EXPECT_EQ(RunControl.RelCalDone, 0);
    const InstrumentTime second = bench.callAfter(1);
    EXPECT_EQ(RunControl.LastRelCal, second);
    // The next period counts from the actual run, not from the planned time: run at 0 and again at
    // 11 seconds, the third is planned for 21, not 20.
    EXPECT_EQ(RunControl.NextRelCal, second + 10);
}

TEST(CalibrationScheduler, ClockAlignedPeriodsRunOnTheMultiplesAfterMidnight) {
    SchedulerBench bench;
    Mdf.NoiseCalEnabled = 1;
    Mdf.NoiseCalTriggerMode = 1;
    Mdf.NoiseCalPeriod = 900;
    const InstrumentTime t = bench.callAfter(0);
    const InstrumentTime midnight = t - t % 86400;
    // The first multiple of the period strictly after t. At 1000 seconds after midnight, 1000 /
    // 900 is 1, so the next is 2 * 900 = 1800; at exactly 900 it is also 1800.
    const InstrumentTime next = midnight + 900 * ((t % 86400) / 900 + 1);
    EXPECT_EQ(RunControl.NextNoiseCal, next);
    EXPECT_EQ(RunControl.NoiseCalDone, 0);
    const InstrumentTime at = bench.callAfter(int(next - t));
    // A clock-aligned calibration runs at the very second it is due, whereas a relative one waits
    // until that second has passed.
    EXPECT_EQ(at, next);
    EXPECT_EQ(RunControl.LastNoiseCal, next);
    EXPECT_EQ(RunControl.NextNoiseCal, next + 900);
}

TEST(CalibrationScheduler, AHostRequestRunsAtTheNextCallAndIsCleared) {
    SchedulerBench bench;
    Mdf.RelCalPeriod = 1000;
    RunControl.ForceRelCal = 1; // relative calibration not enabled: only the request runs it
    const InstrumentTime t = bench.callAfter(0);
    EXPECT_EQ(RunControl.LastRelCal, t);
    EXPECT_EQ(RunControl.ForceRelCal, 0);
    // With the flag cleared, a second call shows that one request gives one calibration.
    RunControl.RelCalDone = 0;
    bench.callAfter(1);
    EXPECT_EQ(RunControl.RelCalDone, 0);
}

TEST(CalibrationScheduler, RainPostponesARelativeSkyTippingByHalfAPeriod) {
    SchedulerBench bench;
    Radiometer.SkyTipCapable[0] = 1;
    Mdf.SkyTipEnabled = 1;
    Mdf.SkyTipReference = 1;
    Mdf.SkyTipStartMode = 1;
    Mdf.SkyTipPeriode = 600;
    Mdf.SkydipByRainflag = 1;
    State.RainFlag = 1;
    const InstrumentTime t = bench.callAfter(0);
    EXPECT_EQ(RunControl.LastSkyTip, 0);
    // Rain moves the due time by half of the 600 seconds, counted from the call, and leaves
    // LastSkyTip alone. The retry at 301 seconds is just past it and is put off again in the same
    // way.
    EXPECT_EQ(RunControl.NextSkyTip, t + 300);
    const InstrumentTime retry = bench.callAfter(301);
    EXPECT_EQ(RunControl.LastSkyTip, 0);
    EXPECT_EQ(RunControl.NextSkyTip, retry + 300);
    State.RainFlag = 0;
    const InstrumentTime dry = bench.callAfter(301);
    EXPECT_EQ(RunControl.LastSkyTip, dry);
    // Once a tipping has run, the full period applies again.
    EXPECT_EQ(RunControl.NextSkyTip, dry + 600);
}

TEST(CalibrationScheduler, ARequestedSkyTippingWaitsForTheRainToStop) {
    SchedulerBench bench;
    Radiometer.SkyTipCapable[1] = 1;
    Mdf.SkyTipEnabled = 1;
    Mdf.SkyTipReference = 1;
    Mdf.SkyTipPeriode = 3600;
    Mdf.SkydipByRainflag = 1;
    // This dry call only sets up the schedule. The period of 3600 seconds keeps it from falling
    // due in the next two seconds, so a tipping after this can come only from the request.
    bench.callAfter(0);
    State.RainFlag = 1;
    RunControl.ForceSkyTip = 1;
    bench.callAfter(1);
    EXPECT_EQ(RunControl.LastSkyTip, 0);
    // The request stays pending through the rain instead of being dropped, and is served at the
    // first dry call, one second later.
    EXPECT_EQ(RunControl.ForceSkyTip, 1);
    State.RainFlag = 0;
    const InstrumentTime t = bench.callAfter(1);
    EXPECT_EQ(RunControl.LastSkyTip, t);
    EXPECT_EQ(RunControl.ForceSkyTip, 0);
}

// "No tipping at the start" puts the first relative-mode tipping one period after the start.
TEST(CalibrationScheduler, WithoutATippingAtTheStartTheFirstComesAPeriodLater) {
    SchedulerBench bench;
    Radiometer.SkyTipCapable[0] = 1;
    Mdf.SkyTipEnabled = 1;
    Mdf.SkyTipReference = 1;
    Mdf.SkyTipStartMode = 0;
    Mdf.SkyTipPeriode = 1200;
    const InstrumentTime t = bench.callAfter(0);
    EXPECT_EQ(RunControl.NextSkyTip, t + 1200);
    // One second on, still far from the 1200, no tipping may have been made up for.
    bench.callAfter(1);
    EXPECT_EQ(RunControl.LastSkyTip, 0);
    EXPECT_EQ(RunControl.SkyTipDone, 0);
}

TEST(CalibrationScheduler, NothingRunsOutsideTheRunningMode) {
    for (int32_t mode : {MODE_HALTED, MODE_STANDBY, MODE_WAIT_FOR_TRIGGER}) {
        SchedulerBench bench;
        // Set after the bench is built, because its constructor selects the running mode.
        State.OperatingMode = mode;
        Mdf.RelCalEnabled = Mdf.NoiseCalEnabled = 1;
        Mdf.RelCalPeriod = Mdf.NoiseCalPeriod = 10;
        bench.callAfter(0);
        // The sum is 0 only if neither schedule was set up, although both calibrations are
        // enabled.
        EXPECT_EQ(RunControl.RelCalScheduled + RunControl.NoiseCalScheduled, 0) << mode;
    }
}

TEST(CalibrationScheduler, ACalibrationRunsInTheCalibratingModeAndHandsTheModeBack) {
    SchedulerBench bench;
    Mdf.RelCalEnabled = 1;
    Mdf.RelCalPeriod = 10;
    bench.callAfter(0);
    // The first call runs the calibration at once and returns after it, so the mode and row 13
    // show what the calibration handed back.
    EXPECT_EQ(State.OperatingMode, MODE_RUNNING);
    EXPECT_NE(bench.qrv.row(13).find("MEASUREMENT RUNNING"), std::string::npos);
}

} // namespace
