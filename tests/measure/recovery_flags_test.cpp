// RECOVERY.DAT and FD.DAT: their presence is the setting; recovery also switches the watchdog.
#include "core/config/hardware_config.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "measure/recovery.h"
#include "tests/measure/mdf_test_support.h"

namespace {

constexpr uint64_t S = sim::NS_PER_S;

// Gives the tests a simulated instrument and a short way to its watchdog, whose state shows what
// the recovery functions did to the hardware. HwConfig is global, so PcVersion is set before each
// test body runs.
class RecoveryTest : public mdftest::MdfTest {
  protected:
    RecoveryTest() { HwConfig.PcVersion = 1; }
    sim::ChipsetWatchdog& watchdog() { return sim.world().watchdog(); }
};

TEST_F(RecoveryTest, CheckRecoveryArmsOrDisarmsByTheFile) {
    EXPECT_EQ(0, CheckRecovery());
    EXPECT_FALSE(watchdog().armed());
    // Compares the first 13 characters of the row, the length of the expected text, so whatever
    // follows on the row does not matter.
    EXPECT_EQ("Watchdog: OFF", sim.row(15).substr(0, 13));

    sim.writeFile("QRV/RECOVERY.DAT", ""); // only the presence counts
    EXPECT_EQ(1, CheckRecovery());
    EXPECT_TRUE(watchdog().armed());
    // The two blanks after ON matter: the first one overwrites the last F of the OFF shown before.
    EXPECT_EQ("Watchdog: ON  ", sim.row(15).substr(0, 14));
}

TEST_F(RecoveryTest, EnableRecoveryTwiceArmsTheWatchdogOnce) {
    EnableRecovery();
    EnableRecovery();
    EXPECT_EQ(1, State.RecoveryActive);
    // armed() would be true after one arming or two. The count shows that the second call left the
    // running watchdog alone.
    EXPECT_EQ(1u, watchdog().armings());
    EXPECT_EQ("ACTIVE\r\n", sim.readFile("QRV/RECOVERY.DAT"));
}

TEST_F(RecoveryTest, DisableRecoveryDeletesTheFileAndDisarms) {
    EnableRecovery();
    DisableRecovery();
    EXPECT_EQ(0, State.RecoveryActive);
    EXPECT_FALSE(watchdog().armed());
    EXPECT_FALSE(sim.exists("QRV/RECOVERY.DAT"));
}

// Without the file nothing changes, not even an active recovery and its armed watchdog.
TEST_F(RecoveryTest, DisableRecoveryWithTheFileMissingChangesNothing) {
    EnableRecovery();
    std::filesystem::remove(sim.root() + "/QRV/RECOVERY.DAT");
    // The access count is taken just before the call. If it is unchanged, no port was touched,
    // which rules out a disarming followed by a new arming that armed() alone would miss.
    const uint64_t accesses = sim.world().bus.accessCount();
    DisableRecovery();
    EXPECT_EQ(1, State.RecoveryActive);
    EXPECT_TRUE(watchdog().armed());
    EXPECT_EQ(accesses, sim.world().bus.accessCount());
}

// The flag is followed through the file alone: LoggingFlagPresent() returns 1 while FD.DAT exists
// and 0 once it is gone. A second DisableLogging() must cope with the missing file.
TEST_F(RecoveryTest, LoggingFlagFile) {
    EXPECT_EQ(0, LoggingFlagPresent());
    EnableLogging();
    EXPECT_EQ(1, LoggingFlagPresent());
    EXPECT_EQ("ACTIVE\r\n", sim.readFile("QRV/FD.DAT"));
    DisableLogging();
    EXPECT_EQ(0, LoggingFlagPresent());
    DisableLogging(); // already gone
    EXPECT_FALSE(sim.exists("QRV/FD.DAT"));
}

// Start-up over the files a restart finds: the recovery flag, the progress file and the first
// definition decide whether the instrument resumes the batch or starts in standby.
class RecoveryStartupTest : public mdftest::MdfTest {
  protected:
    // Runs the whole program from start-up until the key at 10 s of virtual time ends it with
    // EXIT_BY_KEY. The files that start-up should find must be written before this call.
    int run() {
        sim.writeMinimalInstallation(3);
        sim.keyAt(10 * S, 'q');
        return sim.runMain();
    }
    void writeProgress(int32_t hierarchy) {
        // Of the five values the fourth is the hierarchy, 0 for a master and 1 for a slave. The
        // others stay the same in all these tests.
        sim.writeFile("QRV/MEAS.PAR", mdftest::FileBytes{}.i(2).i(0).i(0).i(hierarchy).i(0).bytes);
    }
};

// Has the recovery flag and saved progress but no definition to go on with. The next test is its
// counterpart, with the definition but no flag, so together they show that neither alone makes a
// master resume.
TEST_F(RecoveryStartupTest, MasterWithRecoveryButWithoutMdf1StartsInStandby) {
    sim.writeFile("QRV/RECOVERY.DAT", "ACTIVE\r\n");
    writeProgress(0);
    EXPECT_EQ(EXIT_BY_KEY, run());
    EXPECT_EQ(1, State.RecoveryActive);
    EXPECT_EQ(0, State.ResumePending);
    EXPECT_EQ(MODE_STANDBY, State.OperatingMode);
}

TEST_F(RecoveryStartupTest, MasterWithMdf1ButWithoutRecoveryStartsInStandby) {
    writeMdf(1, mdftest::ConstantAngleDefinition(90.0f));
    writeProgress(0);
    EXPECT_EQ(EXIT_BY_KEY, run());
    EXPECT_EQ(0, State.RecoveryActive);
    EXPECT_EQ(0, State.ResumePending);
}

// The slave gets no definition file here. Its role comes from the saved progress, and without the
// recovery flag nothing is left pending.
TEST_F(RecoveryStartupTest, SlaveWithoutRecoveryStartsInStandby) {
    writeProgress(1);
    EXPECT_EQ(EXIT_BY_KEY, run());
    EXPECT_EQ(1, State.Hierarchy); // from MEAS.PAR
    EXPECT_EQ(0, State.ResumePending);
}

// With FD.DAT at start-up the first decoding writes its log.
TEST_F(RecoveryStartupTest, LoggingFlagAtStartupEnablesTheDecodingLog) {
    sim.writeFile("QRV/FD.DAT", "ACTIVE\r\n");
    EXPECT_EQ(EXIT_BY_KEY, run());
    EXPECT_EQ(1, State.LoggingEnabled);
    // The definition is written after the run has ended, so this direct call is the first
    // decoding. It relies on LoggingEnabled keeping the value that start-up gave it.
    writeMdf(1, mdftest::ConstantAngleDefinition(90.0f));
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_EQ("fclose(MDFstream)", mdftest::LogLines(decodingLog()).back());
}

} // namespace
