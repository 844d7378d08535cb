// The host link's own commands: time (A3), clock setting (C6), recovery state (E8) and the
// status block (B2), read field by field as the host reads them.
#include "acq/calibration.h"
#include "acq/voltage_integrations.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "hostlink/host_link.h"
#include "measure/measurement_definition.h"
#include "tests/hostlink/link_bench.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

TEST(TimeCommands, A3AnswersTheCurrentTimeAndE8TheRecoveryState) {
    LinkBench bench(Cable::SixWire);
    State.CurrentTime = 123456789;
    State.RecoveryActive = 1;
    bench.peer.sendData(Command('A', '3'));
    bench.peer.sendData(Command('E', '8'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 2u);
    EXPECT_EQ(bench.peer.frames[0], (Bytes{0x15, 0xCD, 0x5B, 0x07}));
    EXPECT_EQ(bench.peer.frames[1], (Bytes{1, 0, 0, 0}));
}

TEST(TimeCommands, C6SetsTheClockAndShowsTheNewDateAndTime) {
    LinkBench bench(Cable::TwoWire);
    bench.peer.sendData(Command('C', '6', {27, 3, 9, 14, 5, 7}));
    ASSERT_TRUE(bench.serve());
    EXPECT_TRUE(bench.peer.frames.empty());
    // 2027-03-09 14:05:07 on the instrument's time scale.
    const int64_t expected = int64_t(26 * 365 + 6 + 31 + 28 + 8) * 86400 + 14 * 3600 + 5 * 60 + 7;
    EXPECT_NEAR(double(bench.qrv.world().instrumentTime()), double(expected), 1.0);
    EXPECT_EQ(bench.qrv.row(5).substr(54, 20), "09|03|2027  14:05:07");
    EXPECT_EQ(bench.qrv.colourAt(55, 5), 9);
}

TEST(TimeCommands, AC6WithoutItsSixBytesLeavesTheClock) {
    LinkBench bench(Cable::SixWire);
    const int64_t before = bench.qrv.world().instrumentTime();
    bench.peer.sendData(Command('C', '6', {27, 3, 9}));
    ASSERT_TRUE(bench.serve());
    EXPECT_NEAR(double(bench.qrv.world().instrumentTime()), double(before), 2.0);
}

void ConfigureInstrument() {
    State.RadiometerType = 3;
    State.CalibrationFileStatus = 1;
    HwConfig.SecondIrr = 1;
    HwConfig.IrrMotorDrive = 1;
    Mdf.IrrMirrorEnabled = 1;
    State.ClockResponding = 1;
    State.ChannelCountRx1 = 0;
    State.ChannelCountRx2 = 2;
    State.Receiver2Frequencies[0] = 51.25f;
    State.Receiver2Frequencies[1] = 58.0f;
    State.CurrentTime = 819267200;
    std::strcpy(State.RadiometerName, "Lindenberg");
    State.GpsPresent = 0;
    State.ElevationOk = 1;
    State.IrrInstalled = 1;
    State.AzimuthPresent = 1;
    State.IrrOk = 1;
    State.WeatherStationPresent = 0;
    Sensors.ReceiverTemp1 = 300.0f;
    Sensors.ReceiverTemp2 = 290.456f;
    Sensors.TargetSensorTemp = 280.5f;
    HwConfig.SecondAmbientSensor = 1;
    Sensors.TargetSensorTemp2 = 281.25f;
    Sensors.ReceiverTempDrift1 = 0.012f;
    Sensors.ReceiverTempDrift2 = -0.004f;
    State.StatusWord = 0x00C00100;
    Sensors.AirTemperature = 271.25f;
    Sensors.MetPressure = 1013.2f;
    Sensors.RelativeHumidity = 45.5f;
    Sensors.WindSpeed = 3.2f;
    Sensors.WindDirection = 270.0f;
    Positioner.CurrentElevation = 90.0f;
    Positioner.CurrentIrrAngle = -12.5f;
    HwConfig.CommLineDetection = 2;
    HwConfig.SwitchDelayMs = 40;
    Calibration.FrequencyOffset[0] = 0.25f;
    Calibration.FrequencyOffset[6] = -1.5f;
    State.IrrCount = 2;
    State.IrrWavelengths[0] = 10.5f;
    State.IrrWavelengths[1] = 11.25f;
}

TEST(StatusCommand, B2SendsEveryFieldInOrderAndThenClearsTheNoiseRequests) {
    LinkBench bench(Cable::SixWire);
    ConfigureInstrument();
    Monitor.NoiseRequest1 = 1;
    Monitor.NoiseRequest2 = 1;
    bench.peer.sendData(Command('B', '2'));
    ASSERT_TRUE(bench.serve());
    const auto messages = bench.peer.segmentedMessages();
    ASSERT_EQ(messages.size(), 1u);
    ReplyReader r{messages[0]};
    EXPECT_EQ(r.u8(), 3);  // type
    EXPECT_EQ(r.u8(), 1);  // calibration file
    EXPECT_EQ(r.u8(), 1);  // second IRR
    EXPECT_EQ(r.u8(), 1);  // IRR motor drive
    EXPECT_EQ(r.u8(), 1);  // IRR mirror follows elevation
    EXPECT_EQ(r.i32(), 0); // reserved
    EXPECT_EQ(r.u8(), 1);  // clock
    EXPECT_EQ(r.u8(), 2);  // receivers: only receiver 2 has channels
    EXPECT_EQ(r.i32(), 819267200);
    ASSERT_EQ(r.u8(), 11); // "Lindenberg" and its terminator
    EXPECT_EQ(std::string(messages[0].begin() + long(r.at), messages[0].begin() + long(r.at) + 11),
              std::string("Lindenberg\0", 11));
    r.at += 11;
    EXPECT_EQ(r.i16(), 830);
    EXPECT_EQ(r.u8(), 13);
    EXPECT_EQ(r.u8(), 0); // no GPS: no position follows
    EXPECT_EQ(r.u8(), 1); // board
    EXPECT_EQ(r.u8(), 1); // elevation
    EXPECT_EQ(r.u8(), 3); // 2 x second IRR + IRR installed
    EXPECT_EQ(r.u8(), 1); // azimuth
    EXPECT_EQ(r.u8(), 1); // IRR axis (motor drive), no second mirror axis on type 3
    EXPECT_EQ(r.u8(), 0); // weather station
    EXPECT_EQ(r.i16(), 30000);
    EXPECT_EQ(r.i16(), 29045);
    EXPECT_EQ(r.i16(), 28050);
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.i16(), 28125);
    EXPECT_EQ(r.i16(), 12);
    EXPECT_EQ(r.i16(), -4);
    EXPECT_EQ(uint32_t(r.i32()), 0x00C00100u);
    EXPECT_EQ(r.i16(), 27125);
    EXPECT_EQ(r.u16(), 50660);
    EXPECT_EQ(r.i16(), 4550);
    EXPECT_EQ(r.i16(), 320);
    EXPECT_EQ(r.i16(), 27000);
    EXPECT_GT(r.i32(), 0); // free disk space
    EXPECT_EQ(r.i16(), 9000);
    EXPECT_EQ(r.i16(), -1250);
    EXPECT_EQ(r.i16(), 0); // azimuth
    const int config[22] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 40, 1, 0, 0, 0, 1, 30, 1, 2, 0, 0};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(r.u8(), config[i]) << "configuration byte " << i;
    EXPECT_EQ(r.i16(), 250);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(r.i16(), 0);
    EXPECT_EQ(r.i16(), -1500);
    EXPECT_EQ(r.u8(), 0); // receiver 1: no channels
    EXPECT_EQ(r.u8(), 2);
    EXPECT_EQ(r.i16(), 5125);
    EXPECT_EQ(r.i16(), 5800);
    EXPECT_EQ(r.u8(), 2);
    EXPECT_EQ(r.i16(), 1050);
    EXPECT_EQ(r.i16(), 1125);
    EXPECT_EQ(r.at, messages[0].size());
    EXPECT_EQ(Monitor.NoiseRequest1, 0);
    EXPECT_EQ(Monitor.NoiseRequest2, 0);
}

