// Every receiver channel of every wiring code is converted at the board input it is wired to:
// the count ReadDetector returns is the one the simulated channel produced there.
#include "acq/board.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "sim/acq_board_lines.h"
#include "sim/radiometer_types.h"
#include "tests/support/acq_support.h"
#include "tests/support/sim_instrument.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct WiringCase {
    const char* name;
    int type; // a radiometer type with this receiver-1 wiring code
    int order;
};

class DetectorMapping : public testing::TestWithParam<WiringCase> {};

// The board address at which the simulated build carries receiver r's channel c; -1 if none.
int SimulatedAddress(sim::AcqBoard& board, int receiver, int channel) {
    for (int address = receiver - 1; address < 16; address += 2) {
        const sim::BoardInput in = board.radiometer().boardInput(address);
        if (in.kind == sim::BoardInput::Kind::Detector && in.channel == channel) return address;
    }
    return -1;
}

TEST_P(DetectorMapping, ConvertsEachChannelAtItsBoardAddress) {
    const WiringCase& c = GetParam();
    for (int verify : {0, 2}) {
        test::SimInstrument qrv(R"({"noise": {"enabled": 0}})");
        acqtest::StartBoard(qrv.world(), c.type, 1, verify);
        ASSERT_EQ(Radiometer.Receiver1ChannelOrder, c.order);
        sim::AcqBoard& board = qrv.world().board();
        for (int receiver = 1; receiver <= 2; ++receiver) {
            const int channels = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
            for (int channel = 0; channel < channels; ++channel) {
                SCOPED_TRACE(testing::Message() << "receiver " << receiver << " channel " << channel
                                                << " verify " << verify);
                const int address = SimulatedAddress(board, receiver, channel);
                ASSERT_GE(address, 0);
                const sim::Radiometer::View view = board.view();
                const double expected =
                    board.radiometer().meanVolts(receiver, channel, view, qrv.world().clock.now()) *
                    sim::acq::COUNTS_PER_VOLT;
                int32_t ok = 0;
                const int32_t count = ReadDetector(receiver, channel, &ok);
                ASSERT_EQ(ok, 1);
                EXPECT_EQ(board.commands().back().address, address);
                EXPECT_NEAR(count, expected, 1.0);
            }
        }
        EXPECT_EQ(board.violationCount(), 0u) << board.violationSummary();
    }
}

INSTANTIATE_TEST_SUITE_P(, DetectorMapping,
                         testing::Values(WiringCase{"Order1", 6, 1}, WiringCase{"Order2", 13, 2},
                                         WiringCase{"Order3", 10, 3}, WiringCase{"Order4", 5, 4},
                                         WiringCase{"Order5", 3, 5}, WiringCase{"Order6", 12, 6}),
                         [](const auto& info) { return info.param.name; });

TEST(BoardChannels, OrderFiveWithSevenChannelsMapsToTheReversedHalves) {
    const int expected[7] = {3, 2, 1, 0, 6, 5, 4};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(ReceiverOneBoardChannel(c, 5), expected[c]);
}

// A wiring code that names no board input for a channel converts nothing instead of addressing
// some other input.
TEST(BoardChannels, AChannelWithoutABoardInputIsNotConverted) {
    test::SimInstrument qrv;
    acqtest::StartBoard(qrv.world(), 6, 1, 0); // order 1: two channels on inputs 1 and 0
    const uint64_t commands = qrv.world().board().commandCount();
    int32_t ok = 1;
    EXPECT_EQ(ReadDetector(1, 7, &ok), 0);
    EXPECT_EQ(ok, 0);
    Radiometer.Receiver1ChannelOrder = 0;
    ok = 1;
    EXPECT_EQ(ReadDetector(1, 0, &ok), 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(qrv.world().board().commandCount(), commands);
}

} // namespace
