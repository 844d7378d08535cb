// The noise-diode and relative calibrations on the simulated instrument: what they recover,
// which receivers they touch, and their integration counts.
#include "acq/integration.h"
#include "datafiles/storage.h"
#include "devices/rtc.h"
#include "tests/skytip/procedure_test_support.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class RelativeCalibrationTest : public proctest::ProcedureTest {
  protected:
    explicit RelativeCalibrationTest(const std::string& scenario = proctest::ClearSky())
        : ProcedureTest(scenario) {}

    // Largest difference of receiver 1's brightness temperatures at 30 degrees from the truth.
    double WorstError() {
        PointAt(30.0f);
        float tb1[7] = {}, tb2[7] = {};
        IntegrateMeasurement(tb1, tb2, 0);
        sim::Radiometer& r = world().board().radiometer();
        double worst = 0.0;
        for (int c = 0; c < 7; ++c)
            worst =
                std::max(worst, std::fabs(tb1[c] - r.sceneBrightness(1, c, world().board().view(),
                                                                     world().clock.now())));
        return worst;
    }
    void Wait(double seconds) { world().clock.advance(uint64_t(seconds * 1e9)); }
};

// The gain swings by +-1 % over a day (a 24 h sine, steepest at the start); the test runs the
// first hour, the steepest part, where two calibrations 5 minutes apart see the largest change
// of the day (shortened from the whole day).
class GainDriftTest : public RelativeCalibrationTest {
  protected:
    GainDriftTest()
        : RelativeCalibrationTest(
              R"({"receivers": {"1": {"gain_drift_per_hour": 0.0026180, "gain_drift_period_hours": 24},
                                "2": {"gain_drift_per_hour": 0}},
                  "scene": {"cosmic_background": 2.7}})") {}
};

TEST_F(GainDriftTest, RelativeCalibrationEveryFiveMinutesHoldsTheBrightnessTemperatures) {
    Start();
    Mdf.RelCalEnabled = 1;
    Mdf.RelCalPeriod = 300; // counted from the start of the run
    // QRV_GAIN_DRIFT_HOURS=24 covers the whole day's drift; that long span is for a run by hand.
    const char* hoursText = std::getenv("QRV_GAIN_DRIFT_HOURS");
    const double hours = hoursText ? std::atof(hoursText) : 1.0;
    sim::Radiometer& radiometer = world().board().radiometer();
    double worst = 0.0, gainLow = 2.0, gainHigh = 0.0;
    int32_t calibrations = 0;
    const uint64_t start = world().clock.now();
    const uint64_t end = start + uint64_t(hours * 3600.0) * sim::NS_PER_S;
    int hoursDone = 0;
    while (world().clock.now() < end) {
        State.CurrentTime = NowSeconds();
        CalibrationScheduler();
        calibrations += RunControl.RelCalDone;
        RunControl.RelCalDone = 0;
        Wait(60.0);
        worst = std::max(worst, WorstError()); // the last of these just before a calibration
        const double gain = radiometer.gainDrift(1, world().clock.now());
        gainLow = std::min(gainLow, gain);
        gainHigh = std::max(gainHigh, gain);
        if ((world().clock.now() - start) / (3600 * sim::NS_PER_S) > uint64_t(hoursDone)) {
            ++hoursDone;
            std::printf("hour %d: worst %.4f K so far\n", hoursDone, worst);
            std::fflush(stdout);
        }
    }
    std::printf("worst brightness error %.4f K over %.1f h, %d calibrations, gain %.5f..%.5f "
                "(span %.3f %%)\n",
                worst, hours, calibrations, gainLow, gainHigh, 100.0 * (gainHigh - gainLow));
    EXPECT_GE(calibrations, 12);
    EXPECT_LT(worst, 0.3);
    // Without calibrations an hour of the same drift leaves far more.
    Wait(3600.0);
    EXPECT_GT(WorstError(), 1.0);
}

