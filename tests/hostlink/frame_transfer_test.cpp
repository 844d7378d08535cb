// Frames and segmented messages between the instrument and a host, on both cables.
#include "hostlink/frame_format.h"
#include "hostlink/host_link.h"
#include "hostlink/link_waits.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>
#include <numeric>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

TEST(FrameFormat, FramesTheExamples) {
    uint8_t frame[8];
    const uint8_t data[] = {0x41, 0x33};
    ASSERT_EQ(BuildFrame(data, 2, frame), 6);
    // The length byte counts itself, the kind and the data, but not the checksums: 2 + 2 = 4. The
    // first checksum is the running sum 04+00+41+33 = 78; the second adds up its successive
    // values, 04+04+45+78 = C5.
    EXPECT_EQ(Bytes(frame, frame + 6), (Bytes{0x04, 0x00, 0x41, 0x33, 0x78, 0xC5}));
    ASSERT_EQ(BuildFrame(nullptr, 0, frame), 4);
    EXPECT_EQ(Bytes(frame, frame + 4), (Bytes{0x02, 0x00, 0x02, 0x04}));
}

class BothCables : public ::testing::TestWithParam<Cable> {};

TEST_P(BothCables, SendFramePutsTheExampleFramesOnTheLine) {
    LinkBench bench(GetParam());
    const uint8_t data[] = {0x41, 0x33};
    EXPECT_EQ(SendFrame(data, 2, 0), 1);
    EXPECT_EQ(SendFrame(nullptr, 0, 0), 1);
    ASSERT_EQ(bench.peer.rawFrames.size(), 2u);
    EXPECT_EQ(bench.peer.rawFrames[0], (Bytes{0x04, 0x00, 0x41, 0x33, 0x78, 0xC5}));
    EXPECT_EQ(bench.peer.rawFrames[1], (Bytes{0x02, 0x00, 0x02, 0x04}));
}

TEST_P(BothCables, AFrameTheHostRefusesIsSentAgainUntilAccepted) {
    LinkBench bench(GetParam());
    // Two refusals make three attempts; the peer keeps refused and accepted frames in separate
    // lists.
    bench.peer.refuseNextFrames = 2;
    Bytes data(40);
    std::iota(data.begin(), data.end(), 1);
    EXPECT_EQ(SendFrame(data.data(), int32_t(data.size()), 0), 1);
    EXPECT_EQ(bench.peer.refusedFrames.size(), 2u);
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], data);
}

// At 300 baud one attempt of a full frame takes longer than the link's time-out unit; the host
// still gets the frame after refusing it twice.
TEST(SixWireFrames, ALongFrameAtALowRateIsRepeatedUntilAccepted) {
    LinkBench bench(Cable::SixWire);
    // Replaces the bench's 115200 baud. The frame is 255 bytes, so at ten bits a byte one attempt
    // lasts 8.5 s against a unit of about 5 s.
    InitSerialPort(1, 300);
    bench.peer.refuseNextFrames = 2;
    Bytes data(251);
    std::iota(data.begin(), data.end(), 3);
    EXPECT_EQ(SendFrame(data.data(), int32_t(data.size()), 0), 1);
    EXPECT_EQ(bench.peer.refusedFrames.size(), 2u);
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], data);
}

TEST_P(BothCables, ReceiveFrameTakesTheLargestFrameAndRefusesABadOne) {
    LinkBench bench(GetParam());
    Bytes data(251);
    std::iota(data.begin(), data.end(), 7);
    Bytes bad = test::HostFrame(data);
    // Index 100 lies in the data, so the length stays right and only the checksums can give the
    // error away.
    bad[100] ^= 0x10;
    bench.peer.sendAttempts({bad, test::HostFrame(data)});
    uint8_t buffer[FRAME_BUFFER_SIZE];
    int32_t n = -1, kind = -1;
    ASSERT_EQ(ReceiveFrame(buffer, &n, &kind), 1);
    // ReceiveFrame returns once it has the frame; the host needs a little more time to take in the
    // last answer before its counters are read.
    bench.settle();
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(n, 251);
    EXPECT_EQ(Bytes(buffer, buffer + n), data);
    EXPECT_EQ(bench.peer.commandsRefused, 1);
    EXPECT_EQ(bench.peer.commandsAccepted, 1);
}

TEST_P(BothCables, SendFrameRefusesDataThatDoesNotFitAFrame) {
    LinkBench bench(GetParam());
    uint8_t data[300] = {};
    // 251 data bytes give the largest length byte, 253; one more is turned down before anything
    // reaches the UART.
    EXPECT_EQ(SendFrame(data, 252, 0), 0);
    EXPECT_EQ(SendFrame(data, 251, 1), 0); // kind 1 frames one byte more
    EXPECT_TRUE(bench.peer.rawFrames.empty());
    EXPECT_EQ(bench.uart().bytesSent(), 0u);
}

