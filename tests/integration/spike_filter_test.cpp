// The spike filter and the removal of its extremes from a phase's sums.
#include "acq/phase_sampling.h"
#include "acq/spike_filter.h"
#include "core/config/hardware_config.h"
#include "core/state.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

class SpikeFilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        State.ChannelCountRx1 = 7;
        State.ChannelCountRx2 = 7;
        ResetSpikeFilter();
    }
    // Conversions of receiver 2 channel 3 as a sweep would add them.
    void Add(std::initializer_list<int32_t> counts) {
        for (int32_t c : counts) {
            sums.Sum[1][3] += c;
            sums.Count[1][3] += 1;
            InsertSpikeFilter(c, 2, 3);
        }
    }
    ChannelSums sums;
};

TEST_F(SpikeFilterTest, DepthTwoLeavesTheMiddleOfFiveSamples) {
    HwConfig.FilterDepth = 2;
    Add({13, 10, 14, 12, 11});
    RemoveSpikes(&sums, nullptr, 1, 1);
    EXPECT_EQ(sums.Sum[1][3], 12);
    EXPECT_EQ(sums.Count[1][3], 1);
}

TEST_F(SpikeFilterTest, FourSamplesAtDepthTwoStayUnfiltered) {
    HwConfig.FilterDepth = 2;
    Add({10, 11, 12, 13});
    RemoveSpikes(&sums, nullptr, 1, 1);
    EXPECT_EQ(sums.Sum[1][3], 46);
    EXPECT_EQ(sums.Count[1][3], 4);
}

TEST_F(SpikeFilterTest, EqualCountsDoNotDisplaceAnEntry) {
    HwConfig.FilterDepth = 1;
    Add({20, 30, 40});
    InsertSpikeFilter(20, 2, 3); // equal to the minimum
    InsertSpikeFilter(40, 2, 3); // equal to the maximum
    EXPECT_EQ(SpikeFilter.Column[1][3].FilterMin[0], 20);
    EXPECT_EQ(SpikeFilter.Column[1][3].FilterMax[0], 40);

    // Deeper, an equal count goes in behind the entry it equals; the last level falls off.
    HwConfig.FilterDepth = 3;
    ResetSpikeFilter();
    Add({20, 30, 40});
    InsertSpikeFilter(20, 2, 3);
    const SpikeFilterColumn& f = SpikeFilter.Column[1][3];
    EXPECT_EQ((std::vector<int32_t>(f.FilterMin, f.FilterMin + 3)),
              (std::vector<int32_t>{20, 20, 30}));
    EXPECT_EQ((std::vector<int32_t>(f.FilterMax, f.FilterMax + 3)),
              (std::vector<int32_t>{40, 30, 20}));
}

TEST_F(SpikeFilterTest, ARunThatDidNotFillTheFilterTakesNothingOffTheTotal) {
    // Accumulated over blocks: the total has many samples, the last block only two.
    HwConfig.FilterDepth = 2;
    ChannelSums run;
    sums.Sum[1][3] = 100 * 1000;
    sums.Count[1][3] = 100;
    for (int32_t c : {1000, 1001}) {
        run.Sum[1][3] += c;
        run.Count[1][3] += 1;
        InsertSpikeFilter(c, 2, 3);
    }
    RemoveSpikes(&sums, &run, 1, 1);
    EXPECT_EQ(sums.Sum[1][3], 100 * 1000);
    EXPECT_EQ(sums.Count[1][3], 100);
}

TEST_F(SpikeFilterTest, VoltageOfCountsAndTheStatusThreshold) {
    EXPECT_FLOAT_EQ(CountsToVolts(13107 * 4 + 4, 4), float(float(13107 * 4 + 4) / 13107.2 / 4.0f));
    EXPECT_EQ(CountsToVolts(1000, 0), 0.0f);
    State.StatusWord = 0;
    SetChannelStatusBit(2, 6, 0.2f);
    EXPECT_EQ(State.StatusWord, 0u);
    SetChannelStatusBit(2, 6, 0.2001f);
    EXPECT_EQ(State.StatusWord, 1u << 14);
}

} // namespace
