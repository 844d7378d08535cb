// Start and stop times with their repeat modes, the shortest run, and file periods.
#include "core/state.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the timing rules by calling ComputeStartTime, ComputeStopTime and RunPerSecondWork
// directly, with no host link or whole run. Inputs go into the global Mdf, State and RunControl
// records before the call, and results are read back from RunControl or the return value. These
// globals outlast a case, so the table tests reset them for every row before setting its inputs.
constexpr InstrumentTime DAY = 86400;
constexpr InstrumentTime HOUR = 3600;
// A midnight on the instrument's time scale (2026-12-18 00:00:00).
constexpr InstrumentTime MIDNIGHT = 819244800;

// In these rows repeat mode 0 takes startTime as one fixed moment, 1 as a second of the day, 2 as
// a second of the hour, and 900 as a period in seconds counted from startTime.
struct StartCase {
    const char* name;
    int32_t startFlag, repeatMode;
    InstrumentTime startTime, now;
    InstrumentTime expectedStart;
    int32_t started;
};

TEST(RunTimes, StartTimesFollowTheirRepeatModes) {
    // For the 900 s row starting at 10:00:07 and asked at 12:01:40, 7293 s have passed, which is 8
    // whole periods; the ninth falls at 12:15:07. Exactly on the grid, the present second is
    // itself the start, but Started stays 0.
    const StartCase cases[] = {
        {"no start time: at once", 0, 0, 0, MIDNIGHT + 100, MIDNIGHT + 100, 1},
        {"a passed start time starts at once", 1, 0, MIDNIGHT, MIDNIGHT + 5, MIDNIGHT, 1},
        {"a future start time waits", 1, 0, MIDNIGHT + 50, MIDNIGHT + 5, MIDNIGHT + 50, 0},
        {"daily 06:00 asked at 07:00: tomorrow 06:00", 1, 1, 6 * HOUR, MIDNIGHT + 7 * HOUR,
         MIDNIGHT + DAY + 6 * HOUR, 0},
        {"daily 08:00 asked at 07:00: today", 1, 1, 8 * HOUR, MIDNIGHT + 7 * HOUR,
         MIDNIGHT + 8 * HOUR, 0},
        {"hourly at :20 asked at :30: next hour", 1, 2, 20 * 60, MIDNIGHT + 30 * 60,
         MIDNIGHT + HOUR + 20 * 60, 0},
        {"every 900 s from two hours ago: the next quarter hour", 1, 900, MIDNIGHT + 10 * HOUR + 7,
         MIDNIGHT + 12 * HOUR + 100, MIDNIGHT + 12 * HOUR + 900 + 7, 0},
        {"every 900 s exactly on the grid", 1, 900, MIDNIGHT, MIDNIGHT + 1800, MIDNIGHT + 1800, 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        Mdf.StartFlag = c.startFlag;
        Mdf.StartRepeatMode = c.repeatMode;
        Mdf.StartTime = c.startTime;
        State.CurrentTime = c.now;
        ComputeStartTime();
        // A passed start time without repetition is kept as given, 5 s before now, and not moved
        // to the current time.
        EXPECT_EQ(RunControl.StartTime, c.expectedStart);
        EXPECT_EQ(RunControl.Started, c.started);
    }
}

TEST(RunTimes, AStopTimeGivesAtLeastAHundredSeconds) {
    struct Case {
        const char* name;
        int32_t stopMode, duration;
        InstrumentTime stopAfterStart;
        InstrumentTime expectedDuration;
    };
    // The 100 s minimum applies to stop times only: 40 and -500 both become 100, while a plain
    // duration of 20 stays 20.
    const Case cases[] = {
        {"stop 40 s after the start", 1, 0, 40, 100},
        {"stop before the start", 1, 0, -500, 100},
        {"stop 100 s after the start", 1, 0, 100, 100},
        {"stop 3000 s after the start", 1, 0, 3000, 3000},
        {"a duration without a stop time", 0, 20, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        State.CurrentTime = MIDNIGHT + 1000;
        RunControl.StartTime = MIDNIGHT + 1000;
        Mdf.StopMode = c.stopMode;
        Mdf.StopTime = MIDNIGHT + 1000 + c.stopAfterStart;
        Mdf.Duration = c.duration;
        ComputeStopTime();
        EXPECT_EQ(RunControl.Duration, c.expectedDuration);
        // The stop follows from the corrected duration, so a stop asked for 40 s after the start
        // moves to 100 s after it.
        EXPECT_EQ(RunControl.StopTime, RunControl.StartTime + c.expectedDuration);
    }
}

TEST(RunTimes, ScansThatEndByThemselvesHaveNoStopTime) {
    ResetProgramState();
    Mdf.ScanMode = SCAN_GENERAL;
    Mdf.StopMode = 1;
    ComputeStopTime();
    // -1 stands for no stop time. A general scan gets it even though StopMode asks for one.
    EXPECT_EQ(RunControl.StopTime, -1);
    EXPECT_EQ(RunControl.Duration, 1);
}

// Hourly file periods begin new files at every full hour (and at the run's first second) and
// the run never stops by itself.
TEST(RunTimes, HourlyFilePeriodsBeginAtEachFullHourAndNeverStop) {
    test::SimInstrument qrv;
    Mdf.TerminationMode = 1;
    Mdf.FilePeriod = 3600;
    RunControl.StopTime = -1;
    std::vector<InstrumentTime> periodStarts;
    // Steps second by second from 00:30:00 to 03:29:59, passing three full hours.
    for (InstrumentTime t = MIDNIGHT + 1800; t < MIDNIGHT + 1800 + 3 * HOUR; ++t) {
        State.CurrentTime = t;
        // Cleared before each call, so a full mask afterwards can only come from this second.
        RunControl.BlockMaskA = 0;
        EXPECT_EQ(RunPerSecondWork(), 0);
        if (RunControl.BlockMaskA == 0xFFFF) periodStarts.push_back(t);
    }
    const std::vector<InstrumentTime> expected = {MIDNIGHT + 1800, MIDNIGHT + HOUR,
                                                  MIDNIGHT + 2 * HOUR, MIDNIGHT + 3 * HOUR};
    EXPECT_EQ(periodStarts, expected);
    // The index is the time divided by the period: 03:00 gives 227571, which then holds for the
    // rest of that hour.
    EXPECT_EQ(RunControl.FilePeriodIndex, (MIDNIGHT + 3 * HOUR) / 3600);
    EXPECT_EQ(RunControl.Stopped, 0);
}

TEST(RunTimes, AStopTimeEndsTheDefinitionAtItsSecond) {
    ResetProgramState();
    RunControl.StopTime = MIDNIGHT + 10;
    State.CurrentTime = MIDNIGHT + 9;
    EXPECT_EQ(RunPerSecondWork(), 0);
    State.CurrentTime = MIDNIGHT + 10;
    // The stop second itself already ends the definition, reported by a return value of 1; one
    // second earlier it is still 0.
    EXPECT_EQ(RunPerSecondWork(), 1);
}

} // namespace
