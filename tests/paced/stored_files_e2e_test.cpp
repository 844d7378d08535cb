// qrvctl against the instrument on the simulator: after a measurement run (in fast mode) the
// clock follows wall time, and the files the run stored are listed as "M:" names, fetched byte
// for byte by `download --all` and decoded.
#include "core/state.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "host/data_file_reader.h"
#include "host/lib/mdf_builder.h"
#include "measure/measurement_files.h"
#include "platform/platform_setup.h"
#include "tests/support/process.h"
#include "tests/support/sim_instrument.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <span>
#include <thread>

namespace {

// Runs a whole measurement on a simulated instrument inside the test process, then lets the qrvctl
// program list, download and decode what was stored. InstallRun puts the definition in place
// before runMain() starts on its own thread; a clock hook requests the run and reports its end
// through a shared flag. After that the test thread works over the host link until it asks the
// instrument to terminate and joins it. Span only views the string's bytes, so the string must
// outlive the view; a temporary lasts just to the end of the full expression.
std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A definition of twenty seconds at the zenith that records brightness temperatures,
// meteorology and housekeeping every second.
void InstallRun(test::SimInstrument& qrv) {
    const qrvhost::MdfDescription d = qrvhost::ParseMdfDescription(nlohmann::json::parse(R"json({
      "Name": "e2e.mdf",
      "Products": [0, 0, 0, 43, 0, 0, 0, 0, 0, 3, 0, 0, 3],
      "IntegrationTimes": {"HKD": 1, "MET": 1, "BRT": 1},
      "DataFileName": "E2ERUN",
      "UtcFlag": 1, "TerminationMode": 0, "StopMode": 0, "Duration": 20,
      "StoreData": 1, "AutonomousOperation": 1, "ScanMode": 0, "ConstantAngle": 90.0
    })json"));
    const qrvhost::Bytes file = qrvhost::BuildMdfFile(d);
    qrv.writeFile("QRV/MDF1", std::string(file.begin(), file.end()));
    // The batch is set up directly in the instrument's global state instead of by an upload. Names
    // count from 0 and files from 1, so MdfNames[0] belongs to QRV/MDF1.
    Batch.MdfCount = 1;
    std::strcpy(Batch.MdfNames[0], "e2e.mdf");
    WriteMdfNames();
}

TEST(StoredFilesEndToEnd, FilesListsDownloadsAllByteForByteAndDecodes) {
    for (const char* cableName : {"six", "two"}) {
        SCOPED_TRACE(cableName);
        test::SimInstrument qrv;
        qrv.writeMinimalInstallation(3);
        qrv.writeFile("QRV/QRVDATA/NOTE.TXT", "plain file beside the containers");
        // Port 0 lets the system pick a free port, so the URL has to be read back after opening.
        ASSERT_EQ(qrv.world().openHostLink("rfc2217://127.0.0.1:0", "", cableName), "");
        const std::string url = qrv.world().hostLinkUrl();
        InstallRun(qrv);
        // The run goes in fast mode; once it has stored its files, the clock follows wall time
        // for the host.
        qrv.world().clock.setSpeed(sim::Speed::Fast);
        // The hook sets this flag while the test thread polls it, hence the atomic; the two plain
        // flags are used only inside the hook.
        std::atomic<bool> stored{false};
        bool requested = false, running = false;
        qrv.world().clock.addServiceHook([&] {
            // Nothing happens until screen row 20 has been written, and nothing more once the run
            // is stored, so the request and the change of speed each happen once.
            if (stored || platform::RowWriteCount(20) == 0) return;
            if (!requested) {
                requested = true;
                Batch.BatchRepetitions = 1;
                State.OperatingMode = MODE_MEASUREMENT_REQUESTED;
            }
            if (State.OperatingMode == MODE_RUNNING) running = true;
            // Standby is also the mode outside a run, so it counts as the end only after
            // MODE_RUNNING has been seen.
            if (running && State.OperatingMode == MODE_STANDBY) {
                // The speed changes before the flag is set, so the test thread never starts qrvctl
                // while the clock is still in fast mode.
                qrv.world().clock.setSpeed(sim::Speed::Realtime);
                stored = true;
            }
        });
        // Written by the instrument thread and read only after join(), so it needs no atomic. The
        // -1 cannot be mistaken for a successful return.
        int status = -1;
        std::thread instrument([&] { status = qrv.runMain(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stored && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(stored);

        const std::vector<std::string> link = {"--link",  url,         "--cable",
                                               cableName, "--timeout", "20"};
        auto qrvctl = [&](std::vector<std::string> args) {
            // The link options go in front of the command: {"files", "--json"} becomes --link,
            // --cable and --timeout with their values, then files --json.
            args.insert(args.begin(), link.begin(), link.end());
            return test::Run(test::QrvctlBinary(), args, 120);
        };
        const test::RunResult files = qrvctl({"files", "--json"});
        ASSERT_EQ(files.status, 0) << files.err;
        const auto listed = nlohmann::json::parse(files.out);
        std::vector<std::string> names;
        for (const auto& f : listed)
            names.push_back(f["name"]);
        // The comparison covers the order too: the plain file comes first without a prefix, then
        // the container entries with "M:".
        EXPECT_EQ(names, (std::vector<std::string>{"NOTE.TXT", "M:E2ERUN.HKD", "M:E2ERUN.MET",
                                                   "M:E2ERUN.BRT"}));

        const std::string dir = test::MakeTempDir("download");
        const test::RunResult all = qrvctl({"download", "--all", dir});
        ASSERT_EQ(all.status, 0) << all.err;
        for (const char* kind : {"HKD", "MET", "BRT"}) {
            // For HKD this gives QRV/QRVDATA/HKD/HKD: the .DAT file holds the data and the .FN
            // file lists each entry's name, offset and size, which cut the expected bytes out of
            // the data.
            const std::string base = std::string("QRV/QRVDATA/") + kind + "/" + kind;
            const std::string data = qrv.readFile(base + ".DAT");
            const auto entries = qrvhost::ParseFileList(Span(qrv.readFile(base + ".FN")));
            ASSERT_EQ(entries.size(), 1u);
            for (const auto& e : entries)
                EXPECT_EQ(test::ReadHostFile(dir + "/" + e.name),
                          data.substr(size_t(e.offset), size_t(e.size)))
                    << e.name;
        }
        EXPECT_EQ(test::ReadHostFile(dir + "/NOTE.TXT"), "plain file beside the containers");
        // A second run finds everything there already.
        const test::RunResult again = qrvctl({"download", "--all", dir});
        ASSERT_EQ(again.status, 0) << again.err;
        // The four are NOTE.TXT and the three container entries.
        EXPECT_NE(again.out.find("4 already there"), std::string::npos) << again.out;

        // Named files: one fetched, one that is not there fails by name and leaves no file.
        const std::string named = test::MakeTempDir("named");
        const test::RunResult one =
            qrvctl({"download", "M:E2ERUN.MET", "M:NOPE.MET", "--to", named});
        // One missing name makes the whole command fail with status 1, yet the other file must
        // still arrive complete.
        EXPECT_EQ(one.status, 1);
        EXPECT_NE(one.err.find("M:NOPE.MET"), std::string::npos) << one.err;
        EXPECT_EQ(test::ReadHostFile(named + "/E2ERUN.MET"),
                  test::ReadHostFile(dir + "/E2ERUN.MET"));
        EXPECT_FALSE(std::filesystem::exists(named + "/NOPE.MET"));
        test::RemoveTree(named);

        // Decoding works on the downloaded copy, so it is run without the link options.
        const test::RunResult decoded =
            test::Run(test::QrvctlBinary(), {"decode", dir + "/E2ERUN.BRT", "--csv"});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(decoded.out.rfind("time,rain,Tb ", 0), 0u) << decoded.out;
        const auto brt = qrvhost::ParseDataFile(Span(test::ReadHostFile(dir + "/E2ERUN.BRT")));
        // Twenty seconds at one sample per second give about 20 samples; the bound leaves room for
        // a few less.
        EXPECT_GE(brt.samples, 15);
        // One line for the header and one for each sample: 15 samples make 16 line ends.
        EXPECT_EQ(std::count(decoded.out.begin(), decoded.out.end(), '\n'), brt.samples + 1);
        EXPECT_NE(decoded.out.find("Z,0,"), std::string::npos) << decoded.out;
        EXPECT_NE(decoded.out.find(",90,0\n"), std::string::npos) << decoded.out;

        // The instrument has to keep running until the last command over the link is done; only
        // then is it told to stop.
        platform::RequestTerminate();
        instrument.join();
        EXPECT_EQ(status, 0);
        test::RemoveTree(dir);
    }
}

} // namespace
