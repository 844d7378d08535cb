// The brightness-temperature integrations against the simulated receivers: phases and switch
// sequences, the temperatures a true calibration recovers, the gain update from the noise
// steps, the status bits and the noise-diode check.
#include "acq/calibration_averages.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"
#include "tests/integration/integration_test_support.h"
#include <cmath>

namespace {

using integrationtest::IntegrationTest;
using Kind = sim::BoardCommand::Kind;

class IntegrateMeasurementTest : public IntegrationTest {
  protected:
    // Detector conversions between consecutive switch commands.
    static std::vector<size_t> ConversionsPerPhase(const std::vector<sim::BoardCommand>& cmds) {
        // Each switch command opens a new count and conversions go to the latest one. Conversions
        // before the first switch command belong to no phase and are dropped: switch, two
        // conversions, switch, one conversion gives {2, 1}.
        std::vector<size_t> phases;
        for (const auto& c : cmds) {
            if (c.kind == Kind::Switches) phases.push_back(0);
            if (c.kind == Kind::Detector && !phases.empty()) ++phases.back();
        }
        return phases;
    }

    // Compares only the channels the current radiometer type has, so the unused slots of the
    // seven-element arrays may hold anything. ApplyRadiometerType must have run, which Start sees
    // to.
    void ExpectSceneTemperatures(const float* tb1, const float* tb2, double expected,
                                 double tolerance) {
        for (int c = 0; c < State.ChannelCountRx1; ++c)
            EXPECT_NEAR(tb1[c], expected, tolerance) << "receiver 1 channel " << c;
        for (int c = 0; c < State.ChannelCountRx2; ++c)
            EXPECT_NEAR(tb2[c], expected, tolerance) << "receiver 2 channel " << c;
    }

    // They start at 0, so a channel the integration never writes misses the expected scene
    // temperature.
    float tb1[7] = {}, tb2[7] = {};
};

TEST_F(IntegrateMeasurementTest, BothReceiversSwitchingTakeTenPhasesWithNoiseOnInTheEvenOnes) {
    HwConfig.NoiseSwitchingRec1 = HwConfig.NoiseSwitchingRec2 = 1;
    Start(3);
    for (int s = 0; s < 14; ++s)
        Radiometer.GainWindow[s] = 1; // each cycle's own gain
    Mdf.DetectorVoltageRecording = 1;
    IntegrateMeasurement(tb1, tb2, 0);

    const auto commands = NewCommands();
    // Bit 0 is receiver 1's diode and bit 1 receiver 2's, so 3 is both on. Five on/off pairs make
    // the ten phases, and counting from zero the even ones have noise on. No check follows, since
    // both receivers are evaluated from their own phases.
    EXPECT_EQ(Switches(commands), (std::vector<int>{3, 0, 3, 0, 3, 0, 3, 0, 3, 0}));
    // Every phase lasts ChannelRate sweeps over 14 channels; a rate of 49 would give 686
    // conversions in each.
    const std::vector<size_t> perPhase(10, size_t(Integration.ChannelRate) * 14);
    EXPECT_EQ(ConversionsPerPhase(commands), perPhase);
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_NEAR(Integration.Level0Voltages[r - 1][c], TrueVolts(r, c, 0), 2e-4)
                << "noise-off mean, receiver " << r << " channel " << c;
    // The noise steps give the true gains back, and the scene follows.
    for (int s = 0; s < 14; ++s)
        EXPECT_NEAR(Calibration.Gain[s], True(s / 7 + 1, "Gain", s % 7), 2e-6) << s;
    ExpectSceneTemperatures(tb1, tb2, 250.0, 0.5);
    EXPECT_EQ(board().switches(), 0);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX1);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX2);
}

TEST_F(IntegrateMeasurementTest, ShortIntegrationTakesSixPhases) {
    // With the last argument 1 the switched receiver gets three on/off pairs instead of five. In
    // the list below, the leading 0 and the closing 3, 0 lie outside those six phases.
    HwConfig.NoiseSwitchingRec1 = 1;
    Start(3);
    IntegrateMeasurement(tb1, tb2, 1);
    // Receiver 2's diode goes off first, then receiver 1's toggles; the check of receiver 2's
    // diode follows.
    EXPECT_EQ(Switches(NewCommands()), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 3, 0}));
}

