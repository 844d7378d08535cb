// The running averages that noise-diode and Dicke samples feed into Gain and Tsys, and their
// resets.
#include "acq/calibration_averages.h"
#include "core/config/radiometer_type.h"
#include "tests/calibration/calibration_test_support.h"

namespace {

using caltest::CalibrationTest;

// Sends constant sample blocks through both running averages and checks the values they publish in
// Calibration.Gain and Calibration.Tsys. Tests set the window length of the slots they watch
// first, then call Feed, which offers one value to fourteen slots of both averages, so the
// expected means can be worked out by hand.
class RunningAverageTest : public CalibrationTest {
  protected:
    void Feed(float value) {
        float samples[14];
        for (float& s : samples)
            s = value;
        UpdateGainAverage(1, 1, samples);
        UpdateTsysAverage(1, 1, samples);
    }
};

TEST_F(RunningAverageTest, WindowOfThreeAveragesFillingThenMoving) {
    for (int s = 0; s < 14; ++s)
        Radiometer.GainWindow[s] = Radiometer.TsysWindow[s] = 3;
    // With a window of 3 the average first fills: 1, then (1+2)/2 = 1.5, then (1+2+3)/3 = 2. After
    // that the oldest sample drops out: (2+3+4)/3 = 3 and (3+4+5)/3 = 4.
    const float expected[] = {1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 5; ++i) {
        Feed(float(i + 1));
        EXPECT_FLOAT_EQ(Calibration.Gain[4], expected[i]) << "after sample " << i + 1;
        EXPECT_FLOAT_EQ(Calibration.Tsys[12], expected[i]) << "after sample " << i + 1;
    }
}

TEST_F(RunningAverageTest, OnlyFlaggedReceiversAndSlotsWithAWindowChange) {
    Radiometer.GainWindow[2] = 2;
    Radiometer.GainWindow[3] = 0;
    Radiometer.GainWindow[9] = 2;
    // Slot 3 is barred by its window of 0, slot 9 by receiver 2's flag being 0 although it has a
    // window. The odd values show that neither was touched.
    Calibration.Gain[3] = 0.77f;
    Calibration.Gain[9] = 0.66f;
    float samples[14];
    for (float& s : samples)
        s = 0.25f;
    UpdateGainAverage(1, 0, samples);
    EXPECT_EQ(Calibration.Gain[2], 0.25f);
    EXPECT_EQ(Calibration.Gain[3], 0.77f);
    EXPECT_EQ(Calibration.Gain[9], 0.66f);
}

TEST_F(RunningAverageTest, WindowLongerThanItsStoreIsCutToTheStore) {
    Radiometer.GainWindow[0] = 1000;
    // An uncut window would give 50/200 = 0.25 here.
    for (int i = 0; i < 200; ++i)
        Feed(i < 150 ? 0.0f : 1.0f);
    EXPECT_FLOAT_EQ(Calibration.Gain[0], 1.0f); // the last 50 samples
}

TEST_F(RunningAverageTest, ResetsStartTheWindowsOverPerReceiver) {
    for (int s = 0; s < 14; ++s)
        Radiometer.GainWindow[s] = Radiometer.TsysWindow[s] = 4;
    Feed(10.0f);
    Feed(10.0f);
    ResetGainAverages(1, 0);
    Feed(2.0f);
    EXPECT_FLOAT_EQ(Calibration.Gain[0], 2.0f) << "receiver 1's gain starts over";
    // Receiver 2 still averages three samples: (10+10+2)/3.
    EXPECT_FLOAT_EQ(Calibration.Gain[7], 22.0f / 3.0f) << "receiver 2's gain goes on";
    EXPECT_FLOAT_EQ(Calibration.Tsys[0], 22.0f / 3.0f) << "Tsys is not reset by the gain reset";

    ResetCalibrationAverages(0, 1);
    Feed(4.0f);
    EXPECT_FLOAT_EQ(Calibration.Gain[7], 4.0f);
    EXPECT_FLOAT_EQ(Calibration.Tsys[7], 4.0f);
    // The fourth sample just fills this window: (10+10+2+4)/4.
    EXPECT_FLOAT_EQ(Calibration.Tsys[0], 26.0f / 4.0f);
}

} // namespace