TEST_F(RelativeCalibrationTest, GainFromTheKnownTsysAndTheModesAround) {
    Start();
    MoveElevationAndIrr(12.0f, 0);
    for (int c = 0; c < 7; ++c)
        Calibration.Gain[c] *= 1.04f;
    State.OperatingMode = MODE_RUNNING;
    DataFiles.HkdMask = 1; // housekeeping records with every integration
    proctest::MirrorWatch watch(world());
    const int32_t before = CalProc.CalibrationIntegrations;
    RunRelativeCalibration();
    EXPECT_EQ(CalProc.CalibrationIntegrations - before, 10);
    EXPECT_NE(RunControl.NewRecordsMask & RECORD_HOUSEKEEPING, 0);
    for (int c = 0; c < 7; ++c)
        EXPECT_NEAR(Calibration.Gain[c], True(1, "Gain", c), 2e-4 * True(1, "Gain", c)) << c;
    EXPECT_EQ(State.OperatingMode, MODE_RUNNING);
    EXPECT_EQ(State.StatusWord & STATUS_RELATIVE_CAL, 0u);
    EXPECT_EQ(CalActivity.RelativeCalibrationActive, 0);
    EXPECT_EQ(CalActivity.CalibrationInProgress, 0);
    EXPECT_NE(CalProc.RecordFlags & RECORD_FLAG_CALIBRATION, 0);
    EXPECT_EQ(sim.row(13).substr(39, 36), "Relative Calibration finished.      ");
    // The ambient target, then the one discarded measurement at the remembered angle.
    EXPECT_EQ(watch.path, (std::vector<double>{-90.0, 12.0}));
    EXPECT_EQ(watch.modeDuring, MODE_CALIBRATING);
    EXPECT_NE(watch.statusDuring & STATUS_RELATIVE_CAL, 0u);
    EXPECT_EQ(watch.activityDuring.RelativeCalibrationActive, 1);
    EXPECT_EQ(watch.activityDuring.CalibrationInProgress, CAL_RELATIVE);
    EXPECT_TRUE(sim.exists("QRV/GAIN.DAT"));
}

TEST_F(RelativeCalibrationTest, StopKeepsTheSetAndTheStop) {
    Start();
    const CalibrationSet before = Calibration;
    proctest::MirrorWatch watch(world());
    watch.stops = true;
    watch.stopAt = -90.0;
    RunRelativeCalibration();
    EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);
    EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
}

TEST_F(RelativeCalibrationTest, NoiseSwitchingChannelsGetTsysFromTn) {
    HwConfig.NoiseSwitchingRec1 = 1;
    Start();
    for (int c = 0; c < 7; ++c)
        Calibration.Tsys[c] += 20.0f;
    Calibration.Alpha[3] = 0.0f; // no Q for this channel: its Tsys stays
    const float kept = Calibration.Tsys[3];
    RunQuickRelativeCalibration();
    for (int c = 0; c < 7; ++c) {
        if (c == 3) continue;
        EXPECT_NEAR(Calibration.Tsys[c], True(1, "Tsys", c), 1.5) << c;
    }
    EXPECT_EQ(Calibration.Tsys[3], kept);
    EXPECT_NEAR(TrueElevation(), -90.0, 0.01) << "the quick variant leaves the mirror";
}

TEST_F(RelativeCalibrationTest, OddCountOfTheInternalTargetTypeIsRaised) {
    Start(12);
    Mdf.RelCalIntTime = 9;
    const int32_t before = CalProc.CalibrationIntegrations;
    RunRelativeCalibration();
    EXPECT_EQ(CalProc.CalibrationIntegrations - before, 10) << "5 with noise, 5 without";
}

class DickeRelativeCalibrationTest : public RelativeCalibrationTest {
  protected:
    void StartDicke() {
        world().scenario.put("radiometer.dicke", 1);
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c < 7; ++c)
                world().scenario.put(
                    "receivers." + std::to_string(r) + ".Alpha." + std::to_string(c), 0.05);
        HwConfig.DickeSwitching = 1;
        Start();
        for (int i = 0; i < 14; ++i)
            Calibration.DelT[i] = float(True(i < 7 ? 1 : 2, "dicke_offset", i % 7));
    }
};

TEST_F(DickeRelativeCalibrationTest, NoCountMeansFivePerHalfAndDelTBlkKeepsTheFile) {
    StartDicke();
    Mdf.RelCalIntTime = 0;
    sim.writeFile("QRV/DELT.DAT", "1.0\r\n");
    sim.writeFile("QRV/DelT.BLK", "");
    for (int i = 0; i < 14; ++i)
        Calibration.DelT[i] += 0.5f;
    const int32_t before = CalProc.CalibrationIntegrations;
    RunRelativeCalibration();
    EXPECT_EQ(CalProc.CalibrationIntegrations - before, 10);
    EXPECT_EQ(Mdf.RelCalIntTime, 5);
    EXPECT_EQ(sim.readFile("QRV/DELT.DAT"), "1.0\r\n");
    for (int c = 0; c < 7; ++c)
        // Within the coupling of the scene into the reference (Alpha) and the Planck term.
        EXPECT_NEAR(Calibration.DelT[c], True(1, "dicke_offset", c), 1.0) << c;
}

