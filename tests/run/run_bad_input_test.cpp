// Commands at every point of a run, unknown commands and a slave's role: nothing hangs, every
// reply keeps its layout, and the run goes its way.
#include "calib/calibrations.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "host/link_error.h"
#include "host/status_block.h"
#include "measure/run_control.h"
#include "tests/hostlink/link_bench.h"
#include "tests/support/run_bench.h"
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace runtest;

// Loads the link with commands during complete runs and makes a drive fail in the middle of one,
// then checks that replies still decode and the run comes to its end. RunBench uploads a batch,
// polls once a second and calls onPoll with each decoded reply, which is where a test adds its
// commands or its fault. The predicate given to run decides when the run is over, within a time
// limit. The slave case works without RunBench: it drives RunSlave directly over a LinkBench.
TEST(RunBadInput, CommandsInEveryPhaseOfARunAreAnsweredInTheirLayout) {
    RunBench bench;
    // A start time 60 seconds ahead leaves room for the upload and makes the run pass through the
    // trigger wait, whose mode is checked at the end.
    const int32_t start = int32_t(test::DEFAULT_START_TIME + 60);
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(
        20, "\"StartFlag\": 1, \"StartTime\": " + std::to_string(start) +
                ", \"RelCalEnabled\": 1, \"RelCalPeriod\": 4, \"NoiseCalEnabled\": 1, "
                "\"NoiseCalPeriod\": 3")}));
    bench.pollEverySecond(true);
    std::set<int> modesSeen;
    int fullPolls = 0, frames = 0, statusBlocks = 0;
    bench.onPoll = [&](const Received& r) {
        modesSeen.insert(r.poll.operatingMode);
        bench.command({'A', '4'}, Reply::Segmented, [&](const Bytes& b) {
            qrvhost::PollContext c = bench.context;
            // A decoding error is collected instead of escaping from the callback, so the run goes
            // on and the check at the end can show its text.
            try {
                qrvhost::DecodePollMessage(b, c);
                ++fullPolls;
            } catch (const qrvhost::DecodeError& e) {
                bench.decodeErrors.push_back(std::string("A4: ") + e.what());
            }
        });
        // Only a reply of the exact length is counted: 8 bytes here and 4 for the next command.
        bench.command({'V', '3'}, Reply::Frame, [&](const Bytes& b) { frames += b.size() == 8; });
        bench.command({'F', '9'}, Reply::Frame, [&](const Bytes& b) { frames += b.size() == 4; });
        bench.command({'B', '2'}, Reply::Segmented, [&](const Bytes& b) {
            try {
                qrvhost::DecodeStatusBlock(b);
                ++statusBlocks;
            } catch (const qrvhost::DecodeError& e) {
                bench.decodeErrors.push_back(std::string("B2: ") + e.what());
            }
        });
        // Sent after the known commands on every poll, with no reply expected, so the commands of
        // the next poll show that the link still works.
        for (const Bytes& unknown :
             {Bytes{'Z', 'Z'}, Bytes{'K', '9', 1, 2, 3}, Bytes{'F', '4', 0xFF}, Bytes{'O', '1'}})
            bench.command(unknown, Reply::None);
    };
    bool running = false;
    EXPECT_EQ(bench.run([&](const Received& r) { return RunHasEnded(r, &running); }, 300 * S), 0);
    // The text after the check is evaluated only on failure, so front is not called on an empty
    // list.
    EXPECT_TRUE(bench.decodeErrors.empty()) << bench.decodeErrors.front();
    const int polls = int(bench.polls.size());
    // One poll is allowed to stay without its extra replies, because the run may end before the
    // commands queued by the last poll are answered. Two frames belong to each poll, hence the
    // factor below.
    EXPECT_GE(fullPolls, polls - 1);
    EXPECT_GE(statusBlocks, polls - 1);
    EXPECT_GE(frames, 2 * (polls - 1));
    EXPECT_TRUE(modesSeen.count(15)) << "the trigger wait";
    EXPECT_TRUE(modesSeen.count(1));
    EXPECT_TRUE(modesSeen.count(0));
    bool calibrated = false;
    for (const Received& r : bench.polls)
        calibrated = calibrated || r.poll.relCal || r.poll.noiseCal;
    EXPECT_TRUE(calibrated);
}

// An elevation drive that jams after start-up never reaches the targets of the relative
// calibrations: each move ends within its bounds, the run answers every poll and ends at its
// stop time.
TEST(RunBadInput, AJammedElevationDriveHoldsNothing) {
    RunBench bench;
    bench.uploadAndStart(
        MakeBatch({ConstantAngleDefinition(60, "\"RelCalEnabled\": 1, \"RelCalPeriod\": 15")}));
    bench.pollEverySecond(true);
    bool jammed = false;
    bench.onPoll = [&](const Received& r) {
        // The first brightness block shows that measuring has begun, so the drive was referenced
        // normally before it jams. The flag keeps the fault from being set again.
        if (!jammed && r.poll.brightness) {
            jammed = true;
            EXPECT_EQ(bench.qrv.world().handleControl("set faults.elevation_drive_jammed 1").text,
                      "ok");
        }
    };
    bool running = false;
    // The 900 seconds are a ceiling for a run that hangs, well above the 60 seconds of the
    // definition.
    EXPECT_EQ(bench.run([&](const Received& r) { return RunHasEnded(r, &running); }, 900 * S), 0);
    EXPECT_TRUE(jammed);
    EXPECT_TRUE(bench.decodeErrors.empty());
    int calibrations = 0;
    for (const Received& r : bench.polls)
        calibrations += r.poll.relCal ? 1 : 0;
    // At least two relative calibrations must be reported, so one that cannot reach its target
    // does not stop the later ones.
    EXPECT_GE(calibrations, 2) << "calibrations went on with the jammed drive";
    EXPECT_FALSE(bench.qrv.exists("QRV/MDF1"));
}

// The slave loop does its once-per-second work every second, hands calibrations requested by
// its master to their procedures, and ends with a key.
TEST(RunBadInput, TheSlaveLoopWorksOncePerSecondAndRunsRequestedCalibrations) {
    hostlink_test::LinkBench bench(test::Cable::SixWire);
    State.Hierarchy = 1;
    DataFiles.HkdMask = 0x20;
    const uint64_t t0 = bench.now();
    // The request and the key are both scheduled before RunSlave, which returns only on the key:
    // the request after 3 seconds, the key after 20.
    bench.peer.startAt(t0 + 3 * S);
    bench.peer.sendData(hostlink_test::Command('F', '5'));
    bench.qrv.keyAt(t0 + 20 * S, 'q');
    const int32_t ticks = State.TickCount;
    const int64_t first = bench.qrv.world().instrumentTime();
    RunSlave();
    const int64_t last = bench.qrv.world().instrumentTime();
    EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
    // The tick count must grow by one for each second that passed. One tick of difference is
    // allowed, since the loop may begin and end within a second.
    EXPECT_NEAR(State.TickCount - ticks, last - first, 1);
    EXPECT_EQ(CalActivity.CalibrationInProgress, 0) << "the requested calibration ran";
    // Nothing may be left over on the master's side, so its request was taken and dealt with.
    EXPECT_TRUE(bench.peer.idle());
    EXPECT_TRUE(RunControl.NewRecordsMask & RECORD_HOUSEKEEPING);
}

} // namespace
