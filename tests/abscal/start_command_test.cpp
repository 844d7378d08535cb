// K6: the absolute calibration's start parameters, its reply and the starts it refuses.
#include "calib/calibrations.h"
#include "core/config/radiometer_type.h"
#include "devices/sensors.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>

namespace {

using hostlink_test::Command;
using hostlink_test::LinkBench;
using hostlink_test::ReplyReader;
using test::Bytes;
using test::Cable;

// Low byte first, in two's complement: 10 becomes 0A 00 00 00 and -10 becomes F6 FF FF FF.
Bytes Int32Bytes(int32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Cold side, N, the two receivers, then `rest`.
Bytes K6(int32_t n, const Bytes& rest, uint8_t side = 1) {
    // Receiver 1 is always on and receiver 2 off, so a swapped pair of flags would show in the
    // parameters. What `rest` must hold depends on the radiometer type.
    Bytes p{side};
    const Bytes nb = Int32Bytes(n);
    p.insert(p.end(), nb.begin(), nb.end());
    p.push_back(1);
    p.push_back(0);
    p.insert(p.end(), rest.begin(), rest.end());
    return Command('K', '6', p);
}

class StartCommandTest : public ::testing::Test {
  protected:
    StartCommandTest() : bench(Cable::SixWire) {}
    // Call this before Send: the type decides whether K6 has a hot load field, so the same bytes
    // can be valid for one type and not for another.
    void UseType(int type) {
        State.RadiometerType = type;
        ApplyRadiometerType();
    }
    // The reply frames K6 gave (0 or 1).
    size_t Send(const Bytes& command) {
        // Only the growth in frames is returned, so earlier replies don't count. serve() must
        // succeed for refused commands too; a refusal shows as 0 frames.
        const size_t before = bench.peer.frames.size();
        bench.peer.sendData(command);
        EXPECT_TRUE(bench.serve());
        bench.settle();
        return bench.peer.frames.size() - before;
    }
    LinkBench bench;
};

TEST_F(StartCommandTest, ManualTargetTypeTakesTheHostsHotLoadAndPressure) {
    UseType(4);
    // Hot load 25.00 C from the host; 1013.2 hPa travels as 50660, beyond int16.
    ASSERT_EQ(Send(K6(10, {0, 0xC4, 0x09, 1, 0xE4, 0xC5})), 1u);
    // The bytes C4 09 are 2500 hundredths of a degree, and 25.00 + 273.15 gives 298.15 K.
    EXPECT_EQ(AbsCalParams.HotLoadTemp, 298.15f);
    EXPECT_EQ(AbsCalParams.HotTempFromSensor, 0);
    EXPECT_EQ(AbsCalParams.HostPressureGiven, 1);
    EXPECT_FLOAT_EQ(AbsCalParams.HostPressure, 1013.2f);
    EXPECT_EQ(AbsCalParams.LN2BoilingTemp, 77.36f);
    EXPECT_EQ(AbsCalParams.ColdTargetSide, 1);
    EXPECT_EQ(AbsCalParams.IntegrationsPerPhase, 10);
    EXPECT_EQ(AbsCalParams.CalibrateReceiver[0], 1);
    EXPECT_EQ(AbsCalParams.CalibrateReceiver[1], 0);
    ReplyReader r{bench.peer.frames.back()};
    EXPECT_EQ(r.i16(), 7736);
    EXPECT_EQ(r.i16(), 29814); // 298.15f is 298.149994
    // The third field is read without a check, only to move past it so that done() can confirm the
    // reply ends there.
    r.i16();
    EXPECT_TRUE(r.done());
    EXPECT_EQ(State.OperatingMode, MODE_ABSOLUTE_CALIBRATION);
}

TEST_F(StartCommandTest, SensorTypesReadTheAmbientTargetAndThePressureSensor) {
    UseType(3);
    // Set before K6 is sent, because the boiling temperature is worked out from this pressure when
    // the command is handled.
    Sensors.MetPressure = 900.0f;
    ASSERT_EQ(Send(K6(37, {0})), 1u);
    EXPECT_EQ(AbsCalParams.HotTempFromSensor, 1);
    EXPECT_EQ(AbsCalParams.HostPressureGiven, 0);
    EXPECT_NEAR(AbsCalParams.LN2BoilingTemp, LiquidNitrogenBoilingTemp(Sensors.MetPressure), 1e-6f);
    EXPECT_EQ(State.OperatingMode, MODE_ABSOLUTE_CALIBRATION);
}

TEST_F(StartCommandTest, StartsThatCannotRunAreRefusedWithoutReply) {
    UseType(3);
    // The first four have an N out of range. K6(10, {}) lacks the pressure flag, and the last
    // command stops after two of N's four bytes.
    for (const Bytes& bad : {K6(3, {0}), K6(151, {0}), K6(0, {0}), K6(-10, {0}), K6(10, {}),
                             Command('K', '6', {1, 10, 0})}) {
        EXPECT_EQ(Send(bad), 0u);
        EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
        EXPECT_EQ(AbsCalParams.IntegrationsPerPhase, 0) << "parameters untouched";
    }
    // The command is well formed for type 3, so the running mode alone accounts for the refusal.
    State.OperatingMode = MODE_ABSOLUTE_CALIBRATION;
    EXPECT_EQ(Send(K6(10, {0})), 0u) << "not while a calibration runs";
    EXPECT_EQ(AbsCalParams.IntegrationsPerPhase, 0);
}

} // namespace
