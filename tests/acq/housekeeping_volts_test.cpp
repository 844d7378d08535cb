// Averaged housekeeping voltages: outliers of more than 1000 counts are dropped, failed
// conversions are taken again, five failures give 0 V.
#include "acq/board.h"
#include "tests/support/acq_support.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Raw converter counts go in and a mean voltage comes out. A test either queues counts in a
// ResultTap or changes the scenario, calls ReadHousekeepingVolts with an input number and a sample
// count, and compares the result with a mean worked out here. The fixture starts the board in its
// constructor, so a test can read at once. Faults and noise are scenario values, which the tests
// set just before the reads they should affect.
constexpr double COUNTS_PER_VOLT = 13107.2;

class HousekeepingVolts : public testing::Test {
  protected:
    HousekeepingVolts() { acqtest::StartBoard(qrv.world()); }
    test::SimInstrument qrv;
};

// 20 samples around 30000 counts with the given replacements at the start.
std::vector<int32_t> Samples(std::initializer_list<int32_t> outliers) {
    // The outliers stand at the front so that MeanVolts can leave them out by skipping that many
    // elements. The regular counts cycle through 30000 to 30400 in steps of 100.
    std::vector<int32_t> counts(outliers);
    for (int i = 0; counts.size() < 20; ++i)
        counts.push_back(30000 + (i % 5) * 100);
    return counts;
}

// Reference mean in double, without the first skipFirst counts. skipFirst must be smaller than the
// number of counts, or the division is by zero.
double MeanVolts(const std::vector<int32_t>& counts, size_t skipFirst) {
    double sum = 0.0;
    for (size_t i = skipFirst; i < counts.size(); ++i)
        sum += counts[i];
    return sum / double(counts.size() - skipFirst) / COUNTS_PER_VOLT;
}

TEST_F(HousekeepingVolts, AHighOutlierIsDropped) {
    acqtest::ResultTap tap(qrv.world());
    // 31401 - 30400 = 1001 counts, one more than the permitted distance.
    const auto counts = Samples({31401}); // the highest of the others is 30400
    tap.script(counts);
    EXPECT_NEAR(ReadHousekeepingVolts(4, 20), MeanVolts(counts, 1), 1e-6);
}

TEST_F(HousekeepingVolts, ALowAndAHighOutlierAreBothDropped) {
    acqtest::ResultTap tap(qrv.world());
    const auto counts = Samples({1000, 64000});
    tap.script(counts);
    EXPECT_NEAR(ReadHousekeepingVolts(4, 20), MeanVolts(counts, 2), 1e-6);
}

TEST_F(HousekeepingVolts, SamplesExactly1000CountsApartAreKept) {
    acqtest::ResultTap tap(qrv.world());
    // Both distances are exactly 1000: 31400 - 30400 and 30000 - 29000. The expected mean
    // therefore skips nothing.
    const auto counts = Samples({31400, 29000});
    tap.script(counts);
    EXPECT_NEAR(ReadHousekeepingVolts(4, 20), MeanVolts(counts, 0), 1e-6);
}

TEST_F(HousekeepingVolts, TwoSamplesAreNeverFiltered) {
    acqtest::ResultTap tap(qrv.world());
    // The two counts are 39000 apart, yet both enter the mean: 20500 counts, about 1.564 V.
    tap.script({1000, 40000});
    EXPECT_NEAR(ReadHousekeepingVolts(4, 2), 41000.0 / 2 / COUNTS_PER_VOLT, 1e-6);
}

TEST_F(HousekeepingVolts, FailedConversionsAreTakenAgainUpToFourTimes) {
    // Without noise the two reads of input 8 can be compared directly.
    qrv.world().scenario.put("sensors.voltage_noise_mv", 0);
    const float clean = ReadHousekeepingVolts(8, 20);
    qrv.world().scenario.put("faults.board_timeouts", 4);
    const uint64_t before = qrv.world().board().conversions();
    EXPECT_FLOAT_EQ(ReadHousekeepingVolts(8, 20), clean);
    // 20 good conversions plus the 4 failed ones, which the board counts too.
    EXPECT_EQ(qrv.world().board().conversions() - before, 24u);
}

TEST_F(HousekeepingVolts, FiveFailedConversionsGiveZeroVolts) {
    qrv.world().scenario.put("faults.board_timeouts", 5);
    EXPECT_EQ(ReadHousekeepingVolts(8, 20), 0.0f);
    // The five faults were used up by the call before.
    EXPECT_GT(ReadHousekeepingVolts(8, 20), 2.0f) << "the next call reads normally";
}

TEST_F(HousekeepingVolts, AnInputTheBoardDoesNotHaveReadsZero) {
    // An unchanged command count shows that inputs 0 and 9 are refused before anything is sent to
    // the board.
    const uint64_t commands = qrv.world().board().commandCount();
    EXPECT_EQ(ReadHousekeepingVolts(9, 4), 0.0f);
    EXPECT_EQ(ReadHousekeepingVolts(0, 4), 0.0f);
    EXPECT_EQ(qrv.world().board().commandCount(), commands);
}

TEST_F(HousekeepingVolts, ReadsTheScenariosInputVoltages) {
    qrv.world().scenario.put("sensors.voltage_noise_mv", 0);
    for (int input = 1; input <= 8; ++input)
        EXPECT_NEAR(ReadHousekeepingVolts(input, 10),
                    qrv.world().board().housekeeping().volts(input, qrv.world().clock.now()),
                    1.0 / COUNTS_PER_VOLT)
            << "input " << input;
}

} // namespace
