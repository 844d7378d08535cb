// The periodic sensor readings: their 10-second timers, the running means of air temperature
// and humidity, and the receiver temperature stability windows with their status bits.
#include "acq/board.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "tests/support/acq_support.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

// Simulated time drives the periodic readings: a test sets scenario values, calls a reading
// function or Tick, and advances the clock. A reading function returns 1 when it was due and 0
// when it was not. Means, drifts and status bits build up over successive calls in the shared
// Sensors and State, so the number of calls and the time between them decide the outcome.
constexpr uint64_t S = sim::NS_PER_S;
// Masking with both bits and comparing with one of them also proves that the other is clear.
constexpr uint32_t RX1_BITS = STATUS_RX1_STABLE | STATUS_RX1_UNSTABLE;
constexpr uint32_t RX2_BITS = STATUS_RX2_STABLE | STATUS_RX2_UNSTABLE;

TEST(RunningMean, AveragesWhatIsThereWhileFillingThenTheLatestThirty) {
    RunningMean history;
    float mean = 0.0f;
    for (int i = 1; i <= 30; ++i) {
        FeedRunningMean(&history, float(i), &mean);
        // The mean of 1 to i is (i + 1) / 2, for example 2.5 after four samples.
        ASSERT_FLOAT_EQ(mean, (i + 1) / 2.0f) << "sample " << i;
    }
    // From here the window holds i - 29 to i: sample 31 gives the mean of 2 to 31, which is 16.5.
    // Going on to 95 replaces the whole window more than twice.
    for (int i = 31; i <= 95; ++i) {
        FeedRunningMean(&history, float(i), &mean);
        ASSERT_FLOAT_EQ(mean, (i - 29 + i) / 2.0f) << "sample " << i;
    }
}

class PeriodicSensors : public testing::Test {
  protected:
    PeriodicSensors() { acqtest::StartBoard(qrv.world()); }
    void Advance(uint64_t ns) { qrv.world().clock.advance(ns); }
    void Put(const char* name, double value) { qrv.world().scenario.put(name, value); }
    test::SimInstrument qrv{
        R"({"sensors": {"voltage_noise_mv": 0, "receiver_temperature_noise": 0}})"};
};

TEST_F(PeriodicSensors, ReadingsRunOncePerTenSecondsOfTheClock) {
    EXPECT_EQ(ReadMeteoSensors(), 1);
    EXPECT_EQ(ReadCalibrationSensors(), 1);
    EXPECT_EQ(Sensors.MeteoValuesSent, 0);
    EXPECT_EQ(Sensors.ReceiverTempsSent, 0);
    // Set by hand to see that a reading that is due clears the flags and one that is not due
    // leaves them alone.
    Sensors.MeteoValuesSent = Sensors.ReceiverTempsSent = 1; // a poll sent them
    Advance(9 * S);
    EXPECT_EQ(ReadMeteoSensors(), 0);
    EXPECT_EQ(ReadCalibrationSensors(), 0);
    EXPECT_EQ(Sensors.MeteoValuesSent, 1);
    // Ten seconds in total, so a reading is due at exactly 10 s and not only after it.
    Advance(1 * S);
    EXPECT_EQ(ReadMeteoSensors(), 1);
    EXPECT_EQ(ReadCalibrationSensors(), 1);
    EXPECT_EQ(Sensors.MeteoValuesSent, 0);
    EXPECT_EQ(Sensors.ReceiverTempsSent, 0);
}

TEST_F(PeriodicSensors, AClockSetBackwardsStartsTheReadingsAgain) {
    ReadMeteoSensors();
    // The last reading now lies years in the future. The next call must run at once and restart
    // the timer from the new time, which is why the call after it returns 0.
    SetRtc(20, 1, 1, 0, 0, 0); // years earlier
    EXPECT_EQ(ReadMeteoSensors(), 1);
    EXPECT_EQ(ReadMeteoSensors(), 0);
}

