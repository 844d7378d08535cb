// Instant measurements and the live detector display over the simulated host link: U3/U4/U8/U9
// run inside their handler while the host is served, U5, U6 and T6 report them; I1 runs the
// monitor loop until I2 arrives through its nested polls; C7 and C8 set the noise requests.
#include "acq/voltage_integrations.h"
#include "hostlink/commands_instant.h"
#include "tests/hostlink/link_bench.h"
#include "tests/integration/integration_test_support.h"
#include <cstring>

namespace {

using hostlink_test::Command;
using hostlink_test::LinkBench;
using test::Bytes;
using test::Cable;

using test::FloatAt;
using test::Int16At;

class InstantCommandTest : public ::testing::Test {
  protected:
    explicit InstantCommandTest(const std::string& scenario = integrationtest::QuietScene())
        : bench(Cable::SixWire, true, scenario) {}
    // Starting is left to each test because the type decides the channels: 3 has seven on both
    // receivers, 2 has receiver 1 alone, and 9 has two and one.
    void Start(int type = 3) { integrationtest::StartAcquisition(bench.qrv.world(), type); }
    LinkBench bench;
};

TEST_F(InstantCommandTest, U5AnswersZeroDuringTheMeasurementAndOneAfterItU6ResetsIt) {
    Start(3);
    bench.peer.sendData(Command('U', '3'));
    // U3 occupies its handler until the integration ends, so the queued U5 is answered 0 from
    // inside it. U3 itself sends no frame, which leaves one frame in all.
    bench.peer.sendData(Command('U', '5')); // arrives in the integration's own polls
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], (Bytes{0}));

    bench.peer.sendData(Command('U', '5'));
    bench.peer.sendData(Command('U', '6'));
    bench.peer.sendData(Command('U', '5'));
    ASSERT_TRUE(bench.serve());
    // The peer keeps the frames of the first serve, so three new replies make four.
    ASSERT_EQ(bench.peer.frames.size(), 4u);
    EXPECT_EQ(bench.peer.frames[1], (Bytes{1}));
    const Bytes& tb = bench.peer.frames[2];
    // Fourteen channels of two bytes each, in hundredths of a kelvin: 25000 is 250.00 K, and the
    // tolerance of 30 is 0.3 K.
    ASSERT_EQ(tb.size(), 28u);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_NEAR(Int16At(tb, 2 * i), 25000, 30) << i;
    EXPECT_EQ(bench.peer.frames[3], (Bytes{0}));
}

