// The total-power fit on voltages made from a known receiver and atmosphere: what it recovers,
// what it refuses, and what it saves.
#include "core/platform/platform.h"
#include "tests/skytip/sky_tip_test_support.h"
#include <cstring>

namespace {

using skytiptest::SkyTipTest;

TEST_F(SkyTipTest, ClearSkyRecoversTnOpacityAndTheReceiver) {
    OlderCalibration();
    MeasureClearSky();
    RunSkyTipFit();
    EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_SUCCESS);
    EXPECT_EQ(Calibration.SkyTipUpdatedCalibration, 1);
    const caltest::ClbFile f = Stored();
    EXPECT_EQ(f.Calibrated[0], 2);
    EXPECT_EQ(f.Ln2[0], 2.7f);
    EXPECT_EQ(f.HotLoad[0], float(hotLoad));
    EXPECT_EQ(f.Calibrated[1], 1) << "receiver 2 keeps the stored header";
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(SkyTip.TauSuccess[s], 2);
        // Noise-free voltages: what is left is the beam correction the fit applies to a sky
        // the simulator sees through an ideal pencil beam.
        EXPECT_NEAR(Calibration.Tn[s], truth.Tn[s], 0.003 * truth.Tn[s]);
        EXPECT_NEAR(Calibration.Tsys[s], truth.Tsys[s], 1.0);
        EXPECT_NEAR(Calibration.Gain[s], truth.Gain[s], 0.002 * truth.Gain[s]);
        const double tau = sim::ZenithOpacity(atmosphere, Frequency(s));
        EXPECT_NEAR(SkyTip.TauZenith[s], tau, 0.01 * tau);
        EXPECT_GT(SkyTip.LinearCorrelation[s], 0.9999f);
        EXPECT_EQ(f.Tn[s], Calibration.Tn[s]);
        EXPECT_EQ(f.Gain[s], Calibration.Gain[s]);
        EXPECT_EQ(f.ChannelCalibrated[s], 1);
    }
    // The zenith temperature converged well before the last iteration.
    EXPECT_NEAR(SkyTip.ZenithHistory[0][10], SkyTip.ZenithHistory[0][19], 0.01);
}

TEST_F(SkyTipTest, CloudsDriftingThroughTheTipAreRefusedAndNothingChanges) {
    OlderCalibration();
    const CalibrationSet before = Calibration;
    const std::string file = sim.readFile("QRV/ABSCAL.CLB");
    // Liquid water passing over while the mirror moves: each position sees another sky.
    const double water[] = {0.05, 0.30, 0.10, 0.45, 0.20, 0.0};
    Measure([&](int p) {
        sim::Atmosphere a = atmosphere;
        a.liquidWaterKgM2 = water[p];
        return a;
    });
    RunSkyTipFit();
    EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_FAILURE);
    EXPECT_EQ(sim.readFile("QRV/ABSCAL.CLB"), file);
    EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);
    EXPECT_EQ(Calibration.SkyTipUpdatedCalibration, 0);
}

TEST_F(SkyTipTest, TypeWithOneTippedReceiverNeedsFiveChannelsPerTest) {
    OlderCalibration();
    MeasureClearSky();
    // Two channels disagree between the sides of an angle: 5 of 7 still pass.
    SkyTip.BilateralConsistent[1] = SkyTip.BilateralConsistent[4] = 0;
    RunSkyTipFit();
    EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_SUCCESS);
    EXPECT_EQ(SkyTip.TauSuccess[1], 2) << "taken in by the relaxed chi^2 pass";

    OlderCalibration();
    MeasureClearSky();
    Mdf.MASkyTipChiThresh = 0; // no relaxed pass without the chi^2 test
    SkyTip.BilateralConsistent[0] = SkyTip.BilateralConsistent[1] = SkyTip.BilateralConsistent[2] =
        0;
    RunSkyTipFit();
    EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_FAILURE);
    EXPECT_EQ(Calibration.Tn[3], float(truth.Tn[3] / 1.03));
}

TEST_F(SkyTipTest, SingleAngleHasNoCorrelationAndFailsTheCorrelationTest) {
    Mdf.SkyTipAngleCount = 1;
    Mdf.SkyTipAngles[0] = 90.0f;
    OlderCalibration();
    MeasureClearSky();
    RunSkyTipFit();
    EXPECT_EQ(SkyTip.LinearCorrelation[0], 0.0f);
    EXPECT_EQ(SkyTip.ChiSquare[0], 0.0f);
    EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_FAILURE);

    // With no test enabled, every fitted slot is updated.
    Mdf.MASkyTipChiThresh = Mdf.MASkyTipCorrThresh = 0;
    MeasureClearSky();
    RunSkyTipFit();
    EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_SUCCESS);
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(SkyTip.TauSuccess[s], 2) << s;
}

