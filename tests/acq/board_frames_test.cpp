// The acquisition board's frames against the bit-level board model: set-up on both computer
// versions, command words, the switch register, the heater hold, drive and encoder frames,
// verified frames and their bounded retries.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "sim/acq_board_lines.h"
#include "tests/support/acq_support.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

using Kind = sim::BoardCommand::Kind;

// Each test gets its own instrument. seen_ marks how far the board's command log has been looked
// at, so that set-up traffic and earlier steps stay out of a comparison.
class BoardTest : public testing::Test {
  protected:
    sim::AcqBoard& board() { return qrv.world().board(); }
    // Texts of the commands the board acted on since the last call.
    std::vector<std::string> NewCommands() {
        // The texts are taken from the mark to the end of the log before the mark moves up, so a
        // second call with no traffic between returns an empty list.
        auto texts = acqtest::CommandTextsFrom(board(), seen_);
        seen_ = board().commands().size();
        return texts;
    }
    void Start(int type = 3, int pcVersion = 1, int verify = 0) {
        acqtest::StartBoard(qrv.world(), type, pcVersion, verify);
        // Steps over whatever the set-up itself sent; tests that index the log from seen_ rely on
        // this.
        seen_ = board().commands().size();
    }
    test::SimInstrument qrv;
    size_t seen_ = 0;
};

TEST_F(BoardTest, BothComputerVersionsBringTheBoardUpWithoutProtocolFaults) {
    for (int pcVersion : {0, 1}) {
        // A new instrument for each version, so that no port or chipset setting from the first
        // pass can make the second one succeed.
        test::SimInstrument fresh;
        acqtest::StartBoard(fresh.world(), 3, pcVersion, 0);
        EXPECT_EQ(Board.BoardPort, pcVersion == 0 ? 0x23 : 0x78);
        EXPECT_EQ(Board.BoardShadow, BOARD_EN);
        int32_t ok = 0;
        ReadDetector(2, 0, &ok);
        EXPECT_EQ(ok, 1) << "computer version " << pcVersion;
        SetSwitches(1, 1);
        // The first switch is bit 0 and the second bit 1, so both on read as 3.
        EXPECT_EQ(fresh.world().board().switches(), 3);
        EXPECT_EQ(fresh.world().board().violationCount(), 0u)
            << fresh.world().board().violationSummary();
        if (pcVersion == 0) {
            const sim::Chipset& chipset = fresh.world().chipset();
            EXPECT_EQ(chipset.registerValue(0x39) & 0x03, 0);
            EXPECT_EQ(chipset.registerValue(0xA5), 0x1F);
            EXPECT_EQ(chipset.registerValue(0x3E), 0xE0);
            // Version 0 reaches the board through chipset register 0xA9 at data port 0x23. Were
            // another index left selected, the next board access would go to a different chipset
            // register.
            EXPECT_EQ(chipset.index(), 0xA9) << "the board register stays selected";
        }
    }
}

TEST_F(BoardTest, ChannelOrderFiveConvertsReceiverOneChannelZeroAtBoardInputThree) {
    Start(3);
    int32_t ok = 0;
    ReadDetector(1, 0, &ok);
    ReadDetector(2, 0, &ok);
    ASSERT_EQ(board().commands().size(), seen_ + 2);
    // The address fills the upper four of the eight bits. Receiver 1 has the even addresses and
    // receiver 2 the odd ones: receiver 1's channel 0 is board channel 3 under order 5, so 2 * 3 =
    // 6 gives 0x60, while receiver 2's channel 0 is address 1 and gives 0x10.
    EXPECT_EQ(board().commands()[seen_].word, 0x60u);
    EXPECT_EQ(board().commands()[seen_].bits, 8);
    EXPECT_EQ(board().commands()[seen_ + 1].word, 0x10u);
}

