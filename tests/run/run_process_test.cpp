// The qrv process during a run: SIGTERM ends it in order and leaves the batch for recovery; a
// power cut and a restart with recovery on resume the batch.
#include "host/lib/mdf_builder.h"
#include "tests/support/process.h"
#include "tests/support/run_bench.h"
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs the qrv program as a child process on a temporary root and checks which files outlive its
// end. The constructor lays out a batch in progress with recovery active, so a started qrv takes
// it up without any host. startRunning() launches the program and returns its control URL once the
// screen shows a measurement, or an empty string on failure, which the tests must check before
// going on. Tests declare the ProcessRun before the process handle, so the handle is destroyed
// first and the tree removed after it.
struct ProcessRun {
    ProcessRun() : root(test::MakeTempDir("run")) {
        EXPECT_EQ(test::Run(test::QrvBinary(), {"--seed", "3", "--root", root}).status, 0);
        write("QRV/RECOVERY.DAT", "ACTIVE\r\n");
        // Long enough that no test sees the run end by itself, and autonomous because qrv is
        // started with no host link.
        const auto definition =
            runtest::ConstantAngleDefinition(100000, "\"AutonomousOperation\": 1");
        const qrvhost::Bytes file = qrvhost::BuildMdfFile(definition);
        write("QRV/MDF1", std::string(file.begin(), file.end()));
        // One pass, definition 0, none completed, master, no slave.
        write("QRV/MEAS.PAR", std::string("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    }
    ~ProcessRun() { test::RemoveTree(root); }
    // Takes a std::string so that the zero bytes of MEAS.PAR are kept, and opens the file as
    // binary so that they are written unchanged. The folders come first, since a stream does not
    // create them.
    void write(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories(
            std::filesystem::path(root + "/" + relative).parent_path());
        std::ofstream(root + "/" + relative, std::ios::binary) << bytes;
    }
    bool exists(const std::string& relative) {
        return std::filesystem::exists(root + "/" + relative);
    }
    // Starts qrv and waits until the screen shows the run measuring; the control channel URL.
    std::string startRunning(std::unique_ptr<test::ChildProcess>* qrv) {
        *qrv = std::make_unique<test::ChildProcess>(
            test::QrvBinary(),
            std::vector<std::string>{"--root", root, "--console", "none", "--host-link", "none",
                                     "--speed", "fast", "--control", "tcp://127.0.0.1:0"});
        // Port 0 lets the system choose a free port, so the real URL is known only from the line
        // qrv prints.
        const std::string line = (*qrv)->waitForLine("control ");
        if (line.empty()) return "";
        // Skips the eight characters of "control ".
        const std::string url = line.substr(8);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (test::TcpRequest(url, "screen").find("MEASUREMENT RUNNING") != std::string::npos)
                return url;
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polling a condition
        }
        return "";
    }
    std::string root;
};

TEST(RunProcess, ATerminationSignalDuringARunKeepsTheBatchForRecovery) {
    ProcessRun run;
    std::unique_ptr<test::ChildProcess> qrv;
    ASSERT_FALSE(run.startRunning(&qrv).empty());
    qrv->signal(SIGTERM);
    // Status 0 shows that the program handled the signal and exited by itself.
    EXPECT_EQ(qrv->wait(), 0);
    EXPECT_TRUE(run.exists("QRV/MDF1"));
    EXPECT_TRUE(run.exists("QRV/MEAS.PAR"));
    // The open data files were completed and stored.
    for (const char* kind : {"BRT", "HKD", "MET"}) {
        const auto stored = runtest::StoredFiles(run.root, kind);
        ASSERT_EQ(stored.size(), 1u) << kind;
        EXPECT_EQ(stored[0].name, std::string("ZENITH.") + kind);
    }
}

TEST(RunProcess, APowerCutDuringARunIsResumedAfterTheRestart) {
    ProcessRun run;
    std::unique_ptr<test::ChildProcess> qrv;
    std::string url = run.startRunning(&qrv);
    ASSERT_FALSE(url.empty());
    EXPECT_EQ(test::TcpRequest(url, "power-cut"), "ok");
    EXPECT_EQ(qrv->wait(), 0);
    ASSERT_TRUE(run.exists("QRV/MEAS.PAR"));
    // Uses the same root, so the second process finds the first one's batch. The URL is taken anew
    // because the port may differ.
    url = run.startRunning(&qrv);
    ASSERT_FALSE(url.empty()) << "the restarted program measures again";
    // Unlike the termination signal, which keeps MDF1, the key gives up the batch.
    EXPECT_EQ(test::TcpRequest(url, "key q"), "ok");
    EXPECT_EQ(qrv->wait(), 0);
    EXPECT_FALSE(run.exists("QRV/MDF1")) << "a key stops the run, which deletes its batch";
}

} // namespace
