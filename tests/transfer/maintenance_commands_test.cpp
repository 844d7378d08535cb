// The role in a master/slave pair (T5), the restart (J4) and the deletion state (T4).
#include "hostlink/file_transfer.h"
#include "measure/run_control.h"
#include "platform/platform_setup.h"
#include "tests/transfer/transfer_support.h"
#include <gtest/gtest.h>

namespace {

using namespace transfer_test;

TEST(Maintenance, T5SetsTheRoleAndShowsIt) {
    TransferBench bench;
    bench.command('T', '5', {1, 1});
    EXPECT_EQ(State.Hierarchy, 1);
    EXPECT_EQ(State.SlavePresent, 1);
    EXPECT_EQ(bench.qrv.row(12).substr(39, 34), "Hirarchy: Slave / Slave Present   ");
    EXPECT_EQ(bench.qrv.colourAt(50, 12), COLOR_LIGHT_BLUE);
    bench.command('T', '5', {0, 0});
    EXPECT_EQ(State.Hierarchy, 0);
    EXPECT_EQ(State.SlavePresent, 0);
    EXPECT_EQ(bench.qrv.row(12).substr(39, 27), "Hirarchy: Master / No Slave");
    // A request cut short changes nothing.
    RunCommand('T', '5', {1});
    EXPECT_EQ(State.Hierarchy, 0);
}

TEST(Maintenance, T4RepliesWhetherAllDataIsBeingDeleted) {
    TransferBench bench;
    bench.command('T', '4', {}, 1);
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], Bytes{0});
    bench.command('T', '3', {});
    EXPECT_EQ(Transfer.DeletingData, 0);
}

TEST(Maintenance, J4ResetsTheComputer) {
    TransferBench bench;
    EXPECT_THROW(RunCommand('J', '4'), platform::SystemReset);
}

} // namespace

namespace {

using namespace transfer_test;

// A2's reply with a relative calibration just done (an event only a master reports).
Bytes PollWithCalibrationEvent(TransferBench& bench) {
    RunControl.RelCalDone = 1;
    RunControl.LastRelCal = 100;
    RunControl.NextRelCal = 200;
    bench.command('A', '2', {}, 1);
    const auto messages = bench.peer.segmentedMessages();
    return messages.empty() ? Bytes{} : messages.back();
}

TEST(Maintenance, AfterT5WithRoleOneThePollLeavesOutTheMasterOnlyParts) {
    TransferBench bench;
    PollWithCalibrationEvent(bench); // the first poll also reports what was there before
    const Bytes master = PollWithCalibrationEvent(bench);
    bench.command('T', '5', {1, 0});
    const Bytes slave = PollWithCalibrationEvent(bench);
    ASSERT_FALSE(master.empty());
    // Left out: the acknowledgement byte, the definition-changed byte and the calibration
    // events (flags and two times).
    // The calibration event (flags, last and next time) only a master reports.
    const Bytes event{1, 100, 0, 0, 0, 200, 0, 0, 0};
    EXPECT_NE(std::search(master.begin(), master.end(), event.begin(), event.end()), master.end());
    EXPECT_EQ(std::search(slave.begin(), slave.end(), event.begin(), event.end()), slave.end());
    EXPECT_LT(slave.size(), master.size() - event.size());
    EXPECT_TRUE(std::equal(slave.end() - 3, slave.end(), master.end() - 3)); // mode and mask
    bench.command('T', '5', {0, 0});
    EXPECT_EQ(PollWithCalibrationEvent(bench), master);
}

} // namespace
