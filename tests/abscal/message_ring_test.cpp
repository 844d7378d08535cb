// The operator's message ring as the host reads it: I8, I9, and the Continue and Cancel requests.
#include "calib/operator_dialogue.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using hostlink_test::Command;
using hostlink_test::LinkBench;
using hostlink_test::ReplyReader;
using test::Bytes;
using test::Cable;

class MessageRingTest : public ::testing::Test {
  protected:
    MessageRingTest() : bench(Cable::SixWire) {}
    Bytes Ask(char letter, char sub) {
        const size_t before = bench.peer.frames.size();
        bench.peer.sendData(Command(letter, sub));
        EXPECT_TRUE(bench.serve());
        EXPECT_EQ(bench.peer.frames.size(), before + 1);
        return bench.peer.frames.size() > before ? bench.peer.frames.back() : Bytes{};
    }
    int Waiting() {
        const Bytes b = Ask('I', '8');
        return b.size() == 4 ? hostlink_test::Int32At(b, 0) : -1;
    }
    LinkBench bench;
};

TEST_F(MessageRingTest, EachCodeCarriesItsOwnValue) {
    PostHostMessage(MSG_TEXT, 7, 1.5f, "Now integrating on cold target...");
    PostHostMessage(MSG_INTEGRATIONS, 7, 12.0f, "ignored");
    PostHostMessage(MSG_WAIT_FOR_OPERATOR, 1, 2.5f, nullptr);
    PostHostMessage(10, 33, 2.5f, nullptr); // keeps its int value but sends only the code
    PostHostMessage(100, 5, 2.5f, nullptr); // 100 is not a float code

    EXPECT_EQ(Waiting(), 1);
    Bytes b = Ask('I', '9');
    ReplyReader text{b};
    EXPECT_EQ(text.i16(), 1);
    EXPECT_EQ(std::string(b.begin() + 2, b.end()),
              std::string("Now integrating on cold target...") + '\0');

    b = Ask('I', '9');
    ReplyReader progress{b};
    EXPECT_EQ(progress.i16(), 105);
    EXPECT_EQ(progress.f32(), 12.0f);
    EXPECT_TRUE(progress.done());

    b = Ask('I', '9');
    ReplyReader wait{b};
    EXPECT_EQ(wait.i16(), 1002);
    EXPECT_EQ(wait.i32(), 1);
    EXPECT_TRUE(wait.done());

    EXPECT_EQ(Ask('I', '9'), (Bytes{10, 0}));
    EXPECT_EQ(Dialogue.Ring[3].IntValue, 33);
    EXPECT_EQ(Ask('I', '9'), (Bytes{100, 0}));
    EXPECT_EQ(Waiting(), 0);
}

TEST_F(MessageRingTest, LongTextIsCutTo99Characters) {
    PostHostText(std::string(150, 'x').c_str());
    const Bytes b = Ask('I', '9');
    ASSERT_EQ(b.size(), 2u + 99u + 1u);
    EXPECT_EQ(b.back(), 0);
    EXPECT_EQ(b[100], 'x');
}

TEST_F(MessageRingTest, ASlowHostLosesNothingOf99Messages) {
    PostHostMessage(MSG_INTEGRATIONS, 0, 0.0f, nullptr);
    Ask('I', '9');
    for (int k = 1; k <= 99; ++k)
        PostHostMessage(MSG_INTEGRATIONS, 0, float(k), nullptr); // wraps past the ring's end
    for (int k = 1; k <= 99; ++k) {
        ASSERT_EQ(Waiting(), 1) << k;
        const Bytes b = Ask('I', '9');
        ReplyReader r{b};
        EXPECT_EQ(r.i16(), 105);
        EXPECT_EQ(r.f32(), float(k));
    }
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(Dialogue.ReadIndex, 99 % HOST_MESSAGE_COUNT);
}

TEST(MessageRingIndexTest, ReadingAnEmptyRing) {
    ResetProgramState();
    // Before anything is posted an I9 moves the read index to 0 and I8 still reports nothing.
    EXPECT_EQ(TakeHostMessage().Code, 0);
    EXPECT_EQ(HostMessageWaiting(), 0);
    EXPECT_EQ(Dialogue.ReadIndex, 0);
    // The first post lands at 0, where the read index already stands: it is not reported.
    PostHostText("first");
    EXPECT_EQ(HostMessageWaiting(), 0);

    // Once messages exist, an I9 on the empty ring runs ahead of the write index, and I8 then
    // reports stale entries until the read index has gone round to the write index.
    PostHostText("second");
    EXPECT_EQ(std::string(TakeHostMessage().Text), "second");
    EXPECT_EQ(HostMessageWaiting(), 0);
    TakeHostMessage();
    EXPECT_EQ(Dialogue.ReadIndex, 2);
    int stale = 0;
    while (HostMessageWaiting()) {
        TakeHostMessage();
        ++stale;
    }
    EXPECT_EQ(stale, HOST_MESSAGE_COUNT - 1);
    EXPECT_EQ(Dialogue.ReadIndex, 1);
}

TEST_F(MessageRingTest, ContinueAndCancelOnlySetTheirRequests) {
    bench.peer.sendData(Command('I', 'A'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(Dialogue.ContinueRequest, 1);
    EXPECT_EQ(Dialogue.CancelRequest, 0);
    bench.peer.sendData(Command('L', '1'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(Dialogue.CancelRequest, 1);
    bench.settle();
    EXPECT_TRUE(bench.peer.frames.empty()) << "neither command replies";
}

} // namespace
