// The sky tipping procedure against the simulated sky: what it recovers, where the mirror goes,
// and how a stop ends it.
#include "acq/integration.h"
#include "core/console_screen.h"
#include "tests/skytip/procedure_test_support.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double PI = 3.14159265358979323846;

class SkyTippingTest : public proctest::ProcedureTest {
  protected:
    explicit SkyTippingTest(const std::string& scenario = proctest::ClearSky())
        : ProcedureTest(scenario) {}

    // The noise diodes 3 % hotter than the calibration in memory says.
    void NoiseDiodesHotter() {
        for (int c = 0; c < 7; ++c)
            Calibration.Tn[c] = float(True(1, "Tn", c) / 1.03);
    }
    std::string Row13() { return sim.row(13).substr(39, 39); }
};

// The tolerances follow from the radiometer equation. One conversion carries a relative noise
// of 1 / sqrt(230 MHz x 1 ms) = 2.1e-3; a position's mean voltage averages 10 integrations of
// 10 phases x 2 x ChannelRate (50) conversions, 1e4 in all: 2.1e-5, or 0.02 K of the 770 K at
// the ambient target. Tn = (Tsys + Ta)(R - 1) with R the noise-diode ratio there; its noise
// (about 0.03 K from R, 0.02 K through Tsys) stays below 0.05 K, and the fit's curved-earth
// air mass against the simulator's plane-parallel one adds about 0.1 K: 0.25 K is 4 sigma plus
// that term, 0.1 % of Tn.
TEST_F(SkyTippingTest, NoiseDiodesHotterThanCalibratedAreRecovered) {
    Start();
    NoiseDiodesHotter();
    RunSkyTipping();
    ASSERT_EQ(CalActivity.SkyTipResult, TIP_SUCCESS);
    const sim::Atmosphere atmosphere = SceneAtmosphere();
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(Calibration.Tn[c], True(1, "Tn", c), 0.25);
        EXPECT_EQ(SkyTip.TauSuccess[c], 2);
        // The fit's line through the origin over its own air masses of a plane-parallel sky;
        // its quoted error is the slope's standard error from the chi^2 residual. The
        // second-order beam correction leaves up to 0.15 % of the opacity besides.
        const int A = SkyTip.AngleCount;
        double fitted = 0.0, squares = 0.0;
        for (int p = 0; p < A; ++p) {
            const double plane = 1.0 / std::sin(Mdf.SkyTipAngles[A - 1 - p] * PI / 180.0);
            fitted += SkyTip.Airmass[p] * plane;
            squares += double(SkyTip.Airmass[p]) * SkyTip.Airmass[p];
        }
        const double tau = sim::ZenithOpacity(atmosphere, State.Receiver1Frequencies[c]);
        const double error = std::sqrt(SkyTip.ChiSquare[c] * 1e-6 * A / (A - 1) / squares);
        EXPECT_NEAR(SkyTip.TauZenith[c], tau * fitted / squares, 3.0 * error + 0.0015 * tau);
    }
    EXPECT_EQ(State.OperatingMode, MODE_RUNNING);
    EXPECT_EQ(CalActivity.CalibrationInProgress, 0);
    EXPECT_EQ(State.StatusWord & STATUS_SKY_TIPPING, 0u);
    EXPECT_EQ(Row13(), "Sky Tipping Calibration finished.      ");
    EXPECT_EQ(Calibration.SkyTipUpdatedCalibration, 1);
    EXPECT_NEAR(TrueElevation(), -90.0, 0.01) << "back where it started";

    // Brightness temperatures afterwards against the sky the receivers see.
    PointAt(30.0f);
    float tb1[7] = {}, tb2[7] = {};
    IntegrateMeasurement(tb1, tb2, 0);
    sim::Radiometer& r = world().board().radiometer();
    for (int c = 0; c < 7; ++c)
        EXPECT_NEAR(tb1[c], r.sceneBrightness(1, c, world().board().view(), world().clock.now()),
                    0.3)
            << c;
}

class CloudySkyTippingTest : public SkyTippingTest {
  protected:
    CloudySkyTippingTest()
        : SkyTippingTest(proctest::ClearSky(
              "",
              R"(, "liquid_water_kg_m2": 0.3, "clouds": {"amplitude_kg_m2": 0.25, "period_s": 60})")) {
    }
};

TEST_F(CloudySkyTippingTest, CloudsPassingDuringTheTipAreRefusedAndNothingChanges) {
    Start();
    NoiseDiodesHotter();
    const CalibrationSet before = Calibration;
    const std::string file = sim.readFile("QRV/ABSCAL.CLB");
    RunSkyTipping();
    EXPECT_EQ(CalActivity.SkyTipResult, TIP_FAILURE);
    EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);
    EXPECT_EQ(sim.readFile("QRV/ABSCAL.CLB"), file);
}

