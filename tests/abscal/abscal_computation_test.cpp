// The absolute calibration's arithmetic on rows of voltages made from the detector law: the
// two-point fit, the non-linearity fit, the tolerance of one poor slot and the row choice.
#include "acq/calibration.h"
#include "calib/absolute_calibration.h"
#include "calib/calibrations.h"
#include "calib/operator_dialogue.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "tests/support/sim_instrument.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Truth {
    float gain, tsys, tn, alpha;
};

constexpr float HOT = 293.15f;
constexpr float LN2 = 77.36f;

class AbsCalComputationTest : public ::testing::Test {
  protected:
    void Use(int type, int rx1 = 1, int rx2 = 1) {
        State.RadiometerType = type;
        ApplyRadiometerType();
        AbsCalParams.CalibrateReceiver[0] = rx1;
        AbsCalParams.CalibrateReceiver[1] = rx2;
        AbsCalParams.HotLoadTemp = HOT;
        AbsCalParams.LN2BoilingTemp = LN2;
        AbsCalParams.IntegrationsPerPhase = 10;
        RebuildSlotActive();
    }
    static float Volts(int s, const Truth& t, float physical, bool noise) {
        const int r = s / 7 + 1, c = s % 7;
        const float rj = ToRayleighJeansTemp(r, c, physical);
        return t.gain * std::pow(rj + t.tsys + (noise ? t.tn : 0.0f), t.alpha);
    }
    // Row k of slot s as the measuring phases leave it (no noise switching).
    void Fill(int k, int s, const Truth& t, float hot = HOT) {
        CalibrationRow& row = AbsCal.Rows[k];
        row.UH[s] = Volts(s, t, hot, false);
        row.UHN[s] = Volts(s, t, hot, true);
        row.UC[s] = Volts(s, t, LN2 + 1.9f, false);
        row.UCN[s] = Volts(s, t, LN2 + 1.9f, true);
        row.MeanHotLoadTemp = hot;
    }
    test::SimInstrument sim;
};

TEST(LiquidNitrogenTest, BoilingTemperatureAtThePressuresThatMatter) {
    struct Case {
        float p, t;
    } cases[] = {{1013.25f, 77.36f},
                 {1012.26f, 77.36f},
                 {1014.25f, 77.365f},
                 {900.0f, 76.37f},
                 {1000.0f, 77.25f}};
    for (const Case& c : cases)
        EXPECT_NEAR(LiquidNitrogenBoilingTemp(c.p), c.t, 0.005f) << c.p;
    // 1014.25 is exactly 1.0 away and takes the formula, not the constant.
    EXPECT_NE(LiquidNitrogenBoilingTemp(1014.25f), 77.36f);
}

TEST_F(AbsCalComputationTest, RepetitionsFollowN) {
    Use(3);
    EXPECT_EQ(RepetitionCount(10), 15);
    EXPECT_EQ(RepetitionCount(37), 4);
    EXPECT_EQ(RepetitionCount(150), 1);
    EXPECT_EQ(RepetitionCount(4), 37);
    Use(12);
    EXPECT_EQ(RepetitionCount(10), 1) << "internal target";
    Use(4);
    EXPECT_EQ(RepetitionCount(10), 1) << "manual target change";
}

TEST_F(AbsCalComputationTest, LinearDetectorRecoversTsysGainAndTn) {
    Use(6, 1, 0); // linear, noise diode, two channels
    const Truth truth[2] = {{0.004f, 420.0f, 180.0f, 1.0f}, {0.002f, 610.0f, 95.0f, 1.0f}};
    for (int s = 0; s < 2; ++s)
        Fill(0, s, truth[s]);
    AbsCal.Repetitions = 1;
    ASSERT_EQ(ComputeRow(0), ABSCAL_OK);
    const float mean[MAX_CHANNELS] = {1.0f, 1.0f};
    SelectRows(mean, false);
    for (int s = 0; s < 2; ++s) {
        EXPECT_NEAR(Calibration.Tsys[s], truth[s].tsys, 0.01f);
        EXPECT_NEAR(Calibration.Gain[s] / truth[s].gain, 1.0f, 1e-5f);
        EXPECT_NEAR(Calibration.Tn[s], truth[s].tn, 0.01f);
        EXPECT_EQ(Calibration.Alpha[s], 1.0f);
    }
}

TEST_F(AbsCalComputationTest, NonLinearityFitRecoversAlpha) {
    Use(3);
    const Truth truth{0.0035f, 500.0f, 250.0f, 0.985f};
    for (int s = 0; s < 14; ++s)
        Fill(0, s, truth);
    ASSERT_EQ(ComputeRow(0), ABSCAL_OK);
    for (int s = 0; s < 14; ++s) {
        const CalibrationRow& row = AbsCal.Rows[0];
        EXPECT_NEAR(row.Alpha[s], truth.alpha, 2e-4f) << s;
        EXPECT_NEAR(row.Tsys[s], truth.tsys, 2.0f) << s;
        EXPECT_NEAR(row.Tn[s], truth.tn, 1.0f) << s;
    }
}