// Voltages that make every fit degenerate: nothing is fitted, stored or changed, and nothing
// undefined reaches the results.
TEST_F(SkyTipTest, DegenerateVoltagesFailWithoutUndefinedValues) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        float sky, ambient;
    } cases[] = {{"equal", 1.5f, 1.5f},
                 {"zero", 0.0f, 0.0f},
                 {"negative", -0.2f, -0.1f},
                 {"dead channel", nan, nan},
                 {"ambient below sky", 2.5f, 1.0f}};
    OlderCalibration();
    const CalibrationSet before = Calibration;
    const std::string file = sim.readFile("QRV/ABSCAL.CLB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureClearSky();
        for (int s = 0; s < 7; ++s) {
            for (int p = 0; p < SkyTip.AngleCount; ++p)
                SkyTip.SkyTipVoltages[s][p] = c.sky;
            SkyTip.SkyTipVoltages[s][SkyTip.AngleCount] = c.ambient;
            SkyTip.ZenithNoiseVolts[s] = SkyTip.AmbientNoiseVolts[s] = c.ambient;
        }
        RunSkyTipFit();
        EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_FAILURE);
        EXPECT_EQ(sim.readFile("QRV/ABSCAL.CLB"), file);
        EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);
        for (int s = 0; s < 7; ++s) {
            EXPECT_FALSE(std::isnan(SkyTip.ChiSquare[s]));
            EXPECT_FALSE(std::isnan(SkyTip.LinearCorrelation[s]));
            EXPECT_FALSE(std::isnan(SkyTip.ZenithTemp[s]));
            EXPECT_FALSE(std::isnan(SkyTip.TauZenith[s]));
        }
    }
}

TEST_F(SkyTipTest, MissingCalibrationFileSavesNothingAndReportsFailure) {
    OlderCalibration();
    const CalibrationSet before = Calibration;
    MeasureClearSky();
    std::remove((sim.root() + "/QRV/ABSCAL.CLB").c_str());
    RunSkyTipFit();
    EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_FAILURE);
    EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);
    EXPECT_FALSE(sim.exists("QRV/ABSCAL.CLB"));
}

TEST_F(SkyTipTest, AveragerSmoothsTnOverTippings) {
    Mdf.SkyTipAverager = 1;
    Mdf.AveragerDepth = 50;
    OlderCalibration();
    LoadSkyTipAverager(); // new file: the calibration's Tn as first entry
    const float start = Calibration.Tn[2];
    MeasureClearSky();
    RunSkyTipFit();
    ASSERT_EQ(SkyTip.ReceiverResult[0], TIP_SUCCESS);
    EXPECT_EQ(SkyTipAverager.Count[2], 2);
    EXPECT_NEAR(Calibration.Tn[2], 0.5 * (start + SkyTipAverager.Input[2][1]), 1e-3);
    EXPECT_NEAR(SkyTipAverager.Input[2][1], truth.Tn[2], 0.003 * truth.Tn[2]);
    // The file holds the new entry: a fresh load gives the same mean.
    SkyTipAverager = SkyTipAveragerStore{};
    Calibration.Tn[2] = 0.0f;
    LoadSkyTipAverager();
    EXPECT_EQ(SkyTipAverager.Count[2], 2);
    EXPECT_NEAR(Calibration.Tn[2], 0.5 * (start + SkyTipAverager.Input[2][1]), 1e-3);
}

} // namespace

namespace {

// A write that cannot complete (here: the temporary file's name is taken by a directory, as a
// power cut before the rename leaves the old file) changes neither the file nor the set.
TEST_F(SkyTipTest, FailedReplacementKeepsTheOldFilesAndTheSet) {
    OlderCalibration();
    const CalibrationSet before = Calibration;
    const std::string file = sim.readFile("QRV/ABSCAL.CLB");
    MakeDirectory("C:\\QRV\\ABSCAL.TMP");
    MeasureClearSky();
    RunSkyTipFit();
    EXPECT_EQ(SkyTip.ReceiverResult[0], TIP_FAILURE);
    EXPECT_EQ(sim.readFile("QRV/ABSCAL.CLB"), file);
    EXPECT_EQ(std::memcmp(&before, &Calibration, sizeof before), 0);

    Mdf.SkyTipAverager = 1;
    LoadSkyTipAverager();
    const std::string history = sim.readFile("QRV/SKT.AVG");
    MakeDirectory("C:\\QRV\\SKT.TMP");
    PushSkyTipAverager(0, 300.0f, 5);
    int32_t updated[14] = {1};
    WriteSkyTipAverager(updated);
    EXPECT_EQ(sim.readFile("QRV/SKT.AVG"), history);
}

} // namespace
