// The role in a master/slave pair (T5), the restart (J4) and the deletion state (T4).
#include "hostlink/file_transfer.h"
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
