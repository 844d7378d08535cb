// qrvctl's mirror and azimuth commands against qrv on the simulator with the azimuth positioner
// attached, paced to real time over RFC 2217 on loopback; the control channel tells where the
// axes truly stand.
#include "tests/paced/type3_installation.h"
#include "tests/support/process.h"
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace {

class QrvctlPositioner : public ::testing::Test {
  protected:
    QrvctlPositioner() : root(test::MakeTempDir("qrvctl-positioner")) {
        write("QRV/RAD.ID", "3\r\n");
        write("QRV/QRV.CFG", pacedtest::Type3HardwareConfig());
        write("scenario.json", R"({"peripherals": {"azimuth": 1}, "azimuth": {"baud": 19200}})");
    }
    ~QrvctlPositioner() override { test::RemoveTree(root); }

    void write(const std::string& relative, const std::string& bytes) {
        const auto path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    void start() {
        qrv = std::make_unique<test::ChildProcess>(
            test::QrvBinary(),
            std::vector<std::string>{"--root", root, "--console", "none", "--speed", "realtime",
                                     "--scenario", root + "/scenario.json", "--host-link",
                                     "rfc2217://127.0.0.1:0", "--control", "tcp://127.0.0.1:0"});
        const std::string host = qrv->waitForLine("host-link ");
        ASSERT_FALSE(host.empty()) << qrv->errors();
        link = host.substr(std::string("host-link ").size());
        const std::string control = qrv->waitForLine("control ");
        ASSERT_FALSE(control.empty()) << qrv->errors();
        controlUrl = control.substr(std::string("control ").size());
    }

    test::RunResult qrvctl(std::vector<std::string> args) {
        std::vector<std::string> all = {"--link", link, "--timeout", "60"};
        all.insert(all.end(), args.begin(), args.end());
        return test::Run(test::QrvctlBinary(), all, 180.0);
    }
    double live(const std::string& name) {
        const std::string reply = test::TcpRequest(controlUrl, "get " + name);
        EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
        return reply.size() > 3 ? std::stod(reply.substr(3)) : -1000.0;
    }

    std::string root, link, controlUrl;
    std::unique_ptr<test::ChildProcess> qrv;
};

TEST_F(QrvctlPositioner, MovesTheMirrorsAndTheAzimuthAndReportsWhereTheyStand) {
    start();
    // Start-up serves the host while it references; the moves wait for it to have found both.
    bool ready = false;
    for (int i = 0; i < 60 && !ready; ++i) {
        const auto status = qrvctl({"--json", "status"});
        if (status.status == 0) {
            const auto s = nlohmann::json::parse(status.out);
            ready = s["ElevationOk"] == 1 && s["AzimuthPresent"] == 1;
        }
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(ready);
    auto moved = qrvctl({"--json", "move", "elevation", "30"});
    ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_NEAR(nlohmann::json::parse(moved.out)["Elevation"].get<double>(), 30.0, 0.01);
    EXPECT_NEAR(live("mirror.elevation"), 30.0, 1e-3);

    auto azimuth = qrvctl({"--json", "azimuth", "move", "135.5"});
    ASSERT_EQ(azimuth.status, 0) << azimuth.out << azimuth.err;
    const auto a = nlohmann::json::parse(azimuth.out);
    EXPECT_NEAR(a["Azimuth"].get<double>(), 135.5, 0.01);
    EXPECT_EQ(a["LastArrival"], 0);
    EXPECT_TRUE(a["Referenced"].get<bool>());
    EXPECT_NEAR(live("azimuth.angle"), 135.5, 0.2);

    auto reference = qrvctl({"reference"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    EXPECT_NE(reference.out.find("elevation -90.00"), std::string::npos) << reference.out;
    EXPECT_NEAR(live("mirror.elevation"), -90.0, 1e-3);

    auto bad = qrvctl({"move", "elevation", "200"});
    EXPECT_EQ(bad.status, 2) << bad.out << bad.err;
    qrv->signal(SIGTERM);
    EXPECT_EQ(qrv->wait(), 0);
}

} // namespace
