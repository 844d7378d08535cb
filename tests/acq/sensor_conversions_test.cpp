// The housekeeping sensors read through the board model: the scenario's values come back
// through the default sensor scaling, and the conversions' special cases hold.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/config/sensor_scaling.h"
#include "core/state.h"
#include "devices/sensors.h"
#include "tests/support/acq_support.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// All three noise settings are off, because the tests compare single readings to within about
// 0.01.
constexpr const char* QUIET =
    R"({"sensors": {"voltage_noise_mv": 0, "receiver_temperature_noise": 0},
        "noise": {"enabled": 0}})";

class SensorTest : public testing::Test {
  protected:
    // Starting is left to each test, since the instrument type decides which receiver channels
    // exist. The tests call this before they change HwConfig or SensorScale.
    void Start(int type = 3) { acqtest::StartBoard(qrv.world(), type); }
    void Put(const char* name, double value) { qrv.world().scenario.put(name, value); }
    test::SimInstrument qrv{QUIET};
};

TEST_F(SensorTest, TheScenariosValuesComeBackThroughTheDefaultScaling) {
    Start();
    Put("targets.ambient.temperature", 295.4);
    Put("sensors.air_temperature", 281.2);
    Put("sensors.pressure", 987.5);
    Put("sensors.humidity", 63.0);
    Put("sensors.receiver_temperature.0", 304.2);
    Put("sensors.receiver_temperature.1", 301.7);
    Put("sensors.irr_temperature.0", -31.0);
    Sensors.AirTemperatureMean = 281.2f;
    EXPECT_NEAR(ReadAmbientTarget(), 295.4, 0.01);
    EXPECT_NEAR(ReadAirTemperature(), 281.2, 0.01);
    EXPECT_NEAR(ReadAirPressure(), 987.5, 0.02);
    EXPECT_NEAR(ReadHumidity(), 63.0, 0.05);
    EXPECT_NEAR(ReadReceiverTemp1(), 304.2, 0.01);
    EXPECT_NEAR(ReadReceiverTemp2(), 301.7, 0.01);
    EXPECT_NEAR(ReadIrrTemp1(), -31.0, 0.01);
    // From here both the program and the simulated instrument have a second infrared sensor, and
    // its reading must not depend on the first one's value.
    HwConfig.SecondIrr = 1;
    Put("sensors.second_irr", 1);
    Put("sensors.irr_temperature.1", -12.5);
    EXPECT_NEAR(ReadIrrTemp2(), -12.5, 0.01);
}

TEST_F(SensorTest, AVoltageOutputHumiditySensorIsLinear) {
    Start();
    // HwConfig selects the conversion in the program, the scenario key the sensor that the model
    // imitates. Both must name the same type, or the voltage would be converted with the wrong
    // curve.
    HwConfig.HumiditySensorType = 1;
    Put("sensors.humidity_sensor_type", 1);
    for (double rh : {5.0, 31.0, 56.0}) { // 56 % is close to the converter's 5 V
        Put("sensors.humidity", rh);
        EXPECT_NEAR(ReadHumidity(), rh, 0.02);
    }
}

TEST_F(SensorTest, ACapacitiveSensorAtOrBelowHalfAVoltReadsZero) {
    Start();
    acqtest::ResultTap tap(qrv.world());
    // At 13107.2 counts per volt, 5243 counts are 0.4 V, below the half volt at which the result
    // becomes exactly zero.
    tap.script(std::vector<int32_t>(10, 5243)); // 0.4 V
    EXPECT_EQ(ReadHumidity(), 0.0f);
    tap.script(std::vector<int32_t>(10, 0)); // an open input
    EXPECT_EQ(ReadHumidity(), 0.0f);
}

TEST_F(SensorTest, SensorCoefficientsComeFromTheScalingRecord) {
    Start();
    Put("sensors.pressure", 1000.0);
    // The record is changed in memory, without a scaling file. The offset is added in volts before
    // the scale is applied: 1000 / 227 is 4.405 V, and (4.405 + 0.5) x 200 is about 981.06.
    SensorScale.AirPressure = {0.5f, 200.0f};
    EXPECT_NEAR(ReadAirPressure(), (1000.0 / 227.0 + 0.5) * 200.0, 0.02);
}

TEST_F(SensorTest, AnAmbientTargetOutOfRangeSetsTheFaultBitUnlessTheSecondSensorAgrees) {
    Start();
    Put("targets.ambient.temperature", 199.9);
    Put("targets.ambient.sensor2_offset", 0.3);
    // The reading is returned unchanged although it is out of range; only the status bit reports
    // the fault.
    EXPECT_NEAR(ReadAmbientTarget(), 199.9, 0.01);
    EXPECT_TRUE(State.StatusWord & STATUS_TARGET_SENSOR_FAULT);
    HwConfig.SecondAmbientSensor = 1;
    ReadAmbientTarget();
    // The second sensor stands at 199.9 + 0.3. A difference of 0.3 counts as agreement and clears
    // the bit, even though the temperature is still out of range.
    EXPECT_NEAR(Sensors.TargetSensorTemp2, 200.2, 0.01);
    EXPECT_FALSE(State.StatusWord & STATUS_TARGET_SENSOR_FAULT) << "the sensors agree";
    Put("targets.ambient.temperature", 293.0);
    // The target is now well within range, but a difference of 0.7 sets the bit, so with two
    // sensors it is their agreement that decides.
    Put("targets.ambient.sensor2_offset", 0.7);
    ReadAmbientTarget();
    EXPECT_TRUE(State.StatusWord & STATUS_TARGET_SENSOR_FAULT) << "the sensors disagree";
    // With one sensor the range decides again. The bit is not latched: 350.1 sets it and the next
    // reading at 349.9 clears it.
    HwConfig.SecondAmbientSensor = 0;
    Put("targets.ambient.temperature", 350.1);
    ReadAmbientTarget();
    EXPECT_TRUE(State.StatusWord & STATUS_TARGET_SENSOR_FAULT);
    Put("targets.ambient.temperature", 349.9);
    ReadAmbientTarget();
    EXPECT_FALSE(State.StatusWord & STATUS_TARGET_SENSOR_FAULT);
}