TEST_F(BoardTest, SwitchesKeepTheStateOfTheSwitchNotNamed) {
    for (int verify : {0, 1}) {
        Start(3, 1, verify);
        SetSwitches(0, 1);
        // The second switch is on from the call before, and -1 must leave it so. If -1 were taken
        // as off, the word below would be 0x14 instead of 0x34.
        SetSwitches(1, -1);
        ASSERT_EQ(board().commands().back().kind, Kind::Switches);
        EXPECT_EQ(board().commands().back().word, 0x34u);
        // The word is the same in both modes, the switch state above a low digit of 4; a verified
        // frame is sent with eight bits instead of six.
        EXPECT_EQ(board().commands().back().bits, verify ? 8 : 6);
        EXPECT_EQ(board().switches(), 3);
        SetSwitches(0, 0);
        EXPECT_EQ(board().commands().back().word, 0x04u);
        EXPECT_EQ(board().switches(), 0);
        SetSwitches(7, -3); // neither 0 nor 1: both stay
        EXPECT_EQ(board().commands().back().word, 0x04u);
    }
}

TEST_F(BoardTest, HeaterHeldByTheHostIgnoresTheAutomaticControl) {
    Start();
    SetBlowerHeater(1);
    EXPECT_EQ(board().heater(), 1);
    EXPECT_EQ(board().commands().back().word, 0x17u);
    EXPECT_EQ(board().commands().back().bits, 8);
    Board.HeaterHeldByHost = 1;
    // Called for its side effect: it moves the mark past the switch-on above, so that the next
    // list holds just what the two held calls sent.
    NewCommands();
    SetBlowerHeater(0);
    SetBlowerHeater(1);
    EXPECT_TRUE(NewCommands().empty()) << "nothing is sent while the host holds the heater";
    // The level alone would prove little, since an off followed by an on also ends at 1; the empty
    // command list is what shows that neither call got through.
    EXPECT_EQ(board().heater(), 1);
}

TEST_F(BoardTest, DriveAndEncoderFramesCarryTheirFields) {
    Start();
    SendElevationMove(1, 1, 8);
    SendElevationMove(0, 0, 0);
    // From here on the same kind of elevation frame must be marked fine; the two moves before it
    // went out as coarse.
    HwConfig.ElevStepperResolution = 1;
    SendElevationMove(1, 0, 1000);
    SendAuxMove(1, 5, AUX_AXIS_IRR);
    SendAuxMove(0, 4000, AUX_AXIS_EXTERNAL);
    EXPECT_EQ(NewCommands(), (std::vector<std::string>{
                                 "elevation-move mode=1 direction=1 steps=8 coarse",
                                 "elevation-move mode=0 direction=0 steps=0 coarse",
                                 "elevation-move mode=1 direction=0 steps=1000 fine",
                                 "aux-move axis=irr direction=1 steps=5",
                                 "aux-move axis=ext direction=0 steps=4000",
                             }));
    EXPECT_TRUE(Positioner.MotionFlags & MOTION_ELEVATION);
    EXPECT_EQ(board().violationCount(), 0u) << board().violationSummary();

    board().placeElevation(45.0);
    board().placeIrr(30.0);
    // Raw counts are compared with the model's own counts, which keeps encoder scales and offsets
    // out of this test.
    EXPECT_EQ(ReadElevationEncoderRaw(), board().elevationEncoderCount());
    EXPECT_EQ(ReadAuxEncoderRaw(), board().auxEncoderCount());
    EXPECT_EQ(ReadBoardStatus(), board().statusWord());
    for (const std::string& text : NewCommands())
        EXPECT_TRUE(text == "elevation-encoder" || text == "aux-encoder" || text == "status")
            << text << ": encoder and status frames are never verified";
}

TEST_F(BoardTest, BusyBitsFollowTheDrives) {
    Start();
    EXPECT_EQ(IsElevationBusy(), 0);
    SendElevationMove(1, 1, 75); // one second at 75 steps per second
    EXPECT_EQ(IsElevationBusy(), 1);
    EXPECT_EQ(IsAuxDriveBusy(), 0);
    // Twice the time the move needs, so the check does not depend on the exact moment the drive
    // stops.
    qrv.world().clock.advance(2 * sim::NS_PER_S);
    EXPECT_EQ(IsElevationBusy(), 0);
}

