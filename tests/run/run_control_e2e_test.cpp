// Control of a running batch through the link, on the simulated demo instrument: halt and
// resume, stop, the end of one definition, a start time in the future, and a host that stops
// polling.
#include "measure/measurement_files.h"
#include "tests/support/run_bench.h"
#include <gtest/gtest.h>

namespace {

using namespace runtest;

// Steers whole runs from the host's side and judges them by the polls received. A test uploads a
// batch, switches on polling and calls run(), which goes on until its condition holds or the time
// limit is reached; meanwhile onPoll reacts to each poll and sends the control command under test.
// The running flag lives outside the condition because the end of a run can only be told once the
// run has been seen. Afterwards the recorded polls are searched, here by counting brightness
// blocks from the second `from` up to, but not including, `to`.
int BrightnessBlocksBetween(const RunBench& bench, uint32_t from, uint32_t to) {
    int n = 0;
    for (const Received& r : bench.polls)
        if (r.poll.brightness && r.rtc >= from && r.rtc < to) ++n;
    return n;
}

TEST(RunControlEndToEnd, AHaltHoldsTheRunAndAResumeContinuesIt) {
    RunBench bench;
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(30)}));
    bench.pollEverySecond(true);
    // Zero means not yet. The two times order the steps: the first brightness block sends the
    // halt, and the first poll at least 10 s later sends the resume, each once.
    uint32_t haltedAt = 0, resumedAt = 0;
    bench.onPoll = [&](const Received& r) {
        if (haltedAt == 0 && r.poll.brightness) {
            haltedAt = r.rtc;
            bench.command({'K', '1'}, Reply::None);
        } else if (haltedAt && !resumedAt && r.rtc >= haltedAt + 10) {
            resumedAt = r.rtc;
            bench.command({'K', '2'}, Reply::None);
        }
    };
    bool running = false;
    EXPECT_EQ(bench.run([&](const Received& r) { return RunHasEnded(r, &running); }, 300 * S), 0);
    // Without a resume time the windows below would be empty and their checks would pass without
    // testing anything.
    ASSERT_TRUE(resumedAt);
    // Halted: mode 3, nothing measured (a cycle under way when the halt came may still arrive).
    EXPECT_LE(BrightnessBlocksBetween(bench, haltedAt + 3, resumedAt), 0);
    for (const Received& r : bench.polls) {
        // The first two seconds are left for the halt to take effect. The poll at resumedAt is
        // excluded because the resume is sent from it.
        if (r.rtc >= haltedAt + 2 && r.rtc < resumedAt) {
            EXPECT_EQ(r.poll.operatingMode, 3);
        }
    }
    EXPECT_GE(BrightnessBlocksBetween(bench, resumedAt, resumedAt + 10), 3);
    EXPECT_TRUE(bench.decodeErrors.empty());
}

TEST(RunControlEndToEnd, AStopReturnsToStandbyAndDeletesTheBatch) {
    RunBench bench;
    // Together the definitions would take 1200 s, so an end within 60 s shows that the stop
    // neither waited for the first nor went on to the second.
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(600), ConstantAngleDefinition(600)}));
    bench.pollEverySecond(true);
    bool stopped = false;
    bench.onPoll = [&](const Received& r) {
        if (!stopped && r.poll.brightness) {
            stopped = true;
            // Proves the file was there before the stop, so its absence at the end means it was
            // deleted.
            EXPECT_TRUE(bench.qrv.exists("QRV/MDF2"));
            bench.command({'K', '3'}, Reply::None);
        }
    };
    bool running = false;
    EXPECT_EQ(bench.run([&](const Received& r) { return RunHasEnded(r, &running); }, 100 * S), 0);
    EXPECT_LT(bench.polls.back().rtc, bench.polls.front().rtc + 60) << "the run ended early";
    for (const char* name : {"QRV/MDF1", "QRV/MDF2", "QRV/F_NAMES.MDF", "QRV/MEAS.PAR"})
        EXPECT_FALSE(bench.qrv.exists(name)) << name;
}

TEST(RunControlEndToEnd, EndingADefinitionGoesOnWithTheNextOne) {
    RunBench bench;
    // The first definition alone would outlast the 200 s limit; only the O5 command lets the 10 s
    // one finish in time.
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(600), ConstantAngleDefinition(10)}));
    bench.pollEverySecond(true);
    std::vector<int> definitions;
    bool ended = false;
    bench.onPoll = [&](const Received& r) {
        if (r.poll.definition) definitions.push_back(r.poll.definition->definitionNumber);
        if (!ended && r.poll.brightness) {
            ended = true;
            bench.command({'O', '5'}, Reply::None);
        }
    };
    bool running = false;
    EXPECT_EQ(bench.run([&](const Received& r) { return RunHasEnded(r, &running); }, 200 * S), 0);
    // Numbers count from 1, and each definition is reported once, so a repeated report would fail
    // here too.
    EXPECT_EQ(definitions, (std::vector<int>{1, 2}));
    EXPECT_LT(bench.polls.back().rtc, bench.polls.front().rtc + 80);
}