TEST_F(IntegrateMeasurementTest, WithoutSwitchingTheDiodesAreCheckedAfterwards) {
    Start(3);
    State.StatusWord = 0;
    IntegrateMeasurement(tb1, tb2, 0);
    const auto commands = NewCommands();
    EXPECT_EQ(Switches(commands), (std::vector<int>{0, 3, 0}));
    // The calibration loaded by Start is the simulated receivers' own, and no noise steps replace
    // its gain, so the tolerance is a tenth of that in the switching test.
    ExpectSceneTemperatures(tb1, tb2, 250.0, 0.05);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX1);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX2);
    // Channel bits are 0 to 6 for receiver 1 and 8 to 14 for receiver 2; the first and last of
    // each group are sampled. Bits 7 and 15 belong to no channel and must stay clear. The word was
    // zeroed above, so what is set comes from this integration.
    for (int bit : {0, 6, 8, 14})
        EXPECT_TRUE(State.StatusWord & (1u << bit)) << bit;
    EXPECT_FALSE(State.StatusWord & ((1u << 7) | (1u << 15)));
}

TEST_F(IntegrateMeasurementTest, DiodeWithoutEffectClearsItsReceiversBit) {
    Start(3);
    // Changed after Start, so only the simulated diodes lose their effect; the calibration in
    // memory keeps the former Tn.
    for (int c = 0; c < 7; ++c)
        sim.world().scenario.put("receivers.2.Tn." + std::to_string(c), 0.0);
    SetStatusBits(STATUS_NOISE_DIODE_RX1 | STATUS_NOISE_DIODE_RX2, 1);
    IntegrateMeasurement(tb1, tb2, 1);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX1);
    EXPECT_FALSE(State.StatusWord & STATUS_NOISE_DIODE_RX2);

    // The second half takes the other route: a switching receiver is judged from its own noise
    // steps, not by the check afterwards. The bit has to be set again first, because the run above
    // cleared it.
    HwConfig.NoiseSwitchingRec2 = 1;
    SetStatusBits(STATUS_NOISE_DIODE_RX2, 1);
    IntegrateMeasurement(tb1, tb2, 1);
    EXPECT_FALSE(State.StatusWord & STATUS_NOISE_DIODE_RX2) << "switched receiver";
}

TEST_F(IntegrateMeasurementTest, ReceiverOneWithoutChannelsKeepsItsBitsClear) {
    Start(1);
    IntegrateMeasurement(tb1, tb2, 1);
    // The masks cover the seven channel bits of each receiver: 0x7F is bits 0 to 6, 0x7F00 bits 8
    // to 14.
    EXPECT_EQ(State.StatusWord & 0x7Fu, 0u);
    EXPECT_EQ(State.StatusWord & 0x7F00u, 0x7F00u);
}

TEST_F(IntegrateMeasurementTest, UncalibratedChannelsGiveNoTemperatureAndKeepTheirBit) {
    Start(3);
    Calibration.ChannelCalibrated[2] = 0;
    // A marker no measurement of a 250 K scene could give: finding it again proves that the
    // integration did not write this channel. Channel 3 below shows that its neighbour is still
    // evaluated.
    tb1[2] = -1.0f;
    SetStatusBits(1u << 2, 0);
    IntegrateMeasurement(tb1, tb2, 1);
    EXPECT_EQ(tb1[2], -1.0f);
    EXPECT_FALSE(State.StatusWord & (1u << 2));
    EXPECT_NEAR(tb1[3], 250.0, 0.05);
}

TEST_F(IntegrateMeasurementTest, NoiseOnCycleBitFollowsTheLastIntegration) {
    Start(3);
    IntegrateWithNoiseOn(tb1, tb2, 1);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_ON_CYCLE);
    IntegrateMeasurement(tb1, tb2, 1);
    EXPECT_FALSE(State.StatusWord & STATUS_NOISE_ON_CYCLE);
}