TEST_F(BoardTest, VerifiedFramesOfBothVersionsAreReadBackAndActedOn) {
    for (int verify : {1, 2}) {
        Start(3, 1, verify);
        int32_t ok = 0;
        // Receiver 2's channel 3 is address 1 + 2 * 3 = 7, the one expected in the list below.
        const int32_t count = ReadDetector(2, 3, &ok);
        EXPECT_EQ(ok, 1);
        EXPECT_GT(count, 0);
        ReadHousekeepingRaw(8, &ok);
        EXPECT_EQ(ok, 1);
        SetSwitches(1, 0);
        SetBlowerHeater(1);
        EXPECT_EQ(NewCommands(), (std::vector<std::string>{
                                     "detector address=7 verified",
                                     "housekeeping input=8 verified",
                                     "switches state=1 verified",
                                     "heater on=1 verified",
                                 }));
        // NewCommands has already moved seen_ to the end, so the four commands just compared are
        // found by counting back from the end of the log. With no fault set, one read-back each is
        // enough.
        for (size_t i = board().commands().size() - 4; i < board().commands().size(); ++i) {
            EXPECT_EQ(board().commands()[i].verifyStyle, verify);
            EXPECT_EQ(board().commands()[i].readbacks, 1);
        }
        EXPECT_EQ(board().violationCount(), 0u) << board().violationSummary();
    }
}

TEST_F(BoardTest, AWrongReadBackIsSentAgain) {
    Start(3, 1, 2);
    qrv.world().scenario.put("faults.board_readback_errors", 3);
    SetSwitches(1, 1);
    ASSERT_EQ(board().commands().back().kind, Kind::Switches);
    // Three read-backs are spoiled and the fourth agrees, which makes four for one accepted
    // command.
    EXPECT_EQ(board().commands().back().readbacks, 4);
    EXPECT_EQ(board().switches(), 3);
}

// A board whose read-back never agrees must not stall the instrument: the retries end and the
// conversion reports a time-out; a switch frame that never agreed is not acted on.
TEST_F(BoardTest, ReadBacksThatNeverAgreeEndInATimeOut) {
    for (int verify : {1, 2}) {
        Start(3, 1, verify);
        // A negative count does not run out, unlike the 3 in the test before, so each retry fails
        // until the fault is set back to 0.
        qrv.world().scenario.put("faults.board_readback_errors", -1);
        const uint64_t before = qrv.world().clock.now();
        // Starts at 1, so that the 0 expected afterwards must have been written by the call.
        int32_t ok = 1;
        EXPECT_EQ(ReadDetector(1, 2, &ok), 0);
        EXPECT_EQ(ok, 0);
        ok = 1;
        EXPECT_EQ(ReadHousekeepingRaw(4, &ok), 0);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(ReadHousekeepingVolts(4, 20), 0.0f);
        SetSwitches(1, 1);
        SetBlowerHeater(1);
        EXPECT_EQ(board().switches(), 0);
        EXPECT_EQ(board().heater(), 0);
        // The log holds commands the board acted on; frames that were sent but never agreed do not
        // appear in it.
        EXPECT_TRUE(NewCommands().empty());
        // Simulated time for all five calls together, each of which has to run through its retries
        // and give up.
        EXPECT_LT(qrv.world().clock.now() - before, 100 * sim::NS_PER_MS);
        EXPECT_EQ(board().violationCount(), 0u) << board().violationSummary();
        // Needed for the read below and for the next pass, whose board set-up would otherwise meet
        // the same fault.
        qrv.world().scenario.put("faults.board_readback_errors", 0);
        ReadDetector(1, 2, &ok);
        EXPECT_EQ(ok, 1) << "the board is used again once it agrees";
    }
}

TEST_F(BoardTest, ACorruptedResultWordIsReadAgain) {
    Start(3, 1, 1);
    // Without noise two good readings of one input are equal, so the reading repeated after the
    // spoiled one can be compared exactly with the clean one.
    qrv.world().scenario.put("sensors.voltage_noise_mv", 0);
    int32_t ok = 0;
    const int32_t clean = ReadHousekeepingRaw(8, &ok);
    qrv.world().scenario.put("faults.board_result_errors", 1);
    EXPECT_EQ(ReadHousekeepingRaw(8, &ok), clean);
    EXPECT_EQ(ok, 1);
}

