// The one-second housekeeping tick against the simulated clock.
#include "acq/board.h"
#include "core/config/radiometer_type.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

class TickTest : public testing::Test {
  protected:
    // The simulator is a member and is therefore constructed before this body runs, so InitBoard
    // already finds the simulated hardware.
    TickTest() { InitBoard(); }  // as start-up does before the first tick
    // Ticks every 100 ms of virtual time until `seconds` new seconds have been seen.
    void RunSeconds(int seconds) {
        // The target is relative to the current count, so calls can follow one another within a
        // test. At 100 ms a step, about ten Tick calls fall into each second and only one of them
        // counts.
        const int target = State.TickCount + seconds;
        while (State.TickCount < target) {
            Tick();
            qrv.world().clock.advance(100 * sim::NS_PER_MS);
        }
    }
    test::SimInstrument qrv;
};

TEST_F(TickTest, ActsOncePerClockSecond) {
    Tick();
    const int first = State.TickCount;
    EXPECT_EQ(State.NewSecond, 1);
    EXPECT_EQ(State.LastTickTime, qrv.world().instrumentTime());
    // The clock is not advanced here, so these calls must clear NewSecond and leave the count
    // alone.
    for (int i = 0; i < 5; ++i) {
        Tick(); // the same second
        EXPECT_EQ(State.NewSecond, 0);
    }
    EXPECT_EQ(State.TickCount, first);
    qrv.world().clock.advance(sim::NS_PER_S);
    Tick();
    EXPECT_EQ(State.NewSecond, 1);
    EXPECT_EQ(State.TickCount, first + 1);
    EXPECT_EQ(State.CurrentTime, qrv.world().instrumentTime());
}

// The countdown reaches 0 on the 1000th tick with the bit still set, and the tick after that
// clears it. The bit therefore survives one tick longer than the counter.
TEST_F(TickTest, ResumeBitStaysForItsCountdownThenClears) {
    SetStatusBits(STATUS_RESUMED, 1);
    State.ResumeFlagSeconds = 1000;
    RunSeconds(1000);
    EXPECT_EQ(State.ResumeFlagSeconds, 0);
    EXPECT_TRUE(State.StatusWord & STATUS_RESUMED);
    RunSeconds(1);
    EXPECT_FALSE(State.StatusWord & STATUS_RESUMED);
}

TEST_F(TickTest, RainHoldOffCountsDownToZero) {
    State.RainHoldOff = 3;
    RunSeconds(2);
    EXPECT_EQ(State.RainHoldOff, 1);
    // Only one second is left, so five more ticks show that the counter stops at 0 and does not go
    // negative.
    RunSeconds(5);
    EXPECT_EQ(State.RainHoldOff, 0);
}

TEST_F(TickTest, LocalTimeShiftIsAddedWhenTheDefinitionAsksForLocalTime) {
    Mdf.UtcFlag = 0;
    Mdf.LocalTimeShift = 3600;
    RunSeconds(1);
    // Only CurrentTime is shifted, here by one hour. LastTickTime stays on the unshifted clock.
    EXPECT_EQ(State.CurrentTime, State.LastTickTime + 3600);
}

struct BlowerCase {
    const char* name;
    float humidityMean;
    int alwaysOn;
    int rainHoldOff;
    bool heaterOn;
};

class BlowerDecision : public TickTest, public testing::WithParamInterface<BlowerCase> {};

TEST_P(BlowerDecision, IsTakenEveryTenSeconds) {
    const BlowerCase& c = GetParam();
    // The tick reads the sensors every second; hold the mean where the case wants it.
    qrv.world().clock.addServiceHook([&] { Sensors.RelativeHumidityMean = c.humidityMean; });
    // The hook runs only when the clock calls it, so the mean is also set here to be valid from
    // the start.
    Sensors.RelativeHumidityMean = c.humidityMean;
    Mdf.BlowerAlwaysOn = c.alwaysOn;
    State.RainHoldOff = c.rainHoldOff;
    SetStatusBits(STATUS_HEATER, c.heaterOn ? 0 : 1); // the opposite, to see the decision
    // Nine ticks must leave the opposite state untouched. The tenth takes the decision and sets
    // the counter back to 0.
    RunSeconds(9);
    EXPECT_EQ((State.StatusWord & STATUS_HEATER) != 0, !c.heaterOn) << "decided too early";
    RunSeconds(1);
    EXPECT_EQ((State.StatusWord & STATUS_HEATER) != 0, c.heaterOn);
    EXPECT_EQ(State.BlowerCounter, 0);
}

// The threshold is 70 and counts as humid: 69.9 switches off, 70.0 switches on. The last two cases
// use dry air, so only the always-on flag or the rain hold-off can keep the heater running.
INSTANTIATE_TEST_SUITE_P(, BlowerDecision,
                         testing::Values(BlowerCase{"DryAirSwitchesOff", 69.9f, 0, 0, false},
                                         BlowerCase{"MeanEqualToThresholdSwitchesOn", 70.0f, 0, 0,
                                                    true},
                                         BlowerCase{"HumidAirSwitchesOn", 85.0f, 0, 0, true},
                                         BlowerCase{"AlwaysOn", 20.0f, 1, 0, true},
                                         BlowerCase{"RecentRainKeepsItOn", 20.0f, 0, 100, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TickTest, TheHostsHoldKeepsTheHeaterAndItsStatusBit) {
    SetBlowerHeater(1);
    SetStatusBits(STATUS_HEATER, 1);
    Board.HeaterHeldByHost = 1;
    Sensors.RelativeHumidityMean = 10.0f;  // dry: the tick would switch the heater off
    qrv.world().clock.addServiceHook([&] { Sensors.RelativeHumidityMean = 10.0f; });
    RunSeconds(10);
    // A counter back at 0 shows that the ten-second decision point was reached, so the heater
    // stayed on because of the hold and not because the decision was still pending.
    EXPECT_EQ(State.BlowerCounter, 0);
    EXPECT_TRUE(State.StatusWord & STATUS_HEATER);
    std::string heater;
    // The status bit is only the program's own record, so the heater output is also read back from
    // the simulated board, as text.
    qrv.world().scenario.get("board.heater", &heater);
    EXPECT_EQ(heater, "1");
}

// Bit and flag are both set beforehand, and a single tick has to clear the two together.
TEST_F(TickTest, InternalTargetClearsTheRainBit) {
    Radiometer.HasInternalTarget = 1;
    SetStatusBits(STATUS_RAIN, 1);
    State.RainFlag = 1;
    RunSeconds(1);
    EXPECT_FALSE(State.StatusWord & STATUS_RAIN);
    EXPECT_EQ(State.RainFlag, 0);
}

} // namespace