TEST_F(PeriodicSensors, TheTickKeepsTheMeansAndTheLiveValuesUpToDate) {
    Put("sensors.air_temperature", 280.0);
    Put("sensors.humidity", 40.0);
    Put("sensors.pressure", 995.0);
    Put("targets.ambient.temperature", 291.0);
    Put("sensors.receiver_temperature.0", 305.0);
    // Ticks 0 to 24 s apart from the start make readings due at about 0, 10 and 20 s, so the means
    // rest on several samples.
    for (int second = 0; second < 25; ++second) {
        Tick();
        Advance(S);
    }
    EXPECT_NEAR(Sensors.AirTemperature, 280.0, 0.01);
    EXPECT_NEAR(Sensors.AirTemperatureMean, 280.0, 0.01);
    EXPECT_NEAR(Sensors.RelativeHumidityMean, 40.0, 0.05);
    EXPECT_NEAR(Sensors.MetPressure, 995.0, 0.02);
    EXPECT_NEAR(Sensors.TargetSensorTemp, 291.0, 0.01);
    EXPECT_NEAR(Sensors.ReceiverTemp1, 305.0, 0.01);
}

// Feeds n readings 10 s apart, receiver 1 rising by `slope` per reading, receiver 2 constant.
class StabilityWindows : public PeriodicSensors {
  protected:
    // The ramp follows fed_, so a second Feed continues where the first stopped. A failing ASSERT
    // leaves Feed but not the test that called it.
    void Feed(int n, double slope) {
        for (int i = 0; i < n; ++i) {
            Put("sensors.receiver_temperature.0", 303.0 + slope * fed_);
            Put("sensors.receiver_temperature.1", 301.0);
            ASSERT_EQ(ReadCalibrationSensors(), 1);
            ++fed_;
            // Makes the next reading due, including the first one after Feed returns.
            Advance(10 * S);
        }
    }
    int fed_ = 0;
};

TEST_F(StabilityWindows, NeitherBitIsSetBeforeTheSixtyFirstSample) {
    // Sample 61 lies 60 steps above the first, a rise of 0.2. The drift reported for it is about
    // 0.1, half of that rise, and counts as unstable.
    Feed(60, 0.2 / 60);
    EXPECT_EQ(State.StatusWord & (RX1_BITS | RX2_BITS), 0u);
    Feed(1, 0.2 / 60);
    EXPECT_EQ(State.StatusWord & RX1_BITS, STATUS_RX1_UNSTABLE);
    EXPECT_EQ(State.StatusWord & RX2_BITS, STATUS_RX2_STABLE);
    EXPECT_NEAR(Sensors.ReceiverTempDrift1, 0.1, 0.01);
    EXPECT_NEAR(Sensors.ReceiverTempDrift2, 0.0, 0.001);
}

TEST_F(StabilityWindows, ATemperatureThatLevelsOffBecomesStableAgain) {
    Feed(61, 0.2 / 60);
    ASSERT_EQ(State.StatusWord & RX1_BITS, STATUS_RX1_UNSTABLE);
    // Hold the last value: once the rising samples have left the window, it is stable.
    Put("sensors.receiver_temperature.0", 303.0 + 0.2 / 60 * 60);
    // Feed would continue the ramp, so the readings are made here. The last sample fed was already
    // 303.2, the value now held, and sixty more push the lower ones out.
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(ReadCalibrationSensors(), 1);
        Advance(10 * S);
    }
    EXPECT_EQ(State.StatusWord & RX1_BITS, STATUS_RX1_STABLE);
    EXPECT_LT(Sensors.ReceiverTempDrift1, 0.01);
}

TEST_F(StabilityWindows, ClearingTheHistoriesStartsTheFillingAgain) {
    Feed(61, 0.0);
    ASSERT_EQ(State.StatusWord & RX1_BITS, STATUS_RX1_STABLE);
    ClearReceiverTempHistories();
    // A single sample after clearing is too few for a verdict, so the stable bits set before must
    // disappear as well.
    Feed(1, 0.0);
    EXPECT_EQ(State.StatusWord & (RX1_BITS | RX2_BITS), 0u);
}

} // namespace
