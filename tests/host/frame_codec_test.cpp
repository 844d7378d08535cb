// Frames, checksums and segmented messages.
#include "host/frame_codec.h"
#include "host/link_error.h"

#include <gtest/gtest.h>
#include <numeric>

namespace qrvhost {
namespace {

// The values wrap after 255, so byte 256 is 0 again.
Bytes Counting(size_t n) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), uint8_t(0));
    return b;
}

TEST(FrameCodec, BuildsTheFramesOfTheLinkExamples) {
    // The length 4 counts itself, the kind byte and two data bytes. S1 is 04 + 00 + 41 + 33 = 78,
    // and S2 adds up the running sums 04 + 04 + 45 + 78 = C5, all in hexadecimal.
    EXPECT_EQ(BuildFrame(Bytes{0x41, 0x33}), (Bytes{0x04, 0x00, 0x41, 0x33, 0x78, 0xC5}));
    EXPECT_EQ(BuildFrame(Bytes{}), (Bytes{0x02, 0x00, 0x02, 0x04}));
}

TEST(FrameCodec, ChecksumsWrapModulo256) {
    // The largest frame with the largest bytes makes both sums overflow many times: S1 is 253 +
    // 251 * 255 = 64258, which leaves 2 modulo 256. The loop covers the 253 bytes before the
    // checksums.
    const Bytes data(251, 0xFF);
    const Bytes frame = BuildFrame(data);
    ASSERT_EQ(frame.size(), 255u);
    EXPECT_EQ(frame[0], 253);
    unsigned s1 = 0, s2 = 0;
    for (size_t i = 0; i < 253; ++i) {
        s1 = (s1 + frame[i]) % 256;
        s2 = (s2 + s1) % 256;
    }
    EXPECT_EQ(frame[253], s1);
    EXPECT_EQ(frame[254], s2);
}

TEST(FrameCodec, AFrameCarriesAtMost251DataBytes) {
    EXPECT_NO_THROW(BuildFrame(Bytes(251)));
    EXPECT_THROW(BuildFrame(Bytes(252)), std::length_error);
}

TEST(FrameCodec, ParsesGoodFramesAndRejectsDamagedOnes) {
    const Bytes good = BuildFrame(Bytes{1, 2, 3});
    EXPECT_EQ(ParseFrame(good), (Bytes{1, 2, 3}));
    // The kind byte 7 is not judged but still counts in the sums: 2 + 7 = 9 and 2 + 9 = 11. A good
    // frame without data gives an empty value, which differs from the missing value of a damaged
    // frame.
    EXPECT_EQ(ParseFrame(Bytes{0x02, 0x07, 0x09, 0x0B}), Bytes{}) << "the kind byte is ignored";

    struct Case {
        const char* name;
        Bytes frame;
    };
    Bytes badS1 = good, badS2 = good, badData = good, longer = good;
    // The good frame has seven bytes: length, kind, three data bytes, then S1 at index 5 and S2 at
    // index 6. Each copy has one change only, so each check is tried alone.
    badS1[5] ^= 1;
    badS2[6] ^= 1;
    badData[3] ^= 0x80;
    longer.push_back(0);
    // In the case with the length below 2, the checksums fit its first two bytes, so they are not
    // what is wrong with it.
    const Case cases[] = {{"S1", badS1},
                          {"S2", badS2},
                          {"data", badData},
                          {"a byte too many", longer},
                          {"a byte too few", Bytes(good.begin(), good.end() - 1)},
                          {"length below 2", {0x01, 0x00, 0x01, 0x02}},
                          {"empty", {}}};
    for (const Case& c : cases)
        EXPECT_FALSE(ParseFrame(c.frame)) << c.name;
}

TEST(Segments, FourHundredFiftyBytesGoAs200_200_50WithContinuation1_1_0) {
    const Bytes message = Counting(450);
    const auto segments = SplitIntoSegments(message);
    ASSERT_EQ(segments.size(), 3u);
    const size_t counts[] = {200, 200, 50};
    const uint8_t continuation[] = {1, 1, 0};
    size_t offset = 0;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A segment is a count byte, the data and a continuation byte, hence two more than the
        // count.
        ASSERT_EQ(segments[i].size(), counts[i] + 2);
        EXPECT_EQ(segments[i][0], counts[i]);
        EXPECT_EQ(segments[i].back(), continuation[i]);
        EXPECT_TRUE(std::equal(segments[i].begin() + 1, segments[i].end() - 1,
                               message.begin() + long(offset)));
        offset += counts[i];
    }
}

// An exact multiple of 200 must not be followed by an empty segment: the full one already carries
// the 0 that ends the message.
TEST(Segments, TwoHundredBytesAreOneLastSegmentAndNothingIsNoSegment) {
    const auto one = SplitIntoSegments(Counting(200));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][0], 200);
    EXPECT_EQ(one[0].back(), 0);
    EXPECT_TRUE(SplitIntoSegments(Bytes{}).empty());
}

TEST(Segments, TheAssemblerRebuildsTheMessage) {
    // The sizes lie at, just below and just above the 200-byte limit, and 1000 ends on a full
    // fifth segment. add() must return true for the last segment and false for those before it.
    for (size_t n : {1u, 199u, 200u, 201u, 450u, 1000u}) {
        const Bytes message = Counting(n);
        SegmentAssembler assembler;
        const auto segments = SplitIntoSegments(message);
        for (size_t i = 0; i < segments.size(); ++i)
            EXPECT_EQ(assembler.add(segments[i]), i + 1 == segments.size()) << n;
        EXPECT_EQ(assembler.message(), message) << n;
    }
}

TEST(Segments, TheAssemblerRejectsMalformedSegments) {
    struct Case {
        const char* name;
        Bytes segment;
    };
    // In the case above 200, the 203 bytes agree with their count of 201 plus two, so only the
    // limit can reject them. The last two cases break the agreement in either direction.
    const Case cases[] = {{"empty", {}},
                          {"count 0", {0, 0}},
                          {"count above 200", Bytes(203, 201)},
                          {"count larger than the bytes", {5, 1, 2, 0}},
                          {"count smaller than the bytes", {1, 1, 2, 0}}};
    for (const Case& c : cases) {
        SegmentAssembler assembler;
        EXPECT_THROW(assembler.add(c.segment), DecodeError) << c.name;
    }
    // A finished assembler takes no further segment, so each message needs a new one.
    SegmentAssembler done;
    EXPECT_TRUE(done.add(Bytes{1, 9, 0}));
    EXPECT_THROW(done.add(Bytes{1, 9, 0}), DecodeError) << "a segment after the last";
}

} // namespace
} // namespace qrvhost
