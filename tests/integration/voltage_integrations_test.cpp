// The voltage integrations against the simulated receivers: noise-diode states per phase, what
// each writes and leaves, the normalisation by the stored noise steps and the monitor loop.
#include "acq/voltage_integrations.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "tests/integration/integration_test_support.h"
#include <algorithm>

namespace {

using integrationtest::IntegrationTest;
using Kind = sim::BoardCommand::Kind;

// Marker for elements an integration must not write. The tests compare it exactly, so a write of 0
// is noticed as well.
constexpr float UNTOUCHED = -9.0f;

// All four arrays start at the marker. A test that integrates twice takes a second object, since
// the first one already holds voltages.
struct Outputs {
    float voff1[7], von1[7], voff2[7], von2[7];
    Outputs() {
        for (float* a : {voff1, von1, voff2, von2})
            std::fill(a, a + 7, UNTOUCHED);
    }
};

class VoltageIntegrationTest : public IntegrationTest {
  protected:
    // The argument switches is the diode state the voltage was taken under: bit 0 is receiver 1's
    // diode and bit 1 receiver 2's, so 3 means both on. The count comes from State, so Start must
    // have run. A receiver without channels passes unchecked.
    void ExpectTrue(const float* volts, int receiver, int switches, const char* what) {
        for (int c = 0; c < ChannelCountOf(receiver); ++c)
            EXPECT_NEAR(volts[c], TrueVolts(receiver, c, switches), 2e-4)
                << what << ", receiver " << receiver << " channel " << c;
    }
    static int32_t ChannelCountOf(int receiver) {
        return receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    }
    // Changes the simulated noise temperature while a test runs, so the diode step can differ
    // between two integrations.
    void SetTn(int receiver, int channel, double tn) {
        sim.world().scenario.put(
            "receivers." + std::to_string(receiver) + ".Tn." + std::to_string(channel), tn);
    }
};

TEST_F(VoltageIntegrationTest, CalibrationWithoutSwitchingHoldsTheRequestedDiodesOn) {
    Start(3);
    Outputs o;
    IntegrateCalibration(o.voff1, o.von1, o.voff2, o.von2, 1);
    // The diodes go on one after the other, receiver 1 first: 0 to 1 to 3.
    EXPECT_EQ(Switches(NewCommands()), (std::vector<int>{1, 3}));
    ExpectTrue(o.voff1, 1, 3, "voff1");
    ExpectTrue(o.voff2, 2, 3, "voff2");
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(o.von1[c], UNTOUCHED);
        EXPECT_EQ(o.von2[c], UNTOUCHED);
    }

    Outputs off;
    IntegrateCalibration(off.voff1, off.von1, off.voff2, off.von2, 0);
    // Both diodes are still on from the first integration, so clearing them in the same order
    // gives 3 to 2 to 0.
    EXPECT_EQ(Switches(NewCommands()), (std::vector<int>{2, 0}));
    ExpectTrue(off.voff2, 2, 0, "voff2, diodes off");
}

TEST_F(VoltageIntegrationTest, CalibrationWithSwitchingSplitsOddAndEvenPhases) {
    HwConfig.NoiseSwitchingRec1 = HwConfig.NoiseSwitchingRec2 = 1;
    Start(3);
    // Cleared first, so that the bits found set below come from the integration.
    SetStatusBits(STATUS_NOISE_DIODE_RX1 | STATUS_NOISE_DIODE_RX2, 0);
    Mdf.DetectorVoltageRecording = 1;
    Outputs o;
    IntegrateCalibration(o.voff1, o.von1, o.voff2, o.von2, 0);
    // Five on/off pairs, both receivers in one command, starting with the diodes on and ending
    // with them off. The last argument of 0 does not keep the diodes off here.
    EXPECT_EQ(Switches(NewCommands()), (std::vector<int>{3, 0, 3, 0, 3, 0, 3, 0, 3, 0}));
    ExpectTrue(o.voff1, 1, 0, "voff1");
    ExpectTrue(o.von1, 1, 3, "von1");
    ExpectTrue(o.voff2, 2, 0, "voff2");
    ExpectTrue(o.von2, 2, 3, "von2");
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX1);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX2);
    EXPECT_EQ(Integration.Level0Voltages[1][4], o.voff2[4]);
}

