// qrv as users start it: the command line, exit statuses, the endpoint lines, signals.
#include "tests/support/process.h"
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Each test gets its own temporary root directory, which the destructor removes with everything
// the program wrote into it.
class QrvProcess : public testing::Test {
  protected:
    QrvProcess() : root(test::MakeTempDir("cli")) {}
    ~QrvProcess() override { test::RemoveTree(root); }
    void Write(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories(
            std::filesystem::path(root + "/" + relative).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a process is started on it. Binary mode keeps the bytes as given.
        std::ofstream(root + "/" + relative, std::ios::binary) << bytes;
    }
    std::vector<std::string> Args(std::vector<std::string> extra) {
        // By default the program runs without console and host link. The extra arguments come
        // after these, and a later option replaces an earlier one, which is how tests pass another
        // --root or --host-link.
        std::vector<std::string> args = {"--root", root,          "--console",
                                         "none",   "--host-link", "none"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::string root;
};

// Passes the text through, so that a caller can check for exactly one line end and search the text
// in the same expression.
std::string OneLine(const std::string& text) {
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    return text;
}

struct UsageCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class UsageErrors : public QrvProcess, public testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrors, GiveOneLineNamingTheProblemAndStatus2) {
    const auto result = test::Run(test::QrvBinary(), Args(GetParam().args));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(OneLine(result.err).find(GetParam().message), std::string::npos) << result.err;
    // Errors go to standard error alone; a script that reads standard output gets nothing.
    EXPECT_EQ(result.out, "");
}

// Most cases spoil a single option. PtyWithSixWires is different: both values are valid by
// themselves and only their combination is refused.
INSTANTIATE_TEST_SUITE_P(
    , UsageErrors,
    testing::Values(UsageCase{"UnknownOption", {"--frobnicate"}, "unknown option '--frobnicate'"},
                    UsageCase{"MissingValue", {"--speed"}, "option --speed needs a value"},
                    UsageCase{"BadSpeed", {"--speed", "warp"}, "bad --speed 'warp'"},
                    UsageCase{"BadCable", {"--cable", "three"}, "bad --cable 'three'"},
                    UsageCase{"PtyWithSixWires",
                              {"--host-link", "pty", "--cable", "six"},
                              "--host-link pty has no handshake lines: use --cable two"},
                    UsageCase{"BadConsole", {"--console", "vga"}, "bad --console 'vga'"},
                    UsageCase{
                        "MissingScenario", {"--scenario", "/nonexistent/s.json"}, "cannot be read"},
                    UsageCase{"BadControlUrl", {"--control", "udp://x"}, "malformed control URL"}),
    [](const auto& info) { return info.param.name; });

TEST_F(QrvProcess, MalformedScenarioFilesAreNamed) {
    // Three stages of reading can fail: the JSON syntax (the text breaks off), a name the scenario
    // does not know, given with its full path, and a known name with a value of the wrong type.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"seed\": ", "not valid JSON"},
        {"{\"scene\": {\"colour\": 3}}", "unknown name 'scene.colour'"},
        {"{\"seed\": \"x\"}", "wrong type of value for 'seed'"},
    };
    for (auto [text, message] : cases) {
        Write("bad.json", text);
        const auto result = test::Run(test::QrvBinary(), Args({"--scenario", root + "/bad.json"}));
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(OneLine(result.err).find(message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("bad.json"), std::string::npos) << result.err;
    }
}

TEST_F(QrvProcess, MissingFilesEndWithStatus3AndTheScreenIsWritten) {
    const auto result = test::Run(test::QrvBinary(),
                                  Args({"--speed", "fast", "--screen-file", root + "/screen.txt"}));
    // The root is still empty here. Status 3 stands for an installation that is not complete, as
    // opposed to 2 for a wrong command line.
    EXPECT_EQ(result.status, 3);
    const std::string screen = test::ReadHostFile(root + "/screen.txt");
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // screen begins with the message.
    EXPECT_EQ(screen.rfind("ID: NO RADIOMETER ID FOUND!", 0), 0u) << screen;
    // With the ID in place the next missing file still ends the run with the same status.
    Write("QRV/RAD.ID", "3");
    EXPECT_EQ(test::Run(test::QrvBinary(), Args({"--speed", "fast"})).status, 3);
}

TEST_F(QrvProcess, SeedWritesADemoInstallationOnlyOnce) {
    EXPECT_EQ(test::Run(test::QrvBinary(), {"--seed", "3", "--root", root}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(root + "/QRV/RAD.ID"));
    EXPECT_TRUE(std::filesystem::exists(root + "/QRV/QRV.CFG"));
    EXPECT_TRUE(std::filesystem::exists(root + "/QRV/ABSCAL.CLB"));
    // A changed station name marks the installation as in use. The refused second seeding must
    // leave it untouched, and only --force may write over it.
    Write("QRV/RAD.NAM", "my station");
    EXPECT_NE(test::Run(test::QrvBinary(), {"--seed", "4", "--root", root}).status, 0);
    EXPECT_EQ(test::ReadHostFile(root + "/QRV/RAD.NAM"), "my station");
    EXPECT_EQ(test::Run(test::QrvBinary(), {"--seed", "4", "--root", root, "--force"}).status, 0);
    // The file starts with the type number, so the 4 shows that the forced seeding replaced the
    // installation of type 3.
    EXPECT_EQ(test::ReadHostFile(root + "/QRV/RAD.ID").substr(0, 1), "4");
}

TEST_F(QrvProcess, SeedCreatesARootThatDoesNotExistYet) {
    // Two directory levels are missing, so the parent has to be created as well.
    const std::string fresh = root + "/new/station";
    EXPECT_EQ(test::Run(test::QrvBinary(), {"--seed", "3", "--root", fresh}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(fresh + "/QRV/RAD.ID"));
    // A run still needs its installation.
    EXPECT_EQ(test::Run(test::QrvBinary(), Args({"--root", root + "/missing"})).status, 2);
}

// qrvctl over the instrument's pseudo-terminal: the two-wire protocol unless told otherwise,
// and a clear refusal of the six-wire one (no waiting for a time-out).
TEST_F(QrvProcess, QrvctlOverAPseudoTerminalRefusesTheSixWireProtocol) {
    const auto result = test::Run(test::QrvctlBinary(),
                                  {"--link", "pty:/dev/pts/999", "--cable", "six", "time"}, 10.0);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("no handshake lines"), std::string::npos) << result.err;
}

TEST_F(QrvProcess, ControlChannelLineThenAKeyEndsTheProgram) {
    ASSERT_EQ(test::Run(test::QrvBinary(), {"--seed", "3", "--root", root}).status, 0);
    // Port 0 lets the system choose a free port, so that tests can run side by side. The port
    // actually taken is known only from the line the program prints.
    test::ChildProcess qrv(test::QrvBinary(),
                           Args({"--speed", "fast", "--control", "tcp://127.0.0.1:0",
                                 "--screen-file", root + "/s.txt"}));
    const std::string line = qrv.waitForLine("control ");
    ASSERT_EQ(line.rfind("control tcp://127.0.0.1:", 0), 0u) << qrv.output() << qrv.errors();
    // Drops the eight characters of "control " and keeps the URL.
    const std::string url = line.substr(8);
    // Wait until start-up has drawn the mode line, then end the program with a key.
    std::string screen;
    // Host time, not simulated time: the child is a separate process. The limit keeps a start-up
    // that hangs from blocking the test, and the check after the loop then reports the last screen
    // seen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (screen.find("STANDBY") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polling a condition
        screen = test::TcpRequest(url, "screen");
    }
    EXPECT_NE(screen.find("Meas. Status: STANDBY"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Calibration File: FOUND"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Sensor Calibration File: FOUND"), std::string::npos) << screen;
    EXPECT_EQ(test::TcpRequest(url, "frobnicate"), "err unknown request 'frobnicate'");
    EXPECT_EQ(test::TcpRequest(url, "key q"), "ok");
    EXPECT_EQ(qrv.wait(), 0);
    // On an orderly end the screen file is written, and it holds the last screen.
    EXPECT_NE(test::ReadHostFile(root + "/s.txt").find("STANDBY"), std::string::npos);
}

TEST_F(QrvProcess, TerminationSignalsEndTheProgramInOrder) {
    ASSERT_EQ(test::Run(test::QrvBinary(), {"--seed", "3", "--root", root}).status, 0);
    // Every signal gets a new process on the same installation, so the second pass also shows that
    // the first left it fit to start again.
    for (int sig : {SIGTERM, SIGINT}) {
        test::ChildProcess qrv(test::QrvBinary(), Args({"--control", "tcp://127.0.0.1:0"}));
        const std::string line = qrv.waitForLine("control ");
        ASSERT_FALSE(line.empty());
        // The answer proves that the program is up and serving requests before the signal is sent.
        // A signal that came earlier could find no handler yet and kill the process, which would
        // not give status 0.
        ASSERT_EQ(test::TcpRequest(line.substr(8), "time").rfind("ok ", 0), 0u);
        qrv.signal(sig);
        EXPECT_EQ(qrv.wait(), 0) << "signal " << sig;
    }
}

TEST_F(QrvProcess, PowerCutEndsTheProcessAtOnce) {
    ASSERT_EQ(test::Run(test::QrvBinary(), {"--seed", "3", "--root", root}).status, 0);
    test::ChildProcess qrv(test::QrvBinary(), Args({"--control", "tcp://127.0.0.1:0",
                                                    "--screen-file", root + "/s.txt"}));
    const std::string line = qrv.waitForLine("control ");
    ASSERT_FALSE(line.empty());
    // The request is still answered before the process goes, so the client does not see a broken
    // connection.
    EXPECT_EQ(test::TcpRequest(line.substr(8), "power-cut"), "ok");
    EXPECT_EQ(qrv.wait(), 0);
    // This is the difference from an end by key, where the same option does produce the file.
    EXPECT_FALSE(std::filesystem::exists(root + "/s.txt")) << "nothing is stored on a power cut";
}

} // namespace