TEST_F(AbsCalComputationTest, OnePoorSlotIsToleratedTheSecondIsNot) {
    const Truth truth{0.0035f, 500.0f, 250.0f, 1.0f};
    for (int type : {3, 6}) { // non-linearity fit, linear
        Use(type, 1, 0);
        const int n = State.ChannelCountRx1;
        AbsCal.Rows[0] = CalibrationRow{};
        for (int s = 0; s < n; ++s)
            Fill(0, s, truth);
        AbsCal.Rows[0].UC[1] = AbsCal.Rows[0].UH[1] - 0.05f;
        EXPECT_EQ(ComputeRow(0), ABSCAL_OK) << type;
        if (type == 3)
            EXPECT_EQ(AbsCal.Rows[0].ParamsSet[1], 0) << "the fit skips the poor slot";
        else
            EXPECT_EQ(AbsCal.Rows[0].ParamsSet[1], 1) << "computed from the poor ratio";
        AbsCal.Rows[0].UC[0] = AbsCal.Rows[0].UH[0];
        EXPECT_EQ(ComputeRow(0), ABSCAL_NO_COLD_RESPONSE) << type;
    }
    Use(3, 1, 0);
    for (int s = 0; s < 7; ++s)
        Fill(0, s, truth);
    AbsCal.Rows[0].UHN[2] = AbsCal.Rows[0].UH[2];
    AbsCal.Rows[0].UCN[4] = AbsCal.Rows[0].UC[4];
    EXPECT_EQ(ComputeRow(0), ABSCAL_NO_NOISE_RESPONSE);
}

TEST_F(AbsCalComputationTest, EqualHotAndColdVoltagesFailTheSlotInsteadOfDividingByZero) {
    Use(6, 1, 0);
    Calibration.Gain[0] = 0.003f;
    Calibration.Tsys[0] = 444.0f;
    Fill(0, 0, {0.004f, 420.0f, 180.0f, 1.0f});
    Fill(0, 1, {0.004f, 420.0f, 180.0f, 1.0f});
    AbsCal.Rows[0].UC[0] = AbsCal.Rows[0].UH[0];
    AbsCal.Repetitions = 1;
    ASSERT_EQ(ComputeRow(0), ABSCAL_OK);
    const float mean[MAX_CHANNELS] = {1.0f, 1.0f};
    SelectRows(mean, false);
    EXPECT_EQ(Calibration.Gain[0], 0.003f) << "a slot without any usable row keeps its values";
    EXPECT_EQ(Calibration.Tsys[0], 444.0f);
    EXPECT_TRUE(std::isfinite(Calibration.Tsys[1]));
}

TEST_F(AbsCalComputationTest, RowChoiceTakesTheUcNearestTheMiddleAndRowZeroOnATie) {
    Use(6, 1, 0);
    AbsCal.Repetitions = 2;
    for (int k = 0; k < 2; ++k) {
        AbsCal.Rows[k].UC[0] = k == 0 ? 1.0f : 1.2f;
        AbsCal.Rows[k].Gain[0] = 0.001f * float(k + 1);
        AbsCal.Rows[k].ParamsSet[0] = 1;
    }
    float mean[MAX_CHANNELS] = {1.0f};
    SelectRows(mean, false);
    EXPECT_EQ(Calibration.Gain[0], 0.001f);

    AbsCal.Repetitions = 3;
    const float uc[3] = {1.0f, 1.3f, 1.16f}; // mid 1.15: row 2 is nearest
    for (int k = 0; k < 3; ++k) {
        AbsCal.Rows[k].UC[0] = uc[k];
        AbsCal.Rows[k].Gain[0] = 0.001f * float(k + 1);
        AbsCal.Rows[k].ParamsSet[0] = 1;
    }
    SelectRows(mean, false);
    EXPECT_EQ(Calibration.Gain[0], 0.003f);
}

TEST_F(AbsCalComputationTest, MeanAlphaRecomputationUsesEachRowsHotLoad) {
    Use(3, 1, 0);
    const Truth truth{0.0035f, 500.0f, 250.0f, 0.98f};
    for (int s = 0; s < 7; ++s)
        Fill(0, s, truth, 295.0f);
    float mean[MAX_CHANNELS] = {};
    for (int s = 0; s < 7; ++s)
        mean[s] = truth.alpha;
    RecomputeRowWithAlpha(0, mean);
    for (int s = 0; s < 7; ++s) {
        EXPECT_NEAR(AbsCal.Rows[0].Tsys[s], truth.tsys, 0.05f);
        EXPECT_NEAR(AbsCal.Rows[0].Gain[s] / truth.gain, 1.0f, 1e-4f);
    }
}

} // namespace
