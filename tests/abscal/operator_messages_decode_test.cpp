// The host's reading of I9 replies.
#include "host/lib/operator_messages.h"
#include "host/link_error.h"
#include <gtest/gtest.h>

namespace {

using qrvhost::Bytes;
using qrvhost::DecodeOperatorMessage;

TEST(OperatorMessageDecodeTest, EachCodeWithItsValue) {
    const auto text = DecodeOperatorMessage(Bytes{1, 0, 'O', 'K', 0});
    EXPECT_EQ(text.text, "OK");
    // Low byte first, the last four bytes form 0x41400000, which is 12.0 as a float.
    const auto progress = DecodeOperatorMessage(Bytes{105, 0, 0, 0, 0x40, 0x41}); // 12.0f
    EXPECT_EQ(progress.code, 105);
    EXPECT_EQ(progress.value, 12.0f);
    EXPECT_EQ(DescribeOperatorMessage(progress), "105 integrations 12");
    // 0xEA, 0x03 reads as 0x03EA, or 1002, and the next four bytes as the int32 1.
    const auto wait = DecodeOperatorMessage(Bytes{0xEA, 0x03, 1, 0, 0, 0});
    EXPECT_EQ(wait.code, 1002);
    EXPECT_EQ(wait.count, 1);
    EXPECT_EQ(DecodeOperatorMessage(Bytes{10, 0}).code, 10);
}

TEST(OperatorMessageDecodeTest, MalformedRepliesAreRefused) {
    // In order: text without its terminating zero, a float cut to two bytes, a byte too many after
    // a code without value, and half a code.
    for (const Bytes& bad : {Bytes{1, 0, 'O', 'K'}, Bytes{105, 0, 0, 0}, Bytes{10, 0, 1}, Bytes{1}})
        EXPECT_THROW(DecodeOperatorMessage(bad), qrvhost::DecodeError);
}

} // namespace