TEST_F(SkyTippingTest, MirrorGoesFromZenithDownThenToTheAmbientTargetAndBack) {
    Start();
    MoveElevationAndIrr(12.0f, 0);
    Mdf.SkyTipBilateral = 1;
    proctest::MirrorWatch watch(world());
    RunSkyTipping();
    // Zenith (also with the noise diode), each lower angle on both sides, the ambient target,
    // then the measurement position again (the mirror returns; nothing is converted there).
    const std::vector<double> expected = {90.0, 42.0,  138.0, 30.0,  150.0,
                                          23.4, 156.6, 19.2,  160.8, -90.0};
    ASSERT_EQ(watch.path.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(watch.path[i], expected[i], 0.01) << i;
    EXPECT_NEAR(TrueElevation(), 12.0, 0.01);
    EXPECT_EQ(watch.modeDuring, MODE_CALIBRATING);
    EXPECT_NE(watch.statusDuring & STATUS_SKY_TIPPING, 0u);
    EXPECT_EQ(watch.activityDuring.SkyTipResult, TIP_RUNNING);
    EXPECT_EQ(watch.activityDuring.CalibrationInProgress, CAL_SKY_TIP);
    EXPECT_EQ(State.OperatingMode, MODE_RUNNING);
}

TEST_F(SkyTippingTest, BilateralMeanIsOverBothSides) {
    Start();
    Mdf.SkyTipBilateral = 1;
    RunSkyTipping();
    // The sky is the same on both sides: the sides agree and the means are those of a sky.
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(SkyTip.BilateralConsistent[c], 1) << c;
    EXPECT_EQ(CalActivity.SkyTipResult, TIP_SUCCESS);
}

TEST_F(SkyTippingTest, SidesAgreeUpToSevenTenthsOfAKelvin) {
    EXPECT_TRUE(BilateralSidesAgree(0.0f, 0.7f));
    EXPECT_TRUE(BilateralSidesAgree(0.7f, 0.0f));
    EXPECT_FALSE(BilateralSidesAgree(0.0f, 0.7001f));
    EXPECT_FALSE(BilateralSidesAgree(0.0f, std::nanf("")));
}

TEST_F(SkyTippingTest, ZenithTooWarmOnTheFirstChannelEndsTheRun) {
    Start();
    NoiseDiodesHotter();
    const CalibrationSet before = Calibration;
    Mdf.MASkyTipZenitThresh = 1;
    Mdf.MAZenitThresh[0] = 10.0f; // the clear zenith at 22 GHz is warmer
    proctest::MirrorWatch watch(world());
    RunSkyTipping();
    EXPECT_EQ(CalActivity.SkyTipResult, TIP_FAILURE + 256 * TIP_FAILURE);
    EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);
    EXPECT_EQ(watch.path, std::vector<double>{90.0}) << "no lower angle measured";
}

// A host stop at any position: the run ends with result 0, nothing changes, the mode stays
// stopped and the noise diodes are off.
TEST_F(SkyTippingTest, StopAtEachPositionChangesNothing) {
    for (double at : {90.0, 42.0, 19.2, -90.0}) {
        SCOPED_TRACE(at);
        Start();
        const CalibrationSet before = Calibration;
        const std::string file = sim.readFile("QRV/ABSCAL.CLB");
        proctest::MirrorWatch watch(world());
        watch.stops = true;
        watch.stopAt = at;
        RunSkyTipping();
        EXPECT_FALSE(watch.stops) << "stopped";
        EXPECT_EQ(CalActivity.SkyTipResult, 0);
        EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
        EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);
        EXPECT_EQ(sim.readFile("QRV/ABSCAL.CLB"), file);
        EXPECT_EQ(world().board().view().switches & 1, 0);
        EXPECT_EQ(CalActivity.CalibrationInProgress, 0);
    }
}

TEST_F(SkyTippingTest, SunUpWithNightOnlyTipsLeavesNoTrace) {
    Start();
    Mdf.SkydipsOnlyAtNight = 1;
    // 06:13 UTC in December at 51 N: still dark; at noon the sun is up.
    world().clock.advance(uint64_t(6) * 3600 * 1000000000ull);
    proctest::MirrorWatch watch(world());
    RunSkyTipping();
    EXPECT_TRUE(watch.path.empty());
    EXPECT_EQ(CalActivity.SkyTipResult, 0);
}

} // namespace