TEST_P(BothCables, WithoutAHostSendFrameGivesUpAfterOneUnit) {
    LinkBench bench(GetParam());
    bench.peer.answerReplies = false;
    const uint64_t start = bench.now();
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(SendFrame(data, 3, 0), 0);
    const uint64_t took = bench.now() - start;
    // One unit is 5,000,000 status polls at 1 us, about 5 s. The lower bound shows that the sender
    // really waited, the upper one that it did not start a second unit.
    EXPECT_GT(took, 2 * S);
    EXPECT_LT(took, 5200 * MS);
    // Both lines must be off again after giving up, or the host would still see a request.
    EXPECT_FALSE(bench.uart().rtsPin());
    EXPECT_FALSE(bench.uart().dtrPin());
}

TEST_P(BothCables, AHostThatRefusesEverythingCannotHoldTheSender) {
    LinkBench bench(GetParam());
    bench.peer.refuseNextFrames = 1000000;
    const uint64_t start = bench.now();
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(SendFrame(data, 3, 0), 0);
    // Each refusal comes quickly, so the end well inside one time-out unit shows that the repeat
    // count stopped the sender, not the clock.
    EXPECT_LT(bench.now() - start, 2 * S);
    EXPECT_EQ(bench.peer.refusedFrames.size(), size_t(MAX_FRAME_REPEATS + 1));
}

TEST_P(BothCables, SegmentedMessagesTravelInSegmentsOfAtMost200Bytes) {
    struct Case {
        int32_t length;
        std::vector<size_t> segments;
    };
    // 200 bytes fill one segment exactly and no empty one may follow; a message of length 0 sends
    // no frame at all.
    for (const Case& c : {Case{450, {200, 200, 50}}, Case{200, {200}}, Case{1, {1}}, Case{0, {}}}) {
        LinkBench bench(GetParam());
        for (int32_t i = 0; i < c.length; ++i)
            HostLink.LongBuffer[i] = uint8_t(i * 7 + 3);
        SendSegmented(c.length);
        ASSERT_EQ(bench.peer.frames.size(), c.segments.size()) << c.length;
        for (size_t s = 0; s < c.segments.size(); ++s) {
            const Bytes& f = bench.peer.frames[s];
            // A segment's frame data is a count byte, the bytes themselves and a continuation
            // byte, which is 1 while more segments follow: 1, 1, 0 for the 450 bytes.
            ASSERT_EQ(f.size(), c.segments[s] + 2);
            EXPECT_EQ(f[0], c.segments[s]);
            EXPECT_EQ(f.back(), s + 1 < c.segments.size() ? 1 : 0);
        }
        if (c.length > 0) {
            ASSERT_EQ(bench.peer.segmentedMessages().size(), 1u);
            EXPECT_EQ(bench.peer.segmentedMessages()[0],
                      Bytes(HostLink.LongBuffer, HostLink.LongBuffer + c.length));
        }
    }
}

// Builds a segment by hand, independently of SendSegmented. The whole segment must fit the 251
// data bytes of a frame, which leaves at most 249 for the message.
Bytes Segment(const Bytes& bytes, uint8_t continuation) {
    Bytes data;
    data.reserve(bytes.size() + 2);
    data.push_back(uint8_t(bytes.size()));
    for (uint8_t b : bytes)
        data.push_back(b);
    data.push_back(continuation);
    return data;
}

TEST_P(BothCables, ReceiveSegmentedCollectsTheSegmentsIntoTheLongBuffer) {
    LinkBench bench(GetParam());
    Bytes message(450);
    // The values wrap at 256, not at 200, so segments stored in the wrong order or place would not
    // match.
    std::iota(message.begin(), message.end(), 0);
    bench.peer.sendData(Segment(Bytes(message.begin(), message.begin() + 200), 1));
    bench.peer.sendData(Segment(Bytes(message.begin() + 200, message.begin() + 400), 1));
    bench.peer.sendData(Segment(Bytes(message.begin() + 400, message.end()), 0));
    ReceiveSegmented();
    ASSERT_EQ(HostLink.LongLength, 450);
    EXPECT_EQ(Bytes(HostLink.LongBuffer, HostLink.LongBuffer + 450), message);
}

TEST_P(BothCables, ASegmentWhoseCountExceedsItsFrameEndsTheTransfer) {
    LinkBench bench(GetParam());
    bench.peer.sendData(Segment(Bytes(10, 0xAA), 1));
    bench.peer.sendData(Bytes{200, 1, 2, 3, 1}); // claims 200 bytes, carries 3
    bench.peer.sendData(Segment(Bytes(10, 0xBB), 0));
    ReceiveSegmented();
    // The first segment is kept, the false one adds nothing, and the third is not appended, which
    // would have made 20.
    EXPECT_EQ(HostLink.LongLength, 10);
}

