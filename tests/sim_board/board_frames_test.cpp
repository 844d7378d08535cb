// Frame decoding of the simulated acquisition board: every frame the computer sends is decoded
// into exactly one recorded command, and malformed traffic is recorded as a violation.
#include "board_port_driver.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

using test::BoardPortDriver;

// Sends frames to the simulated board through BoardPortDriver and compares what the board recorded
// with what went out. Each table entry holds a callable that runs against a newly built driver, so
// cases share no state and can run in any order. FrameDecoding wants the exact list of command
// texts and no violations under both computer set-ups, while Violations looks for one piece of
// text among the recorded ones. Two single tests cover the decoded fields of a command and a port
// that was not set up.
struct FrameCase {
    const char* name;
    std::function<void(BoardPortDriver&)> send;
    std::vector<std::string> expected;
};

// GoogleTest prints the parameter of a failing case through this operator. Without it the struct
// would appear as a dump of its bytes, since it has no other printer.
std::ostream& operator<<(std::ostream& os, const FrameCase& c) {
    return os << c.name;
}

class FrameDecoding : public ::testing::TestWithParam<FrameCase> {};

// The violation check adds to the text comparison: a frame can decode correctly and still break
// the protocol later, for example when its answer is not clocked out in full.
TEST_P(FrameDecoding, RecordsExactlyTheCommandSent) {
    for (int pc = 0; pc <= 1; ++pc) {
        BoardPortDriver d("{}", pc);
        GetParam().send(d);
        EXPECT_EQ(d.board().commandTexts(), GetParam().expected) << "PcVersion " << pc;
        EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
    }
}

