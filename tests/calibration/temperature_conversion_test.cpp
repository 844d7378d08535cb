// Rayleigh-Jeans and physical temperatures, the two detector models, and the receiver 2
// frequency-offset correction.
#include "core/config/radiometer_type.h"
#include "tests/calibration/calibration_test_support.h"
#include <cmath>

namespace {

using caltest::CalibrationTest;

// Checks the temperature conversions against round trips and against formulas evaluated in the
// test in double precision. Receivers count from 1 and channels from 0, so receiver r, channel c
// uses slot 7 * (r - 1) + c of the calibration tables. The voltage tests write their slot first,
// because the conversion takes its parameters from the global set.
class TemperatureConversionTest : public CalibrationTest {};

TEST_F(TemperatureConversionTest, PhysicalOfRayleighJeansIsTheIdentityFrom2p7To400K) {
    for (int receiver = 1; receiver <= 2; ++receiver) {
        for (int c = 0; c < 7; ++c) {
            for (double t = 2.7; t <= 400.0; t += 0.37) {
                const float tf = float(t);
                const float rj = ToRayleighJeansTemp(receiver, c, tf);
                // The Rayleigh-Jeans temperature lies below the physical one, by about b/2 when T
                // is much larger than b.
                EXPECT_LT(rj, tf);
                // The tolerance is relative, about 0.0012 K at 300 K, which leaves room for float
                // rounding in two conversions.
                EXPECT_NEAR(ToPhysicalTemp(receiver, c, rj), tf, 4e-6 * tf)
                    << "receiver " << receiver << " channel " << c << " T " << t;
            }
        }
    }
}

TEST_F(TemperatureConversionTest, RayleighJeansFollowsThePlanckFactor) {
    // 58.00 GHz: b = 2.784 K.
    const double b = 0.048 * 58.0;
    // With this b, 300 K becomes about 298.61 K, and in the other direction 100 K becomes about
    // 101.39 K.
    EXPECT_FLOAT_EQ(ToRayleighJeansTemp(2, 6, 300.0f), float(b / (std::exp(b / 300.0) - 1.0)));
    EXPECT_FLOAT_EQ(ToPhysicalTemp(2, 6, 100.0f), float(b / std::log(b / 100.0 + 1.0)));
}

TEST_F(TemperatureConversionTest, InputsAtOrBelowZeroGiveZero) {
    for (float x : {0.0f, -1.0f, -300.0f}) {
        EXPECT_EQ(ToRayleighJeansTemp(1, 0, x), 0.0f);
        EXPECT_EQ(ToPhysicalTemp(1, 0, x), 0.0f);
    }
    // NaN is neither above nor below zero, so a plain test for x <= 0 would let it through.
    EXPECT_EQ(ToPhysicalTemp(1, 0, std::nanf("")), 0.0f);
}

TEST_F(TemperatureConversionTest, TotalPowerModelInvertsTheDetectorLaw) {
    HwConfig.DickeSwitching = 0;
    const int s = 9; // receiver 2 channel 2
    Calibration.Gain[s] = 0.0045f;
    Calibration.Tsys[s] = 520.0f;
    Calibration.Alpha[s] = 1.02f;
    const float tb = 250.0f;
    // The forward law: gain times the sum of signal and system temperature, raised to Alpha.
    const double u = 0.0045 * std::pow(ToRayleighJeansTemp(2, 2, tb) + 520.0, 1.02);
    EXPECT_NEAR(VoltageToBrightnessTemp(2, 2, float(u)), tb, 0.01);
}

TEST_F(TemperatureConversionTest, DickeModelIgnoresAlpha) {
    HwConfig.DickeSwitching = 1;
    Calibration.Gain[0] = 0.002f;
    Calibration.Tsys[0] = 10.0f;
    // Used as an exponent, this Alpha would change the result beyond recognition; the voltage
    // below is linear in the temperature.
    Calibration.Alpha[0] = 0.05f;
    const float rj = ToRayleighJeansTemp(1, 0, 200.0f);
    EXPECT_NEAR(VoltageToBrightnessTemp(1, 0, 0.002f * (rj + 10.0f)), 200.0f, 0.01);
}

TEST_F(TemperatureConversionTest, FrequencyCorrectionMovesAlongTheSpectrumInPlace) {
    // A spectrum linear in frequency: every channel moves by slope x offset.
    float tb[7];
    const float* f = State.Receiver2Frequencies;
    for (int c = 0; c < 7; ++c) {
        tb[c] = 100.0f + 20.0f * (f[c] - 51.26f);
        Calibration.ChannelCalibrated[7 + c] = 1;
        Calibration.FrequencyOffset[c] = 0.0f;
    }
    float linear[7];
    std::copy(tb, tb + 7, linear);
    Calibration.FrequencyOffset[0] = 0.5f;
    Calibration.FrequencyOffset[6] = -0.25f;
    CorrectReceiver2Frequencies(tb);
    // The slope is 20 K per GHz, so an offset of 0.5 adds 10 K and -0.25 takes away 5 K. The end
    // channels have a neighbour on one side only.
    EXPECT_NEAR(tb[0], linear[0] + 10.0f, 1e-3);
    EXPECT_NEAR(tb[6], linear[6] - 5.0f, 1e-3);

    // Channel 1 uses the corrected channel 0 for its left slope.
    std::copy(linear, linear + 7, tb);
    Calibration.FrequencyOffset[1] = 1.0f;
    CorrectReceiver2Frequencies(tb);
    // Correction works upwards in place: channel 0 has already risen by 10 K when channel 1 needs
    // its left slope. The mean of both slopes is then multiplied by the offset of 1 GHz.
    const float left = (linear[1] - (linear[0] + 10.0f)) / (f[1] - f[0]);
    const float right = (linear[2] - linear[1]) / (f[2] - f[1]);
    EXPECT_NEAR(tb[1], linear[1] + (left + right) / 2.0f, 1e-3);
    EXPECT_EQ(tb[3], linear[3]);

    // Uncalibrated channels stay.
    std::copy(linear, linear + 7, tb);
    // Slot 7 is receiver 2's channel 0, whose offset is still 0.5, so only the cleared flag can
    // keep it unchanged.
    Calibration.ChannelCalibrated[7] = 0;
    CorrectReceiver2Frequencies(tb);
    EXPECT_EQ(tb[0], linear[0]);
}

} // namespace