TEST_F(DickeRelativeCalibrationTest, QuickVariantDoesNothing) {
    StartDicke();
    proctest::MirrorWatch watch(world());
    RunQuickRelativeCalibration();
    EXPECT_TRUE(watch.path.empty());
}

class NoiseCalibrationTest : public RelativeCalibrationTest {
  protected:
    explicit NoiseCalibrationTest(const std::string& scenario = proctest::ClearSky())
        : RelativeCalibrationTest(scenario) {}
};

TEST_F(NoiseCalibrationTest, TsysAndGainFromTheNoiseDiode) {
    Start();
    Mdf.NoiseCalReceiver1 = Mdf.NoiseCalReceiver2 = 1;
    for (int s = 0; s < 14; ++s) {
        Calibration.Tsys[s] += 15.0f;
        Calibration.Gain[s] *= 0.97f;
    }
    RunNoiseCalibration();
    for (int s = 0; s < 14; ++s) {
        const int r = s < 7 ? 1 : 2, c = s % 7;
        EXPECT_NEAR(Calibration.Tsys[s], True(r, "Tsys", c), 2.0) << s;
        EXPECT_NEAR(Calibration.Gain[s], True(r, "Gain", c), 0.003 * True(r, "Gain", c)) << s;
    }
    EXPECT_EQ(State.StatusWord & STATUS_NOISE_CAL, 0u);
    EXPECT_EQ(sim.row(13).substr(39, 35), "Noise Calibration finished!        ");
}

TEST_F(NoiseCalibrationTest, ReceiversItCovers) {
    struct Case {
        int switching1, switching2, cal1, cal2;
        bool runs, rx1, rx2;
    } cases[] = {
        {1, 1, 1, 1, false, false, false}, // both switch continuously: at once back
        {0, 1, 0, 1, false, false, false}, // receiver 2 switches, receiver 1 not asked
        {0, 1, 1, 0, true, true, false},   // only receiver 1 recalibrated
        {1, 0, 1, 0, false, false, false}, {0, 0, 0, 1, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.switching1 << k.switching2 << k.cal1 << k.cal2);
        HwConfig.NoiseSwitchingRec1 = k.switching1;
        HwConfig.NoiseSwitchingRec2 = k.switching2;
        Start();
        Mdf.NoiseCalReceiver1 = k.cal1;
        Mdf.NoiseCalReceiver2 = k.cal2;
        for (int s = 0; s < 14; ++s)
            Calibration.Gain[s] *= 0.97f;
        const CalibrationSet before = Calibration;
        proctest::MirrorWatch watch(world());
        const std::string row = sim.row(13);
        RunNoiseCalibration();
        EXPECT_EQ(!watch.path.empty(), k.runs);
        if (!k.runs) {
            EXPECT_EQ(sim.row(13), row) << "no console text";
        }
        EXPECT_EQ(Calibration.Gain[2] != before.Gain[2], k.rx1);
        EXPECT_EQ(Calibration.Gain[9] != before.Gain[9], k.rx2);
    }
}

class DeadDiodeTest : public NoiseCalibrationTest {
  protected:
    DeadDiodeTest()
        : NoiseCalibrationTest(proctest::ClearSky(R"(, "Tn": [280, 285, 0, 295, 300, 305, 310])")) {
    }
};

// A channel whose diode adds nothing keeps Tsys from the first pass but takes the gain of the
// second pass, from its (averaged) Tsys.
TEST_F(DeadDiodeTest, FirstPassSkippedSecondPassGain) {
    Start();
    Mdf.NoiseCalReceiver1 = 1;
    Calibration.Tsys[2] += 10.0f;
    const float tsys = Calibration.Tsys[2];
    const float gain = Calibration.Gain[2];
    RunNoiseCalibration();
    EXPECT_EQ(Calibration.Tsys[2], tsys);
    EXPECT_NE(Calibration.Gain[2], gain);
    // U / (Th + Tsys): with Tsys 10 K high the gain comes out low by the same share.
    const double share = (293.15 + True(1, "Tsys", 2)) / (293.15 + tsys);
    EXPECT_NEAR(Calibration.Gain[2], gain * share, 0.003 * gain);
}

} // namespace