TEST_F(IntegrateMeasurementTest, NoiseOnIntegrationSeesSceneAndDiode) {
    Start(3);
    IntegrateWithNoiseOn(tb1, tb2, 0);
    EXPECT_EQ(Switches(NewCommands()), (std::vector<int>{3, 0, 3, 0}));
    // With Alpha 1 the diode adds Tn to the Rayleigh-Jeans temperature.
    for (int c = 0; c < 7; ++c) {
        // The diode's contribution is additive on the Rayleigh-Jeans scale, so the scene is
        // converted, Tn added and the sum converted back. Adding Tn to the physical 250 K would
        // give a different expectation.
        const float rj = ToRayleighJeansTemp(2, c, 250.0f) + float(True(2, "Tn", c));
        EXPECT_NEAR(tb2[c], ToPhysicalTemp(2, c, rj), 0.05) << c;
    }
}

// Only receiver 2 is checked; receiver 1 has no evaluation of its own in a noise-on cycle, so
// its bit is cleared rather than left from an earlier cycle.
TEST_F(IntegrateMeasurementTest, NoiseOnIntegrationClearsTheBitOfAReceiverTheCheckLeftOut) {
    HwConfig.NoiseSwitchingRec1 = 1;
    Start(3);
    // Both bits start set, so a clear bit for receiver 1 can only come from the integration
    // itself.
    SetStatusBits(STATUS_NOISE_DIODE_RX1 | STATUS_NOISE_DIODE_RX2, 1);
    IntegrateWithNoiseOn(tb1, tb2, 1);
    EXPECT_FALSE(State.StatusWord & STATUS_NOISE_DIODE_RX1);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX2);
}

TEST_F(IntegrateMeasurementTest, InverseBiasParksTheDiodesOn) {
    HwConfig.InverseNoiseBias = 1;
    Start(3);
    IntegrateMeasurement(tb1, tb2, 1);
    // With inverse bias the resting register value is 3 instead of 0, and both kinds of
    // integration must end there.
    EXPECT_EQ(board().switches(), 3);
    IntegrateWithNoiseOn(tb1, tb2, 1);
    EXPECT_EQ(board().switches(), 3);
}

TEST_F(IntegrateMeasurementTest, DeadBoardEndsTheNoiseCheckAndKeepsTheTemperatures) {
    Start(3);
    // Set after Start, because the board setup and the channel rate measurement need a board that
    // answers.
    sim.world().scenario.put("faults.board_timeouts", -1); // every conversion times out
    for (float& t : tb1)
        t = 7.0f;
    SetStatusBits(STATUS_NOISE_DIODE_RX1 | STATUS_NOISE_DIODE_RX2, 1);
    const uint64_t start = sim.world().clock.now();
    IntegrateMeasurement(tb1, tb2, 1);
    // Simulated time: the time-outs must end the integration instead of adding up over every
    // planned conversion.
    EXPECT_LT(sim.world().clock.now() - start, 30 * sim::NS_PER_S);
    for (float t : tb1)
        EXPECT_EQ(t, 7.0f);
    // 0x7F7F selects the channel bits of both receivers and leaves out bits 7 and 15.
    EXPECT_EQ(State.StatusWord & 0x7F7Fu, 0u) << "no voltage, no channel bit";
    EXPECT_EQ(State.StatusWord & (STATUS_NOISE_DIODE_RX1 | STATUS_NOISE_DIODE_RX2), 0u)
        << "a diode that cannot be seen does not count as responding";
}

class DickeIntegrationTest : public IntegrateMeasurementTest {
  protected:
    // The order matters. The scenario entries go in before Start, which copies Alpha from there
    // into the calibration. DelT is not among the values Start copies, so it is filled in
    // afterwards from the simulated offsets; slot 9, for example, is receiver 2, channel 2.
    void StartDicke(int type = 3) {
        sim.world().scenario.put("radiometer.dicke", 1);
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c < 7; ++c)
                sim.world().scenario.put(
                    "receivers." + std::to_string(r) + ".Alpha." + std::to_string(c), 0.05);
        HwConfig.DickeSwitching = 1;
        Start(type);
        for (int i = 0; i < 14; ++i) {
            const int r = i < 7 ? 1 : 2;
            Calibration.DelT[i] = float(True(r, "dicke_offset", i % 7));
        }
    }
};