TEST_F(InstantCommandTest, LongAndNoiseOnVariantsStoreTheirTemperatures) {
    Start(2); // seven receiver-1 channels, no receiver 2
    bench.peer.sendData(Command('U', '4'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(Instant.InstantState, 1);
    EXPECT_NEAR(Integration.BrightnessTemps[0][6], 250.0, 0.3);
    // U8 and U9 measure with the noise diode on, so the 250 K scene reads above 400 K.
    for (int variant : {'8', '9'}) {
        bench.peer.sendData(Command('U', char(variant)));
        ASSERT_TRUE(bench.serve());
        EXPECT_GT(Integration.BrightnessTemps[0][0], 400.0f) << "scene and diode";
        EXPECT_TRUE(State.StatusWord & STATUS_NOISE_ON_CYCLE);
    }
}

TEST_F(InstantCommandTest, InstantMeasurementInsideARunningIntegrationIsRefused) {
    Start(3);
    // U3 and U5 arrive in the monitor loop's integrations, I2 ends the loop.
    bench.peer.sendData(Command('I', '1'));
    // The refused U3 leaves no trace: U5 still answers 0 and the temperatures stay at zero. I2
    // must come last, since the monitor loop runs until it arrives.
    bench.peer.sendData(Command('U', '3'));
    bench.peer.sendData(Command('U', '5'));
    bench.peer.sendData(Command('I', '2'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], (Bytes{0}));
    EXPECT_EQ(Integration.BrightnessTemps[0][0], 0.0f);
    EXPECT_EQ(Monitor.MonitorActive, 0);
}

TEST_F(InstantCommandTest, T6SendsTheTemperaturesInTheDataChannelOrder) {
    Start(9); // 23.84, 31.40 GHz and 90.0 GHz
    State.DistinctChannelCount = 3;
    // The index counts through receiver 1's channels and on into receiver 2's. With two channels
    // on receiver 1, index 2 is receiver 2's channel 0, whose 21.0 must arrive as the third float
    // at byte 8.
    State.SortedChannelIndex[0] = 0;
    State.SortedChannelIndex[1] = 1;
    State.SortedChannelIndex[2] = 2;
    Integration.BrightnessTemps[0][0] = 11.0f;
    Integration.BrightnessTemps[0][1] = 12.0f;
    Integration.BrightnessTemps[1][0] = 21.0f;
    bench.peer.sendData(Command('T', '6'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    ASSERT_EQ(bench.peer.frames[0].size(), 12u);
    EXPECT_EQ(FloatAt(bench.peer.frames[0], 0), 11.0f);
    EXPECT_EQ(FloatAt(bench.peer.frames[0], 8), 21.0f);
}

TEST_F(InstantCommandTest, I1FillsTheMonitorVoltagesUntilI2ArrivesThroughItsPolls) {
    Start(3);
    sim::World& world = bench.qrv.world();
    // The host sends I2 three seconds into the display; meanwhile every pass is counted.
    const uint64_t stopAt = bench.now() + 3 * sim::NS_PER_S;
    int passes = 0;
    float last = -1.0f;
    bool stopSent = false;
    test::HostLinkPeer& peer = bench.peer;
    // serve() does not return while the monitor loop runs, so the hook on the simulated clock does
    // the counting and sends I2 once. It holds references to the locals above, which must outlive
    // the serve call.
    world.clock.addServiceHook([&] {
        if (Integration.MonitorVoltages[0][0] != last) {
            last = Integration.MonitorVoltages[0][0];
            ++passes;
        }
        if (!stopSent && world.clock.now() >= stopAt) {
            stopSent = true;
            peer.sendData(Command('I', '2'));
        }
    });
    // A pass is recognised by a changed voltage. Without noise the passes would give equal values
    // and could not be told apart.
    world.scenario.put("noise.enabled", 1); // each pass gives a voltage of its own
    bench.peer.sendData(Command('I', '1'));
    ASSERT_TRUE(bench.serve());
    EXPECT_TRUE(stopSent);
    EXPECT_EQ(Monitor.MonitorActive, 0);
    EXPECT_GE(bench.now(), stopAt);
    EXPECT_LT(bench.now(), stopAt + 2 * sim::NS_PER_S) << "the loop ends soon after I2";
    EXPECT_GE(passes, 3);
    // The array counts receivers from 0 and the simulator from 1, so both sides mean receiver 2,
    // channel 3.
    EXPECT_NEAR(Integration.MonitorVoltages[1][3],
                world.board().radiometer().meanVolts(2, 3, world.board().view(), bench.now()),
                5e-3);
}

TEST_F(InstantCommandTest, NoiseRequestsSetTheReferenceCaptures) {
    Start(3);
    bench.peer.sendData(Command('C', '7', {1}));
    bench.peer.sendData(Command('C', '8', {0}));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(Monitor.NoiseRequest1, 1);
    EXPECT_EQ(Monitor.NoiseRequest2, 0);
    EXPECT_EQ(Monitor.NoiseReferenceCapture[0], 1);
    EXPECT_EQ(Monitor.NoiseReferenceCapture[1], 0);

    // The second capture was 0 until now, so the 1 found below can come only from this C7, which
    // otherwise sets the first capture alone.
    HwConfig.DickeSwitching = 1;
    bench.peer.sendData(Command('C', '7', {2}));
    bench.peer.sendData(Command('C', '8')); // without its byte: nothing changes
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(Monitor.NoiseReferenceCapture[1], 1) << "Dicke switching captures both";
    EXPECT_EQ(Monitor.NoiseRequest2, 0);
}

} // namespace