TEST_P(BothCables, AMessageLongerThanTheLongBufferIsCutAtTheBuffer) {
    LinkBench bench(GetParam());
    // Rounding down and adding 3 gives more than 400 bytes beyond the buffer, so whole segments
    // still arrive when it is already full.
    const int segments = LONG_BUFFER_SIZE / 200 + 3;
    for (int s = 0; s < segments; ++s)
        bench.peer.sendData(Segment(Bytes(200, uint8_t(s)), s + 1 < segments ? 1 : 0));
    ReceiveSegmented();
    EXPECT_EQ(HostLink.LongLength, LONG_BUFFER_SIZE);
    // Each segment is filled with its own number, so the last byte tells which one ended the
    // buffer. This expects a size that is a multiple of 200: with 1000 bytes it would be segment
    // 4.
    EXPECT_EQ(HostLink.LongBuffer[LONG_BUFFER_SIZE - 1], uint8_t(LONG_BUFFER_SIZE / 200 - 1));
}

INSTANTIATE_TEST_SUITE_P(Cables, BothCables, ::testing::Values(Cable::SixWire, Cable::TwoWire),
                         [](const auto& info) {
                             // Names the runs after their cable; gtest would otherwise number
                             // them.
                             return info.param == Cable::SixWire ? "SixWire" : "TwoWire";
                         });

TEST(TwoWireFrames, ThirtyDataBytesGoAsChunksOf14And14And6) {
    LinkBench bench(Cable::TwoWire);
    Bytes data(30, 0x5A);
    EXPECT_EQ(SendFrame(data.data(), 30, 0), 1);
    EXPECT_EQ(bench.peer.chunkSizes, (std::vector<size_t>{14, 14, 6}));
    // 100 acknowledges a chunk, 150 accepts the complete frame.
    EXPECT_EQ(bench.peer.repliesSent, (std::vector<uint8_t>{100, 100, 150}));
}

TEST(TwoWireFrames, TheReceiverAnswersEachChunkAndTheCompleteFrame) {
    LinkBench bench(Cable::TwoWire);
    Bytes data(30, 0x11);
    Bytes bad = test::HostFrame(data);
    // Damages the last checksum byte, so every chunk arrives in full and only the finished frame
    // can be refused, with 130.
    bad.back() ^= 1;
    bench.peer.sendAttempts({bad, test::HostFrame(data)});
    uint8_t buffer[FRAME_BUFFER_SIZE];
    int32_t n = 0, kind = 0;
    ASSERT_EQ(ReceiveFrame(buffer, &n, &kind), 1);
    bench.settle();
    EXPECT_EQ(n, 30);
    // 34 frame bytes: the length byte and 13, then 14, then 6; twice.
    EXPECT_EQ(bench.peer.chunkReplies, (std::vector<uint8_t>{100, 100, 130, 100, 100, 150}));
}

TEST(TwoWireFrames, AnUnexpectedReplyRepeatsTheChunk) {
    LinkBench bench(Cable::TwoWire);
    bench.peer.scriptedChunkReplies = {100, 7}; // the second chunk's answer is garbled
    Bytes data(30, 0x22);
    EXPECT_EQ(SendFrame(data.data(), 30, 0), 1);
    // Only the second chunk goes out twice, not the whole frame, and the host must still end up
    // with its bytes once.
    EXPECT_EQ(bench.peer.chunkSizes, (std::vector<size_t>{14, 14, 14, 6}));
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], data);
}

TEST(TwoWireFrames, ARefusalOfTheCompleteFrameSendsTheWholeFrameAgain) {
    // After the last chunk even 100, the usual chunk acknowledgement, counts as a refusal; 130
    // does the same.
    for (uint8_t refusal : {uint8_t(100), uint8_t(130)}) {
        LinkBench bench(Cable::TwoWire);
        bench.peer.scriptedChunkReplies = {100, 100, refusal};
        Bytes data(30, 0x33);
        EXPECT_EQ(SendFrame(data.data(), 30, 0), 1);
        EXPECT_EQ(bench.peer.chunkSizes, (std::vector<size_t>{14, 14, 6, 14, 14, 6}));
        ASSERT_EQ(bench.peer.frames.size(), 1u);
        EXPECT_EQ(bench.peer.frames[0], data);
    }
}

TEST(TwoWireFrames, ASendTimeOutShowsSend1AndAReceiveTimeOutRead2) {
    LinkBench bench(Cable::TwoWire);
    bench.peer.answerReplies = false;
    const uint8_t data[] = {1};
    EXPECT_EQ(SendFrame(data, 1, 0), 0);
    // Row 18 shows the send marker from column 0 and the receive marker from column 39, which must
    // stay blank until a receive fails.
    EXPECT_EQ(bench.qrv.row(18).substr(0, 5), "Send1");
    EXPECT_EQ(bench.qrv.row(18).substr(39, 5), "     ");
    // The host stops after 5 of the frame's 24 bytes, so the receive has begun and times out
    // inside the frame.
    bench.peer.vanishAfterBytes = 5;
    bench.peer.sendData(Bytes(20, 1));
    uint8_t buffer[FRAME_BUFFER_SIZE];
    int32_t n = 0, kind = 0;
    EXPECT_EQ(ReceiveFrame(buffer, &n, &kind), 0);
    EXPECT_EQ(bench.qrv.row(18).substr(39, 5), "Read2");
}

} // namespace
