// The host's measurement control commands and their replies.
#include "calib/calibrations.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"
#include "measure/run_control.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>

namespace {

using hostlink_test::Command;
using hostlink_test::Int32At;
using hostlink_test::LinkBench;
using test::Bytes;

// Sends host commands through a link bench and checks what they change in the global records and
// which reply frames come back. A test builds its LinkBench, presets globals such as State, Batch
// or RunControl, queues the commands at the peer, and then calls serve() to have them handled.
// Commands whose reply is examined go out through sendCommand, the others through sendData, and
// the replies collect in peer.frames in the order of the commands.
TEST(RunCommands, HaltResumeAndEndOfDefinitionSetTheirState) {
    struct Case {
        char letter, sub;
        int32_t mode;
        const char* modeLine;
    };
    const Case cases[] = {{'K', '1', MODE_HALTED, "MEASUREMENT HALTED"},
                          {'K', '2', MODE_RUNNING, "MEASUREMENT RUNNING"}};
    for (const Case& c : cases) {
        LinkBench bench(test::Cable::SixWire);
        // Differs from both expected modes, so the halt and the resume each have to write the mode
        // to pass.
        State.OperatingMode = MODE_WAIT_FOR_TRIGGER;
        bench.peer.sendData(Command(c.letter, c.sub));
        ASSERT_TRUE(bench.serve());
        EXPECT_EQ(State.OperatingMode, c.mode) << c.letter << c.sub;
        EXPECT_NE(bench.qrv.row(13).find(c.modeLine), std::string::npos);
        EXPECT_TRUE(bench.peer.frames.empty());
    }
    LinkBench bench(test::Cable::SixWire);
    State.OperatingMode = MODE_RUNNING;
    bench.peer.sendData(Command('O', '5'));
    ASSERT_TRUE(bench.serve());
    // Ending a definition only raises the Stopped flag. The mode must stay RUNNING, unlike after
    // K3, which goes to standby and drops the batch.
    EXPECT_EQ(RunControl.Stopped, 1);
    EXPECT_EQ(State.OperatingMode, MODE_RUNNING);
}

TEST(RunCommands, StopReturnsToStandbyAndDeletesTheBatch) {
    LinkBench bench(test::Cable::SixWire);
    // MDF3 is left out, so the numbered files have a hole between 2 and 4.
    for (const char* name : {"QRV/MDF1", "QRV/MDF2", "QRV/MDF4", "QRV/F_NAMES.MDF", "QRV/MEAS.PAR"})
        bench.qrv.writeFile(name, "x");
    State.OperatingMode = MODE_RUNNING;
    Batch.MdfCount = 3;
    Batch.CurrentMdfIndex = 1;
    bench.peer.sendData(Command('K', '3'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
    EXPECT_EQ(Batch.CurrentMdfIndex, -1);
    EXPECT_EQ(Batch.MdfCount, 0);
    for (const char* name : {"QRV/MDF1", "QRV/MDF2", "QRV/F_NAMES.MDF", "QRV/MEAS.PAR"})
        EXPECT_FALSE(bench.qrv.exists(name)) << name;
    EXPECT_TRUE(bench.qrv.exists("QRV/MDF4")) << "deletion stops at the first gap";
}

TEST(RunCommands, CalibrationRequestsOfAMasterAndOfASlave) {
    struct Case {
        char sub;
        // Points into the global RunControl, so one loop body can check a different flag for each
        // command.
        int32_t* force;
        int32_t kind;
    };
    const Case cases[] = {{'4', &RunControl.ForceRelCal, 1},
                          {'5', &RunControl.ForceNoiseCal, 2},
                          {'6', &RunControl.ForceSkyTip, 3}};
    for (int32_t hierarchy : {0, 1}) {
        for (const Case& c : cases) {
            LinkBench bench(test::Cable::SixWire);
            State.Hierarchy = hierarchy;
            bench.peer.sendData(Command('F', c.sub));
            ASSERT_TRUE(bench.serve());
            EXPECT_EQ(*c.force, 1) << "F" << c.sub;
            // A master (0) only has the request noted in its force flag; a slave (1) also shows
            // the kind of calibration, 1 to 3, as in progress at once.
            EXPECT_EQ(CalActivity.CalibrationInProgress, hierarchy ? c.kind : 0) << "F" << c.sub;
        }
    }
}

TEST(RunCommands, IndexModeAndStartTimeReplies) {
    LinkBench bench(test::Cable::SixWire);
    Batch.CurrentMdfIndex = -1;
    bench.peer.sendCommand(Command('F', '9'), 1);
    State.OperatingMode = MODE_WAIT_FOR_TRIGGER;
    RunControl.StartTime = 819270000;
    bench.peer.sendCommand(Command('V', '3'), 1);
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 2u);
    // The index -1 travels as a four-byte two's complement integer, hence four 0xFF bytes.
    EXPECT_EQ(bench.peer.frames[0], (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // The size is asserted first because the mode is read at byte 0 and the start time at byte 4.
    ASSERT_EQ(bench.peer.frames[1].size(), 8u);
    EXPECT_EQ(Int32At(bench.peer.frames[1], 0), MODE_WAIT_FOR_TRIGGER);
    EXPECT_EQ(Int32At(bench.peer.frames[1], 4), 819270000);
}

TEST(RunCommands, ASynchronisedScanReportsTheNextStartOnItsGrid) {
    LinkBench bench(test::Cable::SixWire);
    Mdf.ScanMode = SCAN_GENERAL;
    Mdf.ScanSyncEnabled = 1;
    Mdf.ScanSyncPeriod = 600;
    State.CurrentTime = 819267200 + 10;
    bench.peer.sendCommand(Command('V', '3'), 1);
    ASSERT_TRUE(bench.serve());
    // Integer division drops the part of a period already gone: 819267210 falls back to 819267000,
    // and one period more gives 819267600.
    EXPECT_EQ(Int32At(bench.peer.frames[0], 4), (819267200 + 10) / 600 * 600 + 600);
}

TEST(RunCommands, AcknowledgementsOfScanPositions) {
    LinkBench bench(test::Cable::SixWire);
    bench.peer.sendData(Command('E', '4'));
    // Two flags are set so the test can show that only the azimuth one is cleared.
    Positioner.MotionFlags = MOTION_AZIMUTH_ACK | MOTION_ELEVATION;
    // The azimuth comes low byte first: 0x2328 is 9000, and 9000 / 50 is 180.0 degrees.
    bench.peer.sendData(Command('O', '1', {0x28, 0x23})); // 180.0 x 50
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(Positioner.HostAckAzimuth, 1);
    EXPECT_EQ(Positioner.MotionFlags, MOTION_ELEVATION);
    EXPECT_FLOAT_EQ(Azimuth.CurrentAzimuth, 180.0f);
}

} // namespace
