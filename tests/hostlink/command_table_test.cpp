// The command table against the host library's catalogue, and what the dispatcher does with
// commands outside the table or not built yet.
#include "core/state.h"
#include "host/command_catalog.h"
#include "hostlink/command_dispatch.h"
#include "hostlink/command_table.h"
#include "hostlink/host_link.h"
#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace {

// The instrument and the host library each have their own enums; these overloads turn both into
// plain numbers, so that EXPECT_EQ can set them side by side.
int Reply(CommandReply r) {
    return static_cast<int>(r);
}
int Reply(qrvhost::ReplyKind r) {
    return static_cast<int>(r);
}
int FollowUp(HostFollowUp f) {
    return static_cast<int>(f);
}
int FollowUp(qrvhost::FollowUp f) {
    return static_cast<int>(f);
}

TEST(CommandTable, HoldsTheSameCommandsAndShapesAsTheHostCatalogue) {
    // Comparing by number needs both enums to count alike; a value inserted before Segmented on
    // one side only stops the build here.
    static_assert(int(CommandReply::Segmented) == int(qrvhost::ReplyKind::Segmented));
    static_assert(int(HostFollowUp::Segmented) == int(qrvhost::FollowUp::Segmented));
    std::set<std::pair<char, char>> instrument, host;
    for (int32_t i = 0; i < COMMAND_TABLE_SIZE; i++) {
        const CommandEntry& e = COMMAND_TABLE[i];
        const std::string code{char(e.Letter), char(e.Sub)};
        EXPECT_TRUE(instrument.insert({char(e.Letter), char(e.Sub)}).second) << code << " twice";
        // Compared by address: the lookup must return this very entry, not an equal one.
        EXPECT_EQ(FindCommand(e.Letter, e.Sub), &e) << code;
        ASSERT_NE(e.Handler, nullptr) << code;
        const qrvhost::CommandShape shape = qrvhost::ShapeOfCommand(char(e.Letter), char(e.Sub));
        EXPECT_EQ(Reply(e.Reply), Reply(shape.reply)) << code;
        EXPECT_EQ(FollowUp(e.FollowUp), FollowUp(shape.followUp)) << code;
    }
    for (const qrvhost::CatalogEntry& e : qrvhost::CommandCatalog())
        EXPECT_TRUE(host.insert({e.letter, e.sub}).second) << e.letter << e.sub << " twice";
    // The first loop walks only the instrument's table, so a command known to the host alone shows
    // up here.
    EXPECT_EQ(instrument, host);
}

TEST(CommandTable, LooksUpOnlyWhatItHolds) {
    EXPECT_EQ(FindCommand('A', '3')->Handler, COMMAND_TABLE[1].Handler);
    // Near misses in either character, then the two ends of the byte range. The casts below turn
    // '\xff' into 255 whether char is signed or not.
    for (auto [letter, sub] :
         {std::pair{'P', '1'}, {'A', '1'}, {'V', '4'}, {'a', '3'}, {'\0', '\0'}, {'\xff', '\xff'}})
        EXPECT_EQ(FindCommand(uint8_t(letter), uint8_t(sub)), nullptr) << letter << sub;
}

TEST(CommandDispatch, CountsAndLogsUnknownAndUnbuiltCommands) {
    ResetProgramState();
    State.CurrentTime = 1000;
    DispatchCommand('P', '1');
    DispatchCommand('E', '2');
    EXPECT_EQ(Dispatch.UnknownCommands, 2);
    EXPECT_EQ(Dispatch.UnbuiltCommands, 0);
    ASSERT_EQ(Dispatch.Logged, 2);
    EXPECT_EQ(Dispatch.Log[1].Letter, 'E');
    EXPECT_EQ(Dispatch.Log[1].Sub, '2');
    EXPECT_EQ(Dispatch.Log[1].Time, 1000);

    // The table may hold no unbuilt command; the block below is then skipped and the log is
    // expected to stay at two entries.
    const CommandEntry* unbuilt = nullptr;
    for (int32_t i = 0; i < COMMAND_TABLE_SIZE && !unbuilt; i++)
        if (!COMMAND_TABLE[i].Built) unbuilt = &COMMAND_TABLE[i];
    if (unbuilt) {
        DispatchCommand(unbuilt->Letter, unbuilt->Sub);
        EXPECT_EQ(Dispatch.UnbuiltCommands, 1);
        EXPECT_EQ(Dispatch.Log[2].Letter, unbuilt->Letter);
    }
    // The parameter follows the letter and sub-command, so it sits at index 2 and the length is 3.
    HostLink.CommandBuffer[2] = 1;
    HostLink.CommandLength = 3;
    DispatchCommand('A', '9'); // built: runs, neither counted nor logged
    EXPECT_EQ(State.StandbySwitching, 1);
    EXPECT_EQ(Dispatch.UnknownCommands, 2);
    EXPECT_EQ(Dispatch.Logged, unbuilt ? 3 : 2);

    for (int i = 0; i < 3 * IGNORED_COMMAND_LOG_SIZE; i++)
        DispatchCommand('Q', uint8_t('0' + i % 10));
    // The log is a ring: Logged goes on counting past its size, and the remainder gives the slot
    // written last.
    const int32_t newest = (Dispatch.Logged - 1) % IGNORED_COMMAND_LOG_SIZE;
    EXPECT_EQ(Dispatch.Log[newest].Sub, '0' + (3 * IGNORED_COMMAND_LOG_SIZE - 1) % 10);
}

} // namespace