// The low four bits of a word are the function code and the argument sits above them: 0x34 is
// function 4 with state 3, and housekeeping(7) sends 0x62 because the driver subtracts 1 from the
// input. The lambda at the end makes each name part of the test name, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryFunction, FrameDecoding,
    ::testing::Values(
        FrameCase{
            "DetectorPlain", [](BoardPortDriver& d) { d.detector(6); }, {"detector address=6"}},
        FrameCase{"DetectorVerifiedByEnable",
                  [](BoardPortDriver& d) { d.detector(1, 1); },
                  {"detector address=1 verified"}},
        FrameCase{"DetectorVerifiedByStrobe",
                  [](BoardPortDriver& d) { d.detector(15, 2); },
                  {"detector address=15 verified"}},
        FrameCase{"HousekeepingPlain",
                  [](BoardPortDriver& d) { d.housekeeping(7); },
                  {"housekeeping input=7"}},
        FrameCase{"HousekeepingVerified",
                  [](BoardPortDriver& d) { d.housekeeping(8, 2); },
                  {"housekeeping input=8 verified"}},
        FrameCase{"SwitchesPlain",
                  [](BoardPortDriver& d) { d.sendCommand(0x34, 6); },
                  {"switches state=3"}},
        FrameCase{"SwitchesVerified",
                  [](BoardPortDriver& d) { d.sendVerified(0x14, 1); },
                  {"switches state=1 verified"}},
        FrameCase{
            "HeaterPlain", [](BoardPortDriver& d) { d.sendCommand(0x17, 8); }, {"heater on=1"}},
        FrameCase{"HeaterVerified",
                  [](BoardPortDriver& d) { d.sendVerified(0x07, 2); },
                  {"heater on=0 verified"}},
        FrameCase{"Status", [](BoardPortDriver& d) { d.status(); }, {"status"}},
        FrameCase{"RainQueryThenStatus",
                  [](BoardPortDriver& d) {
                      // This is the word irrMove(1, 0) would send, an auxiliary move of zero
                      // steps. It is recorded as a rain query, and it needs no finishing clocks or
                      // enable pulse to stay free of violations.
                      d.sendCommand(0x31, 20);
                      d.delayMs(1);
                      d.status();
                  },
                  {"rain-query", "status"}},
        FrameCase{"ElevationRelativeCoarse",
                  [](BoardPortDriver& d) { d.elevationMove(1, 1, 150); },
                  {"elevation-move mode=1 direction=1 steps=150 coarse"}},
        FrameCase{"ElevationRelativeFine",
                  [](BoardPortDriver& d) { d.elevationMove(1, 0, 2047, true); },
                  {"elevation-move mode=1 direction=0 steps=2047 fine"}},
        FrameCase{"ElevationReferenceRun",
                  [](BoardPortDriver& d) { d.elevationMove(0, 0, 0); },
                  {"elevation-move mode=0 direction=0 steps=0 coarse"}},
        FrameCase{"IrrMove",
                  [](BoardPortDriver& d) { d.irrMove(1, 5); },
                  {"aux-move axis=irr direction=1 steps=5"}},
        FrameCase{"ExternalAxisMove",
                  [](BoardPortDriver& d) { d.extMove(0, 4000); },
                  {"aux-move axis=ext direction=0 steps=4000"}},
        FrameCase{
            "ElevationEncoder", [](BoardPortDriver& d) { d.encoder(0x26); }, {"elevation-encoder"}},
        FrameCase{"AuxEncoder", [](BoardPortDriver& d) { d.encoder(0x21); }, {"aux-encoder"}},
        FrameCase{"MixedSequence",
                  [](BoardPortDriver& d) {
                      // Frames of 6, 8, 7, 4 and 8 bits follow each other directly, so a bit left
                      // over from one frame would spoil the decoding of the next.
                      d.sendCommand(0x04, 6);
                      d.detector(0);
                      d.housekeeping(1);
                      d.status();
                      d.detector(13);
                  },
                  {"switches state=0", "detector address=0", "housekeeping input=1", "status",
                   "detector address=13"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the numeric fields behind the texts. The move word is 8 steps shifted by 10 plus 0x36,
// where 0x36 is (mode 1 + 2 * direction 1) * 16 + 6.
TEST(FrameDecodingDetail, MoveFieldsAndVerifyStylesAreRecorded) {
    BoardPortDriver d;
    d.elevationMove(1, 1, 8);
    d.detector(3, 1);
    d.detector(3, 2);
    const auto& c = d.board().commands();
    // The size must be asserted before the indexing below, because a missing command would
    // otherwise be read past the end of the vector.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].word, (8u << 10) | 0x36u);
    EXPECT_EQ(c[0].finishClocks, 10);
    EXPECT_EQ(c[0].mode, 1);
    EXPECT_EQ(c[0].direction, 1);
    EXPECT_EQ(c[0].steps, 8);
    EXPECT_EQ(c[1].verifyStyle, 1);
    // The driver repeats a verified frame until the word read back agrees, so 1 means that the
    // first attempt matched.
    EXPECT_EQ(c[1].readbacks, 1);
    EXPECT_EQ(c[2].verifyStyle, 2);
}

struct ViolationCase {
    const char* name;
    std::function<void(BoardPortDriver&)> send;
    const char* expectedText; // part of the violation's text
};

std::ostream& operator<<(std::ostream& os, const ViolationCase& c) {
    return os << c.name;
}

class Violations : public ::testing::TestWithParam<ViolationCase> {};

// One matching violation is enough, and further ones are tolerated, because a single mistake on
// the lines may lead to others. When nothing matches, the summary shows what was recorded instead.
TEST_P(Violations, AreRecorded) {
    BoardPortDriver d;
    GetParam().send(d);
    bool found = false;
    for (const sim::BoardViolation& v : d.board().violations())
        found = found || v.text.find(GetParam().expectedText) != std::string::npos;
    EXPECT_TRUE(found) << "violations:\n" << d.board().violationSummary();
}

// Frame length and function code are judged together: function 6 is valid in a 20-bit elevation
// move, yet 0x36 sent as 6 bits is rejected, and function 2 is valid plain with 7 bits but not
// with 8. The finishing clocks are checked too: the driver's own moves use 10 or 12, so 11 fits
// neither.
INSTANTIATE_TEST_SUITE_P(
    Protocol, Violations,
    ::testing::Values(
        ViolationCase{"SwitchFrameOfSevenBits", [](BoardPortDriver& d) { d.sendCommand(0x34, 7); },
                      "of 7 bits with function code 4 is not defined"},
        ViolationCase{"PlainHousekeepingOfEightBits",
                      [](BoardPortDriver& d) { d.sendCommand(0x12, 8); },
                      "of 8 bits with function code 2"},
        ViolationCase{"UnknownFunctionCode", [](BoardPortDriver& d) { d.sendCommand(0x03, 8); },
                      "function code 3 is not defined"},
        ViolationCase{"VerifiedStatusFrame", [](BoardPortDriver& d) { d.sendVerified(0x08, 1); },
                      "verified frame 0x8"},
        ViolationCase{"UnknownEncoderWord", [](BoardPortDriver& d) { d.sendCommand(0x36, 6); },
                      "function code 6 is not defined"},
        ViolationCase{"StrobeWithoutFrame", [](BoardPortDriver& d) { d.strobe(); },
                      "strobe without a frame"},
        ViolationCase{"ReadBeforeReady",
                      [](BoardPortDriver& d) {
                          // A detector frame for address 0, read at once instead of after waiting
                          // for READY as the driver's convert does.
                          d.sendCommand(0x00, 8);
                          d.readWord(16);
                      },
                      "a read without a request"},
        ViolationCase{"ClockWhileDisabled",
                      [](BoardPortDriver& d) {
                          d.set(sim::acq::EN, false);
                          d.clockPulse();
                      },
                      "clock while EN is low"},
        ViolationCase{"MoveFinishedAfterElevenClocks",
                      [](BoardPortDriver& d) { d.move((5u << 10) | 0x16u, 11); },
                      "finished after 11 clocks"},
        ViolationCase{"MoveNeverFinished",
                      [](BoardPortDriver& d) {
                          // A complete 20-bit move frame without its finishing clocks and enable
                          // pulse. The board can only notice this when the next command arrives,
                          // hence the switch frame after it.
                          d.sendCommand((5u << 10) | 0x16u, 20);
                          d.sendCommand(0x04, 6);
                      },
                      "not finished by an enable pulse"},
        ViolationCase{"EnablePulseForNothing", [](BoardPortDriver& d) { d.enablePulse(); },
                      "enable pulse with nothing"},
        ViolationCase{"StatusNotReadOut",
                      [](BoardPortDriver& d) {
                          // The strobe comes before any of the four status bits has been clocked
                          // out.
                          d.sendCommand(0x8, 4);
                          d.strobe();
                      },
                      "output was not read out"},
        ViolationCase{"EncoderReadCutShort",
                      [](BoardPortDriver& d) {
                          // An encoder answer has 12 bits, so the enable pulse after 11 ends the
                          // read one bit early.
                          d.sendCommand(0x26, 6);
                          d.readWord(11);
                          d.enablePulse();
                      },
                      "encoder read ended after 11 bits"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test, so it does not use the fixture of the same name; the table above runs under the
// prefix Protocol.
TEST(Violations, ABoardPortUsedWithoutSetUpDrivesNothing) {
    for (int pc = 0; pc <= 1; ++pc) {
        BoardPortDriver d("{}", pc, false);
        // Selects the register that port 0x23 then writes to, as the last step of the driver's
        // init does. The other set-up writes are left out, so the data reaches the right register
        // while the pins remain unconfigured.
        if (pc == 0) d.world().bus.out(0x22, 0xA9);
        d.set(sim::acq::EN, true);
        d.sendCommand(0x34, 6);
        EXPECT_TRUE(d.board().commands().empty()) << "PcVersion " << pc;
        EXPECT_EQ(d.board().switches(), 0);
        // The enable line, six bits and the strobe make 21 port writes, yet exactly one violation
        // may result: it is recorded once and not for each write.
        ASSERT_EQ(d.board().violations().size(), 1u) << d.board().violationSummary();
    }
}

} // namespace
