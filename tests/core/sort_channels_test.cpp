#include "core/main_loop.h"
#include "core/state.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

struct SortCase {
    const char* name;
    std::vector<float> frequencies;
    std::vector<float> sorted;
    std::vector<int> index;
};

class SortChannelsTest : public testing::TestWithParam<SortCase> {};

TEST_P(SortChannelsTest, SortsAscendingAndKeepsTheFirstOfNearDuplicates) {
    State = InstrumentState{};
    const SortCase& c = GetParam();
    State.DistinctChannelCount = int(c.frequencies.size());
    for (size_t i = 0; i < c.frequencies.size(); ++i)
        State.SortedFrequencies[i] = c.frequencies[i];
    SortChannels();
    ASSERT_EQ(State.DistinctChannelCount, int(c.sorted.size()));
    for (size_t i = 0; i < c.sorted.size(); ++i) {
        EXPECT_FLOAT_EQ(State.SortedFrequencies[i], c.sorted[i]) << i;
        EXPECT_EQ(State.SortedChannelIndex[i], c.index[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , SortChannelsTest,
    testing::Values(
        SortCase{"AlreadySorted", {22.24f, 23.04f, 31.4f}, {22.24f, 23.04f, 31.4f}, {0, 1, 2}},
        SortCase{"Reversed", {58.0f, 51.26f, 22.24f}, {22.24f, 51.26f, 58.0f}, {2, 1, 0}},
        // Both receivers on one frequency: the receiver-1 channel (sorted first) remains.
        SortCase{
            "SharedFrequency", {23.84f, 31.4f, 90.0f, 23.84f}, {23.84f, 31.4f, 90.0f}, {0, 1, 2}},
        // 150.0 and 150.0005 are not exchanged (their difference is below 0.001), so after 90.0
        // moved to the front the one that stands first is 150.0005 and 150.0 is dropped.
        SortCase{"CloserThanOneMegahertz", {150.0f, 150.0005f, 90.0f}, {90.0f, 150.0005f}, {2, 1}},
        SortCase{"ApartByMoreThanOneMegahertz",
                 {149.9f, 150.1f, 90.0f},
                 {90.0f, 149.9f, 150.1f},
                 {2, 0, 1}},
        SortCase{"Empty", {}, {}, {}}),
    [](const auto& info) { return info.param.name; });

} // namespace
