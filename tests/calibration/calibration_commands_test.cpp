// The calibration quantities over the simulated host link: C3, C4, V1 replies and DB.
#include "tests/calibration/calibration_test_support.h"
#include "tests/hostlink/link_bench.h"

namespace {

using hostlink_test::Command;
using hostlink_test::LinkBench;
using test::Bytes;
using test::Cable;

// Commands travel from a simulated host through the link to the program, and the reply is decoded
// as signed 16-bit integers, low byte first, with an odd last byte ignored. The fixture fills
// every calibration slot with its own value, so a reply shows which slots were sent and in which
// order. Replies carry scaled and truncated numbers.
std::vector<int> Int16s(const Bytes& b) {
    std::vector<int> v;
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        v.push_back(int16_t(uint16_t(b[i] | b[i + 1] << 8)));
    return v;
}

class CalibrationCommandTest : public ::testing::Test {
  protected:
    CalibrationCommandTest() : bench(Cable::SixWire) {
        // The slots in use are therefore 0, 1 and 7, as receiver 2 starts at slot 7.
        State.RadiometerType = 9; // two receiver-1 channels, one receiver-2 channel
        ApplyRadiometerType();
        for (int s = 0; s < 14; ++s) {
            Calibration.Gain[s] = 0.0001f * float(s + 1);
            Calibration.Tsys[s] = 100.0f + float(s);
            Calibration.Alpha[s] = 1.0f + 0.001f * float(s);
            Calibration.DelT[s] = 0.5f * float(s);
        }
    }
    // Sends one command, lets the program serve it and expects exactly one new frame, whose
    // content is returned. If no frame has arrived at all, the result is empty.
    Bytes Ask(char letter, char sub) {
        const size_t before = bench.peer.frames.size();
        bench.peer.sendData(Command(letter, sub));
        EXPECT_TRUE(bench.serve());
        EXPECT_EQ(bench.peer.frames.size(), before + 1);
        return bench.peer.frames.empty() ? Bytes{} : bench.peer.frames.back();
    }
    LinkBench bench;
};

TEST_F(CalibrationCommandTest, GainsAndSystemTemperaturesOfTheChannelsInUse) {
    // Gain x 5000000 truncated: slot 0 500, slot 1 1000, slot 7 4000.
    EXPECT_EQ(Int16s(Ask('C', '3')), (std::vector<int>{499, 999, 3999}));
    // Gains and then temperatures, receiver by receiver. Tsys is sent x 20: 100 gives 2000, 101
    // gives 2020 and slot 7's 107 gives 2140.
    EXPECT_EQ(Int16s(Ask('C', '4')), (std::vector<int>{499, 999, 2000, 2020, 3999, 2140}));
}

TEST_F(CalibrationCommandTest, AlphaAndDelTInTheDataChannelOrder) {
    // Scaled values are truncated: 1.007f x 1000 is 1006.99.
    State.DistinctChannelCount = 3;
    State.SortedChannelIndex[0] = 2; // any order the channel list gives
    State.SortedChannelIndex[1] = 0;
    State.SortedChannelIndex[2] = 1;
    // The alphas follow the slots 0, 1 and 7. DelT, sent x 100, follows SortedChannelIndex:
    // entries 2, 0 and 1 hold 1.0, 0 and 0.5.
    EXPECT_EQ(Int16s(Ask('V', '1')), (std::vector<int>{1000, 1001, 1006, 100, 0, 50}));
}

TEST_F(CalibrationCommandTest, DBSetsAndStoresTheFrequencyOffsets) {
    // Seven unsigned 16-bit values in thousandths, low byte first: 0x05DC is 1500 and gives 1.5,
    // and 0xFFFF gives 65.535 rather than a negative offset.
    bench.peer.sendData(Command('D', 'B', {0xDC, 0x05, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
    ASSERT_TRUE(bench.serve());
    EXPECT_FLOAT_EQ(Calibration.FrequencyOffset[0], 1.5f);
    EXPECT_FLOAT_EQ(Calibration.FrequencyOffset[1], 0.001f);
    EXPECT_FLOAT_EQ(Calibration.FrequencyOffset[6], 65.535f);
    const std::string file = bench.qrv.readFile("QRV/DELTA_F.ADJ");
    // Four leading bytes and seven floats, 4 + 7 x 4. The first offset is therefore at byte 4.
    ASSERT_EQ(file.size(), 32u);
    EXPECT_FLOAT_EQ(caltest::GetF32(file, 4), 1.5f);

    // Two bytes instead of fourteen. Had they been used, the first offset would now be 0.016.
    bench.peer.sendData(Command('D', 'B', {0x10, 0x00}));
    ASSERT_TRUE(bench.serve());
    EXPECT_FLOAT_EQ(Calibration.FrequencyOffset[0], 1.5f) << "a short command changes nothing";
}

} // namespace
