// HostPoll: taking command frames on both cables, what it costs without a host, what it refuses,
// and how it recovers from a host that stops in the middle of a frame.
#include "devices/watchdog.h"
#include "hostlink/command_dispatch.h"
#include "hostlink/host_link.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

class HostPollOnBothCables : public ::testing::TestWithParam<Cable> {};

TEST_P(HostPollOnBothCables, ACommandIsTakenAndAnswered) {
    LinkBench bench(GetParam());
    State.CurrentTime = 819267200;
    bench.peer.sendData(Command('A', '3'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(Int32At(bench.peer.frames[0], 0), 819267200);
    EXPECT_EQ(bench.peer.frames[0].size(), 4u);
    EXPECT_EQ(HostLink.CommandLength, 2);
}

TEST_P(HostPollOnBothCables, ACommandWithAWrongChecksumIsRefusedAndItsRepetitionRunsOnce) {
    LinkBench bench(GetParam());
    State.RecoveryActive = 1;
    for (int corrupt : {2, 4}) { // a data byte, then the second checksum byte
        bench.peer.frames.clear();
        Bytes bad = test::HostFrame(Command('E', '8'));
        bad[size_t(corrupt == 2 ? 3 : 5)] ^= 0x01;
        bench.peer.sendAttempts({bad, test::HostFrame(Command('E', '8'))});
        ASSERT_TRUE(bench.serve());
        bench.pollFor(500 * MS);
        EXPECT_EQ(bench.peer.frames.size(), 1u);
    }
    EXPECT_EQ(bench.peer.commandsRefused, 2);
    EXPECT_EQ(bench.peer.commandsAccepted, 2);
}

TEST_P(HostPollOnBothCables, CommandsOutsideTheTableGetNoReply) {
    LinkBench bench(GetParam());
    for (const Bytes& command : {Command('P', '1'), Command('Q', '1'), Command('S', '9'),
                                 Command('A', '1'), Command('E', '2'), Command('V', '2'),
                                 Command('W', '1'), Command('a', '3'), Bytes{'A'}, Bytes{}}) {
        bench.peer.sendData(command);
        ASSERT_TRUE(bench.serve());
    }
    bench.pollFor(500 * MS);
    EXPECT_EQ(bench.peer.commandsAccepted, 10);
    EXPECT_TRUE(bench.peer.frames.empty());
    EXPECT_TRUE(bench.peer.refusedFrames.empty());
    EXPECT_EQ(Dispatch.UnknownCommands, 8); // the two frames without a sub-command are no command
}

TEST_P(HostPollOnBothCables, AHostThatVanishesInAFrameHoldsThePollForAtMostOneUnit) {
    for (bool dropLines : {false, true}) {
        LinkBench bench(GetParam());
        bench.peer.vanishAfterBytes = 9;
        bench.peer.dropLinesOnVanish = dropLines;
        bench.peer.comeBackAfterNs = 6 * S;
        bench.peer.sendData(Command('A', '3', Bytes(20, 0x41)));
        bench.peer.sendData(Command('E', '8'));
        uint64_t longest = 0;
        const uint64_t deadline = bench.now() + 30 * S;
        while (!bench.peer.idle() && bench.now() < deadline) {
            const uint64_t start = bench.now();
            HostPoll();
            longest = std::max(longest, bench.now() - start);
        }
        EXPECT_TRUE(bench.peer.vanished);
        EXPECT_LE(longest, 5050 * MS) << dropLines;
        ASSERT_EQ(bench.peer.frames.size(), 1u) << dropLines; // only E8 was answered
        EXPECT_EQ(bench.peer.frames[0].size(), 4u);
    }
}

// I1 runs the live display inside its handler until I2; the commands in between are served by
// the polls nested inside it, all within the one outer poll that took I1.
TEST_P(HostPollOnBothCables, CommandsAreServedByPollsNestedInsideAHandler) {
    LinkBench bench(GetParam());
    State.CurrentTime = 4242;
    State.RecoveryActive = 1;
    bench.peer.sendData(Command('I', '1'));
    bench.peer.sendCommand(Command('A', '3'), 1);
    bench.peer.sendCommand(Command('E', '8'), 1);
    bench.peer.sendData(Command('I', '2'));
    // The two-wire poll looks once: poll until the first byte is there.
    int callsThatTookCommands = 0;
    const uint64_t deadline = bench.now() + 10 * S;
    while (!bench.peer.idle() && bench.now() < deadline) {
        const int before = bench.peer.commandsAccepted;
        HostPoll();
        bench.settle();
        if (bench.peer.commandsAccepted != before) {
            ++callsThatTookCommands;
            EXPECT_EQ(bench.peer.commandsAccepted, 4);
        }
    }
    EXPECT_EQ(callsThatTookCommands, 1);
    ASSERT_EQ(bench.peer.frames.size(), 2u);
    EXPECT_EQ(Int32At(bench.peer.frames[0], 0), 4242);
    EXPECT_EQ(Int32At(bench.peer.frames[1], 0), 1);
    EXPECT_EQ(bench.peer.commandsAccepted, 4);
}

// A frame that announces a length a receiver cannot check: the length byte, kind, "E8", filler
// up to byte L-1 and the checksums over bytes 0..L-1 (none for L below 2).
Bytes ClaimedFrame(uint8_t length) {
    Bytes frame{length, 0, 'E', '8'};
    if (length < 2) return frame;
    frame.resize(length, 0x45);
    uint8_t s1 = 0, s2 = 0;
    for (uint8_t b : frame) {
        s1 = uint8_t(s1 + b);
        s2 = uint8_t(s2 + s1);
    }
    frame.push_back(s1);
    frame.push_back(s2);
    return frame;
}

// The host keeps repeating such a frame; it is refused every time and never runs.
TEST_P(HostPollOnBothCables, ImpossibleLengthsAreRefusedAndNeverRun) {
    for (uint8_t length : {uint8_t(0), uint8_t(1), uint8_t(254), uint8_t(255)}) {
        LinkBench bench(GetParam());
        State.RecoveryActive = 1;
        const Bytes frame = ClaimedFrame(length);
        bench.peer.sendAttempts({frame});
        const uint64_t start = bench.now();
        HostPoll();
        EXPECT_LT(bench.now() - start, 20 * S) << int(length);
        bench.pollFor(2 * S);
        EXPECT_TRUE(bench.peer.frames.empty()) << int(length);
        EXPECT_EQ(bench.peer.commandsAccepted, 0) << int(length);
    }
}

INSTANTIATE_TEST_SUITE_P(Cables, HostPollOnBothCables,
                         ::testing::Values(Cable::SixWire, Cable::TwoWire), [](const auto& info) {
                             return info.param == Cable::SixWire ? "SixWire" : "TwoWire";
                         });

uint64_t AccessesOfOnePoll(LinkBench& bench) {
    const uint64_t before = bench.qrv.world().bus.accessCount();
    HostPoll();
    return bench.qrv.world().bus.accessCount() - before;
}

TEST(HostPollCost, WithoutAHostSixWireReadsTheModemStatusTwiceAndTwoWireThePortOnce) {
    LinkBench six(Cable::SixWire);
    EXPECT_EQ(AccessesOfOnePoll(six), 2u);
    EXPECT_EQ(AccessesOfOnePoll(six), 2u);
}

TEST(HostPollCost, TwoWireLooksOnceForAWaitingByte) {
    LinkBench two(Cable::TwoWire);
    EXPECT_EQ(AccessesOfOnePoll(two), 1u);
    EXPECT_EQ(HostLink.PollOnce, 0); // the receive that looked cleared it
    EXPECT_EQ(AccessesOfOnePoll(two), 1u);
}

TEST(HostPollCost, OnlyTheHostsRiLineAloneIsNoRequest) {
    LinkBench six(Cable::SixWire);
    six.uart().setRi(true);
    EXPECT_EQ(AccessesOfOnePoll(six), 2u);
}

TEST(HostPollWatchdog, ThePollServicesTheWatchdogWhileRecoveryIsActive) {
    LinkBench bench(Cable::SixWire);
    for (int i = 0; i < 10; ++i)
        HostPoll();
    EXPECT_EQ(Watchdog.WatchdogCount, 0);
    State.RecoveryActive = 1;
    for (int i = 0; i < 10; ++i)
        HostPoll();
    EXPECT_EQ(Watchdog.WatchdogCount, 10);
}

} // namespace
