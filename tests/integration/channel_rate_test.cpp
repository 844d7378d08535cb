// MeasureChannelRate: receivers that answer, the sweeps that fit into one cycle period, the
// console line.
#include "tests/integration/integration_test_support.h"

namespace {

using integrationtest::IntegrationTest;
using Kind = sim::BoardCommand::Kind;

class ChannelRateTest : public IntegrationTest {
  protected:
    explicit ChannelRateTest(const std::string& scenario = integrationtest::QuietScene())
        : IntegrationTest(scenario) {}

    // Detector conversions the board made during MeasureChannelRate.
    size_t Conversions() {
        size_t n = 0;
        for (const auto& c : board().commands())
            if (c.kind == Kind::Detector) ++n;
        return n;
    }
};

TEST_F(ChannelRateTest, FillsOnePeriodAfterTheOverheadShare) {
    Start(3);
    // Two probes, then every conversion of one period counts; 14 channels at 30 % overhead
    // take 20 conversions per sweep.
    const size_t counted = Conversions() - 2;
    EXPECT_EQ(Integration.ChannelRate, int32_t(counted / 20)) << counted << " conversions";
    EXPECT_EQ(sim.row(6).substr(39, 17), "Rec1: 7  Rec2: 7,");
    EXPECT_EQ(sim.row(6).substr(57, 16), "Chan. Int./Sec: ");
}

class SlowBoardTest : public ChannelRateTest {
  protected:
    // A conversion time that leaves 980..999 conversions in one period.
    SlowBoardTest() : ChannelRateTest(R"({"board": {"conversion_us": 27.5}})") {}
};

TEST_F(SlowBoardTest, FortyNineSweepsShowAs490) {
    Start(3);
    const size_t counted = Conversions() - 2;
    ASSERT_GE(counted, 980u);
    ASSERT_LT(counted, 1000u);
    EXPECT_EQ(Integration.ChannelRate, 49);
    EXPECT_EQ(sim.row(6).substr(73, 4), "490 ");
}

} // namespace