class DickeVoltageTest : public VoltageIntegrationTest {
  protected:
    // The simulated radiometer and the hardware configuration must agree on Dicke switching, and
    // both are set before the test calls Start.
    DickeVoltageTest() {
        sim.world().scenario.put("radiometer.dicke", 1);
        HwConfig.DickeSwitching = 1;
    }
};

TEST_F(DickeVoltageTest, CalibrationTogglesOnlyTheNoiseDiodeAndReadsBothReceiversSwitched) {
    Start(3);
    Outputs o;
    IntegrateCalibration(o.voff1, o.von1, o.voff2, o.von2, 0);
    // Bit 1 stays 0 throughout: the states are 1 and 0 where two switched diodes give 3 and 0.
    EXPECT_EQ(Switches(NewCommands()), (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
    ExpectTrue(o.voff2, 2, 0, "voff2");
    // Receiver 2's on-voltage belongs to state 1, so here its noise step follows bit 0.
    ExpectTrue(o.von2, 2, 1, "von2");
    // Without a real step the two checks above could both pass on equal voltages.
    EXPECT_GT(o.von2[0], o.voff2[0] + 0.5f);
}

TEST_F(VoltageIntegrationTest, NoiseDifferenceWithoutReceiverTwoLeavesItsArray) {
    Start(8); // two receiver-1 channels, no receiver 2
    float d1[7], d2[7];
    std::fill(d1, d1 + 7, UNTOUCHED);
    std::fill(d2, d2 + 7, UNTOUCHED);
    IntegrateNoiseDifference(d1, d2);
    const auto commands = NewCommands();
    // Eight on/off pairs, against five in the calibration.
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i)
        expected.insert(expected.end(), {1, 0});
    EXPECT_EQ(Switches(commands), expected);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(d1[c], TrueVolts(1, c, 1) - TrueVolts(1, c, 0), 3e-4) << c;
    for (int c = 2; c < 7; ++c)
        EXPECT_EQ(d1[c], 0.0f) << "no channel, no step: " << c;
    for (float d : d2)
        EXPECT_EQ(d, UNTOUCHED);
    EXPECT_EQ(board().switches(), 0);
}

TEST_F(VoltageIntegrationTest, NormalizedVoltagesScaleByTheCapturedNoiseSteps) {
    HwConfig.NoiseSwitchingRec1 = 1;
    Start(3);
    // Steps of 0.5 V at capture, 0.25 V afterwards (Alpha 1: step = Gain x Tn).
    for (int c = 0; c < 7; ++c)
        SetTn(1, c, 0.5 / True(1, "Gain", c));
    Monitor.NoiseReferenceCapture[0] = 1;
    SetSwitches(1, 1); // receiver 2's diode left on: it goes off for the integration
    // Drops the command that SetSwitches caused, so that front() below is the integration's own
    // first one.
    NewCommands();
    float v1[7] = {}, v2[7] = {};
    IntegrateNormalizedVoltages(v1, v2);
    EXPECT_EQ(Switches(NewCommands()).front(), 1);
    // The capture request works once: the integration that stores the reference clears it, and
    // later ones scale by that reference.
    EXPECT_EQ(Monitor.NoiseReferenceCapture[0], 0);
    for (int c = 0; c < 7; ++c)
        EXPECT_NEAR(Monitor.NoiseReference[0][c], 0.5f, 2e-4) << c;
    ExpectTrue(v1, 1, 0, "unscaled at capture");
    ExpectTrue(v2, 2, 0, "receiver 2 does not switch");

    for (int c = 0; c < 7; ++c)
        SetTn(1, c, 0.25 / True(1, "Gain", c));
    // The factor is the stored step over the present one, 0.5 / 0.25 = 2, so the voltages come out
    // doubled.
    IntegrateNormalizedVoltages(v1, v2);
    for (int c = 0; c < 7; ++c)
        EXPECT_NEAR(v1[c], 2.0 * TrueVolts(1, c, 0), 1e-3) << c;

    // A channel whose diode gives no step keeps its voltage unscaled.
    SetTn(1, 3, 0.0);
    IntegrateNormalizedVoltages(v1, v2);
    EXPECT_NEAR(v1[3], TrueVolts(1, 3, 0), 2e-4);
    // The missing step on channel 3 leaves its neighbour's factor at 2.
    EXPECT_NEAR(v1[4], 2.0 * TrueVolts(1, 4, 0), 1e-3);
}

// A channel without a positive step at capture has the reference 0, and so the factor 0.
TEST_F(VoltageIntegrationTest, NormalizedVoltageOfAChannelWithoutACapturedStepIsZero) {
    HwConfig.NoiseSwitchingRec1 = 1;
    Start(3);
    for (int c = 0; c < 7; ++c)
        SetTn(1, c, 0.5 / True(1, "Gain", c));
    SetTn(1, 2, 0.0);
    Monitor.NoiseReferenceCapture[0] = 1;
    float v1[7] = {}, v2[7] = {};
    IntegrateNormalizedVoltages(v1, v2);
    EXPECT_EQ(Monitor.NoiseReference[0][2], 0.0f);
    // The channel now has a step, so the result is 0 / 0.5 = 0 and not the unscaled voltage of a
    // channel without a present step.
    SetTn(1, 2, 0.5 / True(1, "Gain", 2));
    IntegrateNormalizedVoltages(v1, v2);
    EXPECT_EQ(v1[2], 0.0f);
    EXPECT_NEAR(v1[1], TrueVolts(1, 1, 0), 2e-4);
}

TEST_F(VoltageIntegrationTest, PlainVoltagesKeepTheCallersValuesWithoutConversions) {
    Start(3);
    float v1[7], v2[7];
    IntegrateVoltages(v1, v2);
    ExpectTrue(v1, 1, 0, "volts1");
    ExpectTrue(v2, 2, 0, "volts2");
    EXPECT_TRUE(Switches(NewCommands()).empty());

    sim.world().scenario.put("faults.board_timeouts", -1);
    // The first integration filled v1, so the marker must be put back before the failing one.
    std::fill(v1, v1 + 7, UNTOUCHED);
    IntegrateVoltages(v1, v2);
    for (float v : v1)
        EXPECT_EQ(v, UNTOUCHED);
}

TEST_F(VoltageIntegrationTest, TipVoltagesConvertOnlyTheTippingReceivers) {
    Start(3);
    RunControl.SkyTipBand1Enabled = 1;
    RunControl.SkyTipBand2Enabled = 0;
    SetStatusBits(0x7F7F, 0);
    float v1[7], v2[7];
    std::fill(v2, v2 + 7, UNTOUCHED);
    IntegrateTipVoltages(v1, v2);
    ExpectTrue(v1, 1, 0, "receiver 1");
    // The receiver left out is set to 0, unlike in IntegrateVoltages, which keeps the caller's
    // values when nothing converts.
    for (float v : v2)
        EXPECT_EQ(v, 0.0f);
    for (const auto& c : NewCommands())
        if (c.kind == Kind::Detector) {
            EXPECT_EQ(c.address % 2, 0) << "receiver 2 converted";
        }
    // Only the low seven bits, those of receiver 1's channels, are set again after being cleared
    // above.
    EXPECT_EQ(State.StatusWord & 0x7F7Fu, 0x7Fu);
}

TEST_F(VoltageIntegrationTest, MonitorLoopRunsOnTheRequestsAndRestoresTheSettings) {
    // The opposite of the requests below, so that both the override during the loop and the
    // restoring after it can be seen.
    HwConfig.NoiseSwitchingRec2 = 1;
    Start(3);
    Monitor.NoiseRequest1 = 1;
    Monitor.NoiseRequest2 = 0;
    Monitor.NoiseReferenceCapture[0] = 1; // as the request command sets it
    Monitor.MonitorActive = 1;
    const uint64_t end = sim.world().clock.now() + 3 * sim::NS_PER_S;
    sim::World& world = sim.world();
    // MonitorLoop runs until MonitorActive is cleared. The hook does this from the simulated clock
    // after three simulated seconds, so it has to be in place before the call.
    world.clock.addServiceHook([&world, end] {
        if (world.clock.now() >= end) Monitor.MonitorActive = 0;
    });
    MonitorLoop();
    EXPECT_EQ(HwConfig.NoiseSwitchingRec1, 0);
    EXPECT_EQ(HwConfig.NoiseSwitchingRec2, 1);
    // Only receiver 1's diode switched while the requests were in force.
    for (int s : Switches(NewCommands()))
        EXPECT_TRUE(s == 0 || s == 1) << s;
    // Receiver 2's own setting would switch its diode. The plain diode-off voltage shows that the
    // request of 0 took precedence.
    for (int c = 0; c < 7; ++c)
        EXPECT_NEAR(Integration.MonitorVoltages[1][c], TrueVolts(2, c, 0), 2e-4) << c;
    EXPECT_GT(Integration.MonitorVoltages[0][0], 1.0f);
}

} // namespace