TEST(RunControlEndToEnd, AStartTimeInTheFutureWaitsInModeFifteen) {
    RunBench bench;
    const int32_t start = int32_t(test::DEFAULT_START_TIME + 60);
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(
        10, "\"StartFlag\": 1, \"StartTime\": " + std::to_string(start))}));
    bench.pollEverySecond(true);
    std::vector<int32_t> v3;
    bench.onPoll = [&](const Received& r) {
        // The mode is asked for while the run still waits; once the reply has filled v3, no
        // further query is sent.
        if (r.poll.operatingMode == 15 && v3.empty())
            bench.command({'V', '3'}, Reply::Frame, [&](const Bytes& b) {
                // Joins each four bytes, low byte first, into one integer: first the mode, then
                // the start time.
                for (size_t i = 0; i + 4 <= b.size(); i += 4)
                    v3.push_back(int32_t(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | b[i + 3] << 24));
            });
    };
    bool running = false;
    EXPECT_EQ(bench.run([&](const Received& r) { return RunHasEnded(r, &running); }, 200 * S), 0);
    EXPECT_EQ(v3, (std::vector<int32_t>{15, start}));
    int waiting = 0;
    for (const Received& r : bench.polls) {
        if (r.poll.operatingMode == 15) {
            ++waiting;
            // Equality is allowed because a poll within the start second may still show the
            // waiting mode.
            EXPECT_LE(r.rtc, uint32_t(start));
        }
        if (r.poll.brightness) {
            // Compares the time stamped on the measurement, not the time of the poll that fetched
            // it.
            EXPECT_GE(r.poll.brightness->time, uint32_t(start));
        }
    }
    // Makes sure the waiting mode was really seen, as the loop's checks would pass with no such
    // poll.
    EXPECT_GT(waiting, 20);
}

// A host that stops polling holds a run that waits for it, but not an autonomous one.
TEST(RunControlEndToEnd, ASilentHostHoldsOnlyARunThatWaitsForIt) {
    for (int autonomous : {0, 1}) {
        SCOPED_TRACE(autonomous ? "autonomous" : "waits for the host");
        RunBench bench;
        // The 15 s definition is shorter than the 40 s of silence, so an autonomous run can finish
        // unheard while the other is still held.
        bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(
            15, "\"AutonomousOperation\": " + std::to_string(autonomous))}));
        bench.pollEverySecond(true);
        uint32_t silentFrom = 0;
        bench.onPoll = [&](const Received& r) {
            if (silentFrom == 0 && r.poll.brightness) {
                silentFrom = r.rtc;
                bench.pollEverySecond(false);
                bench.then([&] {}); // the next action comes from the clock below
            }
        };
        bool resumed = false;
        // With polling off, onPoll is not called, so the clock has to switch polling on again.
        bench.qrv.world().clock.addServiceHook([&] {
            if (silentFrom && !resumed && bench.rtc() >= silentFrom + 40) {
                resumed = true;
                bench.pollEverySecond(true);
            }
        });
        bench.run([&](const Received& r) { return resumed && r.rtc >= silentFrom + 45; }, 200 * S);
        ASSERT_TRUE(resumed);
        const Received* first = nullptr;
        // Finds the first poll after the silence, which shows what the run did meanwhile. The
        // pointer stays valid because run() has returned and no more polls are added.
        for (const Received& r : bench.polls)
            if (r.rtc >= silentFrom + 40) {
                first = &r;
                break;
            }
        ASSERT_NE(first, nullptr);
        if (autonomous) {
            EXPECT_EQ(first->poll.operatingMode, 0) << "the run ended at its stop time";
            EXPECT_FALSE(bench.qrv.exists("QRV/MDF1"));
        } else {
            EXPECT_EQ(first->poll.operatingMode, 1) << "the run waits for the host";
            ASSERT_TRUE(first->poll.brightness);
            // The block fetched some 40 s later still carries a time from the start of the
            // silence, so no newer cycle replaced it.
            EXPECT_LE(first->poll.brightness->time, silentFrom + 2) << "measured before the pause";
        }
    }
}

} // namespace
