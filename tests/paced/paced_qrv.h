// A qrv process on the simulator, paced to real time, with its host link on RFC 2217 and its
// control channel on loopback, for the tests that drive it with qrvctl. The installation is the
// type 3 one of type3_installation.h; a test adds its own files before start().
#pragma once

#include "tests/paced/type3_installation.h"
#include "tests/support/process.h"
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace pacedtest {

class PacedQrv : public ::testing::Test {
  protected:
    explicit PacedQrv(const char* tag) : root(test::MakeTempDir(tag)) {
        write("QRV/RAD.ID", "3\r\n");
        write("QRV/QRV.CFG", Type3HardwareConfig());
        std::filesystem::create_directories(root + "/QRV/QRVDATA");
    }
    ~PacedQrv() override { test::RemoveTree(root); }

    void write(const std::string& relative, const std::string& bytes) {
        const auto path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) const {
        return test::ReadHostFile(root + "/" + relative);
    }

    // Starts qrv and waits until its start-up is over. Start-up already serves the host, but it
    // also reads the batch's progress and the recovery state late, so a test that drove the
    // instrument before the main loop would race with it.
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--root",      root,
                                         "--console",   "none",
                                         "--speed",     "realtime",
                                         "--host-link", "rfc2217://127.0.0.1:0",
                                         "--control",   "tcp://127.0.0.1:0"};
        args.insert(args.end(), extra.begin(), extra.end());
        qrv = std::make_unique<test::ChildProcess>(test::QrvBinary(), args);
        const std::string host = qrv->waitForLine("host-link ");
        ASSERT_FALSE(host.empty()) << qrv->errors();
        link = host.substr(std::string("host-link ").size());
        const std::string control = qrv->waitForLine("control ");
        ASSERT_FALSE(control.empty()) << qrv->errors();
        controlUrl = control.substr(std::string("control ").size());
        ASSERT_TRUE(waitForMainLoop()) << test::TcpRequest(controlUrl, "screen");
    }

    test::RunResult qrvctl(std::vector<std::string> args) {
        std::vector<std::string> all = {"--link", link, "--timeout", "60"};
        all.insert(all.end(), args.begin(), args.end());
        return test::Run(test::QrvctlBinary(), all, 180.0);
    }

    // A scenario value of the simulated world, read on the control channel.
    double live(const std::string& name) {
        const std::string reply = test::TcpRequest(controlUrl, "get " + name);
        EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
        return reply.size() > 3 ? std::stod(reply.substr(3)) : -1000.0;
    }

    std::string root, link, controlUrl;
    std::unique_ptr<test::ChildProcess> qrv;

  private:
    // The measurement status row appears when start-up hands over to the main loop.
    bool waitForMainLoop() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string reply = test::TcpRequest(controlUrl, "screen");
            if (reply.rfind("ok ", 0) == 0) {
                const auto rows = nlohmann::json::parse(reply.substr(3));
                if (rows.size() > 12 &&
                    rows[12].get<std::string>().find("Meas. Status:") != std::string::npos)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

} // namespace pacedtest
