// Timing of the simulated acquisition board: the cycle signal, the conversion time before READY,
// the conversion rate it gives, and conversions that never become READY.
#include "board_port_driver.h"
#include <gtest/gtest.h>

namespace {

using test::BoardPortDriver;

constexpr uint64_t MS = sim::NS_PER_MS;

// Polls CYCLE until it has the level `high`; the virtual time then.
uint64_t WaitCycle(BoardPortDriver& d, bool high) {
    while (d.line(sim::acq::CYCLE) != high)
        d.delayUs(100);
    return d.now();
}

TEST(CycleSignal, IsASquareWaveOfOneTenthSecond) {
    BoardPortDriver d;
    WaitCycle(d, false);
    const uint64_t rise1 = WaitCycle(d, true);
    const uint64_t fall = WaitCycle(d, false);
    const uint64_t rise2 = WaitCycle(d, true);
    EXPECT_NEAR(double(rise2 - rise1), 100.0 * MS, 0.3 * MS);
    EXPECT_NEAR(double(fall - rise1), 50.0 * MS, 0.3 * MS);
}

TEST(Conversion, ReadyRisesAfterTheConversionTime) {
    for (double us : {26.0, 200.0}) {
        BoardPortDriver d("{\"board\": {\"conversion_us\": " + std::to_string(us) + "}}");
        d.sendCommand(0x60, 8);
        const uint64_t strobed = d.now();
        ASSERT_GE(d.waitReady(), 0);
        const double waited = double(d.now() - strobed) / 1000.0;
        // The strobe's falling edge comes 1 us after the rising one that starts the conversion.
        EXPECT_GE(waited, us - 1.0);
        EXPECT_LE(waited, us + 0.5);
        d.readWord(16);
        EXPECT_FALSE(d.line(sim::acq::READY)) << "READY stays up after the read-out";
    }
}

// The default costs: about a thousand plain conversions per cycle period, as the channel-rate
// measurement of the instrument expects.
TEST(Conversion, DefaultsGiveAboutAThousandConversionsPerCyclePeriod) {
    BoardPortDriver d;
    WaitCycle(d, false);
    WaitCycle(d, true);
    int count = 0;
    while (d.line(sim::acq::CYCLE)) {
        d.detector(6);
        ++count;
    }
    while (!d.line(sim::acq::CYCLE)) {
        d.detector(6);
        ++count;
    }
    EXPECT_GT(count, 900);
    EXPECT_LT(count, 1100);
    EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
}

TEST(Conversion, TimeoutFaultsAreUsedUpOneByOne) {
    BoardPortDriver d("{\"faults\": {\"board_timeouts\": 2}}");
    EXPECT_EQ(d.detector(6), -1);
    EXPECT_EQ(d.housekeeping(4), -1);
    std::string left;
    d.scenario().get("faults.board_timeouts", &left);
    EXPECT_EQ(left, "0");
    EXPECT_GT(d.detector(6), 0);
    // A verified conversion that times out is ended by the enable pulse.
    d.scenario().put("faults.board_timeouts", 1);
    EXPECT_EQ(d.detector(6, 1), -1);
    EXPECT_GT(d.detector(6, 1), 0);
    EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
}

TEST(Conversion, ANegativeTimeoutFaultKillsEveryConversion) {
    BoardPortDriver d("{\"faults\": {\"board_timeouts\": -1}}");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.detector(i), -1);
    EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
}

TEST(VerifiedFrames, ReadBackTheFrameAsShiftedIn) {
    for (int style : {1, 2}) {
        BoardPortDriver d;
        for (uint32_t word : {0x00u, 0x60u, 0xF0u, 0x34u, 0x17u, 0x72u})
            EXPECT_EQ(d.readBack(word, style), word) << "style " << style;
        EXPECT_TRUE(d.board().commands().empty()) << "a read-back alone executes nothing";
        EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
    }
}

TEST(VerifiedFrames, ACorruptedReadBackIsRepeatedAndCounted) {
    BoardPortDriver d("{\"faults\": {\"board_readback_errors\": 2}}");
    EXPECT_EQ(d.sendVerified(0x34, 1), 3);
    ASSERT_EQ(d.board().commands().size(), 1u);
    EXPECT_EQ(d.board().commands()[0].readbacks, 3);
    EXPECT_EQ(d.board().switches(), 3);
    EXPECT_EQ(d.board().readbacks(), 3u);
}

TEST(VerifiedFrames, ACorruptedResultWordDiffersFromTheRepeatedOne) {
    BoardPortDriver d("{\"faults\": {\"board_result_errors\": 1}}");
    d.sendVerified(0x60, 1);
    ASSERT_GE(d.waitReady(), 0);
    const uint32_t first = d.readWord(16), second = d.readWord(16), third = d.readWord(16);
    d.enablePulse(0);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, third) << "the result circulates until the enable pulse";
    EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
}

} // namespace