TEST(StatusCommand, B2AddsTheOptionalFieldsOfTheInstrumentsThatHaveThem) {
    LinkBench bench(Cable::TwoWire);
    ConfigureInstrument();
    HwConfig.IrrMotorDrive = 0;
    HwConfig.SecondAmbientSensor = 0;
    Radiometer.SecondMirrorAxis = 1;
    State.ExtAxisOk = 1;
    Positioner.CurrentExtAngle = 45.0f;
    bench.peer.sendData(Command('B', '2'));
    ASSERT_TRUE(bench.serve());
    const auto messages = bench.peer.segmentedMessages();
    ASSERT_EQ(messages.size(), 1u);
    ReplyReader r{messages[0]};
    r.at = 3;
    EXPECT_EQ(r.u8(), 0); // no motor drive: no mirror flag follows
    EXPECT_EQ(r.i32(), 0);
    r.at += 1 + 1 + 4;
    const int nameLength = r.u8();
    r.at += size_t(nameLength) + 3; // name, version, build
    EXPECT_EQ(r.u8(), 0);           // GPS
    r.at += 4;
    EXPECT_EQ(r.u8(), 1); // the second mirror axis
    EXPECT_EQ(r.u8(), 0); // weather station; no IRR axis byte without the motor drive
    r.at += 6;
    EXPECT_EQ(r.u8(), 0); // no second ambient sensor: its temperature is left out
    r.at += 4 + 4 + 10 + 4;
    EXPECT_EQ(r.i16(), 4500); // the second axis's angle in place of the elevation
}

} // namespace
