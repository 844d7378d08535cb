// The reply kinds and follow-ups of the command table, as raw and the typed helpers use them.
#include "host/command_catalog.h"

#include <gtest/gtest.h>

namespace qrvhost {
namespace {

TEST(CommandCatalog, KnowsTheReplyOfEveryKindOfCommand) {
    struct Case {
        char letter, sub;
        ReplyKind reply;
        FollowUp followUp;
    };
    const Case cases[] = {
        {'A', '2', ReplyKind::Segmented, FollowUp::None}, // first of its list
        {'O', '4', ReplyKind::Segmented, FollowUp::None}, // last of its list
        {'B', '2', ReplyKind::Segmented, FollowUp::None},
        {'A', '3', ReplyKind::Frame, FollowUp::None},
        {'V', '3', ReplyKind::Frame, FollowUp::None},
        {'T', '7', ReplyKind::Frame, FollowUp::Segmented},
        {'B', '1', ReplyKind::None, FollowUp::Frame},
        {'M', '5', ReplyKind::None, FollowUp::Frame},
        {'F', '7', ReplyKind::None, FollowUp::Segmented},
        {'J', '7', ReplyKind::None, FollowUp::Frames},
        {'C', '6', ReplyKind::None, FollowUp::None},
        {'P', '1', ReplyKind::None, FollowUp::None}, // not a command of the instrument
        {'4', ' ', ReplyKind::None, FollowUp::None}, // the space between two codes
        {'3', ' ', ReplyKind::None, FollowUp::None},
    };
    for (const Case& c : cases) {
        const CommandShape shape = ShapeOfCommand(c.letter, c.sub);
        EXPECT_EQ(shape.reply, c.reply) << c.letter << c.sub;
        EXPECT_EQ(shape.followUp, c.followUp) << c.letter << c.sub;
    }
}

} // namespace
} // namespace qrvhost