TEST_F(SensorTest, AnImplausibleAirTemperatureIsTakenFromTheAmbientTarget) {
    Start();
    // The substitute is the stored target temperature less 9.3, here 286.7. No converter step
    // enters into it, hence the tight tolerance. The lower limit lies between 179, which is
    // replaced, and 181, which is kept.
    Sensors.TargetSensorTemp = 296.0f;
    Put("sensors.air_temperature", 400.0);
    EXPECT_NEAR(ReadAirTemperature(), 296.0 - 9.3, 1e-4);
    Put("sensors.air_temperature", 179.0);
    EXPECT_NEAR(ReadAirTemperature(), 296.0 - 9.3, 1e-4);
    Put("sensors.air_temperature", 181.0);
    EXPECT_NEAR(ReadAirTemperature(), 181.0, 0.01);
}

// The name becomes the suffix of the test's name, so it must be unique and free of blanks and
// punctuation.
struct VideoReadoutCase {
    const char* name;
    int type;
};

class ReceiverTempThroughTheDetectors : public SensorTest,
                                        public testing::WithParamInterface<VideoReadoutCase> {};

// Read as an extra detector channel, wherever the wiring code puts it.
TEST_P(ReceiverTempThroughTheDetectors, ReadsTheReceiverTemperature) {
    Start(GetParam().type);
    HwConfig.Receiver1TempReadout = 1;
    HwConfig.Receiver2TempReadout = 1;
    Put("sensors.receiver_temperature.0", 306.4);
    Put("sensors.receiver_temperature.1", 299.8);
    // The counter runs on from the start-up, so only the difference tells how many conversions the
    // one reading took.
    const uint64_t before = qrv.world().board().conversions();
    EXPECT_NEAR(ReadReceiverTemp1(), 306.4, 0.01);
    EXPECT_EQ(qrv.world().board().conversions() - before, 200u);
    // Types without receiver 2 channels have no detector readout to check for it.
    if (State.ChannelCountRx2 > 0) {
        EXPECT_NEAR(ReadReceiverTemp2(), 299.8, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(, ReceiverTempThroughTheDetectors,
                         testing::Values(VideoReadoutCase{"SevenChannelsOrder5", 3},
                                         VideoReadoutCase{"TwoChannelsOrder5", 8},
                                         VideoReadoutCase{"SixChannelsOrder4", 5},
                                         VideoReadoutCase{"Order2", 13},
                                         VideoReadoutCase{"Order6", 12}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SensorTest, TheSpikeFilterRemovesTheExtremesOfTheDetectorReadout) {
    Start();
    HwConfig.Receiver1TempReadout = 1;
    HwConfig.FilterDepth = 3;
    Put("sensors.receiver_temperature.0", 306.4);
    // One entry for each of the 200 conversions of a reading; PASS lets the model's own result
    // through.
    std::vector<int32_t> script(200, acqtest::ResultTap::PASS);
    // Three results at the top of the range and, below, three at zero match the filter depth of 3
    // at each end. They are scattered, so the filter has to find them by value and not by
    // position.
    for (int i : {17, 80, 151})
        script[size_t(i)] = 65535;
    for (int i : {3, 99, 190})
        script[size_t(i)] = 0;
    acqtest::ResultTap tap(qrv.world());
    tap.script(script);
    EXPECT_NEAR(ReadReceiverTemp1(), 306.4, 0.01);
}

TEST_F(SensorTest, AReceiverWithoutChannelsReadsZeroVoltsThroughTheDetectors) {
    Start(1); // receiver 1 has no channels
    HwConfig.Receiver1TempReadout = 1;
    EXPECT_EQ(ReadReceiverTempVolts(1, 10), 0.0f);
    // Zero volts still goes through the scaling: (0 + 1) x 100 gives 100, which shows that the
    // missing channels are not handled by a special return value.
    SensorScale.Receiver1Temp = {1.0f, 100.0f};
    EXPECT_FLOAT_EQ(ReadReceiverTemp1(), 100.0f);
}

// Receiver 2 has no channels, but its housing carries receiver 1's second channel; its
// temperature comes through the board's housekeeping input.
TEST_F(SensorTest, DualHousingTypesReadTheSecondHousingsTemperature) {
    for (int type : {4, 6, 7, 10, 15}) {
        Start(type);
        // Checks the premise of the case for each type before the temperature is read.
        ASSERT_EQ(State.ChannelCountRx2, 0) << type;
        Put("sensors.receiver_temperature.1", 299.8);
        EXPECT_NEAR(ReadReceiverTemp2(), 299.8, 0.01) << type;
    }
}

TEST_F(SensorTest, DetectorReadoutWithoutGoodConversionsReadsZeroVolts) {
    Start();
    HwConfig.Receiver1TempReadout = 1;
    Put("faults.board_timeouts", -1);
    // With no good conversion there is nothing to average, and the result must be a plain zero,
    // not NaN.
    EXPECT_EQ(ReadReceiverTempVolts(1, 10), 0.0f);
}

} // namespace
