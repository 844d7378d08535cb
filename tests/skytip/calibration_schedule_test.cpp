// The run's calibration schedule together with the procedures, and host requests that reach a
// procedure through its own host polls.
#include "devices/rtc.h"
#include "hostlink/serial_port.h"
#include "tests/hostlink/link_bench.h"
#include "tests/skytip/procedure_test_support.h"
#include "tests/support/hostlink_peer.h"
#include <cstring>

namespace {

using hostlink_test::Command;

class ScheduleTest : public proctest::ProcedureTest {
  protected:
    ScheduleTest() : peer(sim.world(), test::Cable::SixWire) {}
    void SetUp() override {
        Start();
        State.TwoWireMode = 0;
        State.LinkTimeoutCount = hostlink_test::FIVE_SECONDS;
        InitSerialPort(1, 115200);
        State.CurrentTime = NowSeconds();
    }
    // Integrations the calibrations made in one pass of the scheduler.
    int32_t Pass() {
        const int32_t before = CalProc.CalibrationIntegrations;
        State.CurrentTime = NowSeconds();
        CalibrationScheduler();
        return CalProc.CalibrationIntegrations - before;
    }
    void Wait(int seconds) { world().clock.advance(uint64_t(seconds) * sim::NS_PER_S); }
    static constexpr int32_t NOISE = 10, RELATIVE = 10;
    static constexpr int32_t TIP = 10 * 6 + 2 * 10; // 5 angles and the ambient target, 2 with noise
    test::HostLinkPeer peer;
};

TEST_F(ScheduleTest, NoiseCalibrationOfBothReceiversTakesTheRelativeOnesPlace) {
    Mdf.NoiseCalEnabled = Mdf.RelCalEnabled = 1;
    Mdf.NoiseCalPeriod = Mdf.RelCalPeriod = 300;
    Mdf.NoiseCalReceiver1 = Mdf.NoiseCalReceiver2 = 1;
    EXPECT_EQ(Pass(), NOISE);
    EXPECT_EQ(RunControl.RelCalDone, 0);
    Wait(301);
    Mdf.NoiseCalReceiver2 = 0; // receiver 2 left to the relative calibration
    EXPECT_EQ(Pass(), NOISE + RELATIVE);
    EXPECT_EQ(State.OperatingMode, MODE_RUNNING);
}

TEST_F(ScheduleTest, RainPutsADueTippingOffByHalfAPeriod) {
    Mdf.SkyTipEnabled = 1;
    Mdf.SkyTipReference = 1; // counted from the start
    Mdf.SkyTipStartMode = 1;
    Mdf.SkyTipPeriode = 900;
    Mdf.SkydipByRainflag = 1;
    State.RainFlag = 1;
    EXPECT_EQ(Pass(), 0);
    EXPECT_EQ(RunControl.NextSkyTip, State.CurrentTime + 450);
    State.RainFlag = 0;
    Wait(300);
    EXPECT_EQ(Pass(), 0) << "not yet due";
    Wait(151);
    EXPECT_EQ(Pass(), TIP);
    EXPECT_EQ(CalActivity.SkyTipResult, TIP_SUCCESS);
}

TEST_F(ScheduleTest, RequestedCalibrationsRunAtTheNextPass) {
    Mdf.SkyTipEnabled = 1;
    Mdf.SkyTipReference = 1;
    Mdf.SkyTipPeriode = 3600;
    Mdf.NoiseCalEnabled = 1;
    Mdf.NoiseCalPeriod = 3600;
    Mdf.NoiseCalReceiver1 = 1;
    EXPECT_EQ(Pass(), NOISE) << "the noise calibration starts with the run, the tipping waits";
    for (char sub : {'4', '5', '6'})
        peer.sendData(Command('F', sub));
    while (!peer.idle())
        HostPoll();
    EXPECT_EQ(Pass(), NOISE + TIP + RELATIVE);
    EXPECT_EQ(RunControl.ForceRelCal + RunControl.ForceNoiseCal + RunControl.ForceSkyTip, 0);
    EXPECT_EQ(Pass(), 0);
}

TEST_F(ScheduleTest, HostStopDuringATippingEndsItAndTheRun) {
    const CalibrationSet before = Calibration;
    peer.sendData(Command('K', '3')); // taken in by the tipping's first host poll
    RunSkyTipping();
    EXPECT_EQ(CalActivity.SkyTipResult, 0);
    EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
    EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);
}

} // namespace

namespace {

// A slave runs the calibration its master asks for through the host and clears the request.
TEST_F(ScheduleTest, SlaveRunsWhatTheMasterHandsIt) {
    State.Hierarchy = 1;
    peer.sendData(Command('F', '6'));
    sim.keyAt(world().clock.now() + 200 * sim::NS_PER_S, 'q'); // ends the slave's loop
    proctest::MirrorWatch watch(world());
    RunSlave();
    EXPECT_EQ(watch.path.size(), 6u) << "five sky positions and the ambient target";
    EXPECT_EQ(CalActivity.CalibrationInProgress, 0);
    EXPECT_NE(CalActivity.SkyTipResult, TIP_RUNNING);
    EXPECT_EQ(Positioner.RequestedElevation, 0.0f) << "a slave does not turn the azimuth";
}

} // namespace

namespace {

// The noise diodes 3 % hotter than calibrated and drifting by 0.5 % an hour; tippings every
// 15 minutes of a run follow them (shortened to three tippings, 30 minutes; the drift during
// one tipping, 0.1 K, is within the tolerance derived in the sky tipping tests).
class TippingEveryQuarterHour : public proctest::ProcedureTest {
  protected:
    TippingEveryQuarterHour()
        : ProcedureTest(proctest::ClearSky(R"(, "tn_drift_per_hour": 0.005)")) {}
};

TEST_F(TippingEveryQuarterHour, FollowsTheDriftingNoiseDiodes) {
    Start();
    for (int c = 0; c < 7; ++c)
        Calibration.Tn[c] = float(True(1, "Tn", c) / 1.03);
    Mdf.SkyTipEnabled = 1;
    Mdf.SkyTipReference = 1;
    Mdf.SkyTipStartMode = 1;
    Mdf.SkyTipPeriode = 900;
    sim::Radiometer& r = world().board().radiometer();
    for (int i = 0; i < 3; ++i) {
        State.CurrentTime = NowSeconds();
        CalibrationScheduler();
        ASSERT_EQ(CalActivity.SkyTipResult, TIP_SUCCESS) << i;
        const uint64_t now = world().clock.now();
        for (int c = 0; c < 7; ++c)
            EXPECT_NEAR(Calibration.Tn[c], r.noiseDiodeTemperature(1, c, now), 0.25)
                << i << " " << c;
        world().clock.advance(uint64_t(900 - 80) * sim::NS_PER_S);
    }
}

} // namespace