namespace {

class PointingTest : public proctest::ProcedureTest {
  protected:
    // A short run: the zenith check ends it after the first position.
    void ShortRun() {
        Mdf.MASkyTipZenitThresh = 1;
        Mdf.MAZenitThresh[0] = 10.0f;
        Mdf.SkyTipAzimuth = 123.0f;
        Positioner.RequestedElevation = 0.0f;
        RunSkyTipping();
    }
};

TEST_F(PointingTest, AzimuthTurnsOnlyForAMasterOutsideSatelliteTracking) {
    struct Case {
        int32_t hierarchy, scanMode;
        bool turns;
    } cases[] = {{0, SCAN_CONSTANT_ANGLE, true},
                 {1, SCAN_CONSTANT_ANGLE, false},
                 {0, SCAN_SATELLITE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hierarchy << " " << c.scanMode);
        Start();
        State.Hierarchy = c.hierarchy;
        Mdf.ScanMode = c.scanMode;
        ShortRun();
        // The pointing move with elevation -100 turns the azimuth alone.
        EXPECT_EQ(Positioner.RequestedElevation, c.turns ? -100.0f : 0.0f);
    }
}

TEST_F(PointingTest, EncoderGivesTheAirMasses) {
    HwConfig.ElevationEncoder = 1;
    Start();
    const float angles[] = {19.47f, 23.58f, 30.0f, 41.81f, 90.0f};
    for (int i = 0; i < 5; ++i)
        Mdf.SkyTipAngles[i] = angles[i];
    proctest::MirrorWatch watch(world());
    RunSkyTipping();
    ASSERT_EQ(watch.path.size(), 6u);
    for (int p = 1; p < 5; ++p) {
        SCOPED_TRACE(p);
        // The encoder reads the mirror to 0.088 degree; the list's angle is not where it went.
        const float e = float(watch.path[p]);
        const double slope = std::fabs(AirmassOf(e + 0.1f) - AirmassOf(e)) / 0.1;
        EXPECT_NEAR(SkyTip.Airmass[p], AirmassOf(e), slope * 0.09);
        EXPECT_NEAR(SkyTip.TanSquared[p], TanSquaredOf(e), 0.01);
    }
    EXPECT_EQ(SkyTip.TanSquared[0], 1000000.0f);
}

TEST_F(PointingTest, OneAngleMeasuresTheZenithAndTheAmbientTarget) {
    Start();
    Mdf.SkyTipAngleCount = 1;
    Mdf.SkyTipAngles[0] = 90.0f;
    Mdf.SkyTipBilateral = 1;
    Mdf.MASkyTipCorrThresh = 0;
    proctest::MirrorWatch watch(world());
    RunSkyTipping();
    EXPECT_EQ(watch.path, (std::vector<double>{90.0, -90.0}));
    EXPECT_EQ(SkyTip.LinearCorrelation[0], 0.0f);
}

} // namespace

namespace {

// Dicke switching: receiver 1 alone, with the linear model; the scene couples into the Dicke
// reference with Alpha.
class DickeSkyTippingTest : public SkyTippingTest {
  protected:
    void StartDicke() {
        world().scenario.put("radiometer.dicke", 1);
        for (int c = 0; c < 7; ++c)
            world().scenario.put("receivers.1.Alpha." + std::to_string(c), 0.05);
        HwConfig.DickeSwitching = 1;
        Start();
    }
};

TEST_F(DickeSkyTippingTest, RecoversTheReceiverAndWritesTheZenithTemperatures) {
    StartDicke();
    for (int c = 0; c < 7; ++c) {
        Calibration.Tn[c] = float(True(1, "Tn", c) / 1.03);
        Calibration.Gain[c] *= 1.02f;
    }
    RunSkyTipping();
    ASSERT_EQ(CalActivity.SkyTipResult, TIP_SUCCESS);
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(Calibration.Tn[c], True(1, "Tn", c), 0.5);
        EXPECT_NEAR(Calibration.Gain[c], True(1, "Gain", c), 0.001 * True(1, "Gain", c));
        EXPECT_NEAR(Calibration.Alpha[c], 0.05, 0.002);
    }
    const std::string zenith = sim.readFile("QRV/SD_TBS.DAT");
    char first[64];
    std::snprintf(first, sizeof first, " 22.24 GHz: TB(Zenit)=%6.1f K\r\n",
                  double(SkyTip.ZenithTemp[0]));
    EXPECT_EQ(zenith.substr(0, std::strlen(first)), first);
    EXPECT_GT(SkyTip.ZenithTemp[0], 10.0f);
    EXPECT_EQ(std::count(zenith.begin(), zenith.end(), '\n'), 7);
    EXPECT_FALSE(sim.exists("QRV/SkyDip.LOG"));
    EXPECT_EQ(Row13(), "Sky Tipping Calibration finished.      ");
}

} // namespace