TEST_F(BoardTest, AConversionThatNeverGetsReadyTimesOut) {
    for (int verify : {0, 1}) {
        Start(3, 1, verify);
        // One time-out is used up by the first conversion, so the second one runs undisturbed
        // without the fault being cleared.
        qrv.world().scenario.put("faults.board_timeouts", 1);
        int32_t ok = 1;
        EXPECT_EQ(ReadDetector(1, 0, &ok), 0);
        EXPECT_EQ(ok, 0);
        EXPECT_GT(ReadDetector(1, 0, &ok), 0);
        EXPECT_EQ(ok, 1) << "the next conversion works again";
        EXPECT_EQ(board().violationCount(), 0u) << board().violationSummary();
    }
}

TEST_F(BoardTest, WaitBoardCyclesEndsAtARisingEdgeOfTheCycle) {
    Start();
    qrv.world().clock.advance(30 * sim::NS_PER_MS); // inside the high half of a period
    const uint64_t start = qrv.world().clock.now();
    EXPECT_EQ(WaitBoardCycles(3), 1);
    const uint64_t end = qrv.world().clock.now();
    const uint64_t period = sim::acq::CYCLE_PERIOD_NS;
    EXPECT_LT(end % period, 20 * sim::NS_PER_US) << "just after a rising edge";
    // The wait begins partway through a period. The first rising edge ends that partial period and
    // two full ones follow up to the third edge, so the total lies between two and three periods.
    EXPECT_GT(end - start, 2 * period);
    EXPECT_LT(end - start, 3 * period);
}

TEST_F(BoardTest, WaitBoardCyclesGivesUpWhenTheCycleStops) {
    Start();
    qrv.world().bus.detach(sim::acq::PORT_V1, sim::acq::PORT_V1); // the port floats high
    const uint64_t start = qrv.world().clock.now();
    EXPECT_EQ(WaitBoardCycles(1), 0);
    // With the port stuck high no rising edge can come, so the wait must end by its own time
    // limit, measured here on the virtual clock.
    EXPECT_LT(qrv.world().clock.now() - start, sim::NS_PER_S);
}

// One way of reading the rain sensor with one state of the weather; name becomes the last part of
// the test's name.
struct RainCase {
    const char* name;
    int readout;
    int raining;
    int expected;
};

class RainReadout : public BoardTest, public testing::WithParamInterface<RainCase> {};

TEST_P(RainReadout, SetsTheRainBitAsTheSensorReports) {
    const RainCase& c = GetParam();
    Start();
    // The program and the simulated sensor are each told the readout. If they differed, the
    // program would look for rain where the model does not report it.
    HwConfig.RainSensorReadout = c.readout;
    qrv.world().scenario.put("sensors.rain_readout", c.readout);
    qrv.world().scenario.put("sensors.rain", c.raining);
    // The status bit is first set to the opposite of the expected result, so a call that left it
    // alone would fail: for an expected 1 it starts cleared.
    SetStatusBits(STATUS_RAIN, !c.expected);
    EXPECT_EQ(ReadRainFlag(), c.expected);
    EXPECT_EQ((State.StatusWord & STATUS_RAIN) != 0, c.expected != 0);
    EXPECT_EQ(board().violationCount(), 0u) << board().violationSummary();
}

// Each of the readouts 0 to 3 is tried wet and dry. Readout 7 is tried wet, because a dry case
// could not tell an unknown readout from a working one.
INSTANTIATE_TEST_SUITE_P(
    , RainReadout,
    testing::Values(RainCase{"ShutterWet", 0, 1, 1}, RainCase{"ShutterDry", 0, 0, 0},
                    RainCase{"AnalogueWet", 1, 1, 1}, RainCase{"AnalogueDry", 1, 0, 0},
                    RainCase{"DigitalWet", 2, 1, 1}, RainCase{"DigitalDry", 2, 0, 0},
                    RainCase{"InvertedSensorInputLowIsRain", 3, 1, 1},
                    RainCase{"InvertedSensorDry", 3, 0, 0},
                    RainCase{"UnknownReadoutIsDry", 7, 1, 0}),
    [](const auto& info) { return info.param.name; });

} // namespace