TEST_F(DickeIntegrationTest, ThreePhasesGiveGainTsysAndTheScene) {
    StartDicke();
    for (int s = 0; s < 14; ++s) {
        // The gains start 5 % off and windows of 1 keep older values out of the average, so the
        // true gains can only come from this measurement.
        Calibration.Gain[s] *= 1.05f;
        Radiometer.GainWindow[s] = Radiometer.TsysWindow[s] = 1;
    }
    Mdf.DetectorVoltageRecording = 1;
    IntegrateMeasurement(tb1, tb2, 1);
    const auto commands = NewCommands();
    // Under Dicke switching bit 0 is the noise diode and bit 1 the Dicke switch: reference with
    // noise, reference alone, then the scene. The level-0 voltages are therefore compared with
    // switch state 0.
    EXPECT_EQ(Switches(commands), (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(ConversionsPerPhase(commands),
              std::vector<size_t>(3, size_t(Integration.ChannelRate) * 3 * 14));
    for (int s = 0; s < 14; ++s) {
        const int r = s / 7 + 1, c = s % 7;
        EXPECT_NEAR(Calibration.Gain[s], True(r, "Gain", c), 2e-6) << s;
        EXPECT_NEAR(Calibration.Tsys[s], True(r, "Tsys", c), 0.5) << s;
        EXPECT_NEAR(Integration.Level0Voltages[r - 1][c], TrueVolts(r, c, 0), 2e-4) << s;
    }
    ExpectSceneTemperatures(tb1, tb2, 250.0, 0.5);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX1);
    EXPECT_TRUE(State.StatusWord & STATUS_NOISE_DIODE_RX2);
    EXPECT_FALSE(State.StatusWord & STATUS_NOISE_ON_CYCLE);
}

// Receiver 1's second channel takes its reference from the second housing, which is warmer
// than the first here.
TEST_F(DickeIntegrationTest, ADualHousingTypeMeasuresTheSceneInBothChannels) {
    sim.world().scenario.put("sensors.receiver_temperature.0", 300.0);
    sim.world().scenario.put("sensors.receiver_temperature.1", 315.0);
    StartDicke(4);
    // Without a second channel in receiver 1 the test would pass without touching the second
    // housing. A channel using the wrong housing would take a reference 15 K off.
    ASSERT_EQ(State.ChannelCountRx1, 2);
    IntegrateMeasurementDicke(tb1, tb2, 1);
    ExpectSceneTemperatures(tb1, tb2, 250.0, 0.5);
}

TEST_F(DickeIntegrationTest, NoiseOnIntegrationLeavesTheDickeSwitchOff) {
    StartDicke();
    IntegrateWithNoiseOn(tb1, tb2, 1);
    // The noise diode alone, then the check of the diodes that do not switch.
    EXPECT_EQ(Switches(NewCommands()), (std::vector<int>{1, 0, 3, 0}));
}

TEST_F(DickeIntegrationTest, SlotsWithoutConversionsKeepTheirAverages) {
    StartDicke();
    // With a window of 3, a stored sample shows as a position that has moved on from 0.
    for (int s = 0; s < 14; ++s)
        Radiometer.GainWindow[s] = Radiometer.TsysWindow[s] = 3;
    Calibration.Tn[4] = 0.0f; // no gain sample for slot 4
    const float gain4 = Calibration.Gain[4];
    sim.world().scenario.put("faults.board_timeouts", -1);
    const float tsys9 = Calibration.Tsys[9];
    IntegrateMeasurementDicke(tb1, tb2, 1);
    EXPECT_EQ(Calibration.Tsys[9], tsys9);
    EXPECT_EQ(CalibrationAverages.Tsys.Position[9], 0);
    sim.world().scenario.put("faults.board_timeouts", 0);
    IntegrateMeasurementDicke(tb1, tb2, 1);
    EXPECT_EQ(Calibration.Gain[4], gain4);
    EXPECT_EQ(CalibrationAverages.Gain.Position[4], 0);
    // Position 1 after two runs shows that the run with the dead board stored nothing and the
    // second run stored one sample. Slot 4, without a usable Tn, stays at 0 through both.
    EXPECT_EQ(CalibrationAverages.Gain.Position[5], 1);
}

} // namespace
