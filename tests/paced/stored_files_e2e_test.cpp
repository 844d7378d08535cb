// qrvctl against the instrument on the simulator, paced to wall time: files stored by the
// writers are listed as "M:" names, fetched byte for byte by `download --all` and decoded.
#include "core/state.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "host/data_file_reader.h"
#include "platform/platform_setup.h"
#include "tests/support/process.h"
#include "tests/support/sim_instrument.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <span>
#include <thread>

namespace {

std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Stores BRT, HKD and MET files as a measurement would, in the instrument's own thread.
void StoreSomeFiles() {
    DataFiles.HkdMask = 0x2B;
    for (int period = 0; period < 2; ++period) {
        std::snprintf(DataFiles.CurrentFileName, sizeof DataFiles.CurrentFileName, "2612180%d",
                      period);
        for (int32_t kind : {DATA_KIND_BRT, DATA_KIND_HKD, DATA_KIND_MET})
            BeginDataFile(kind);
        for (int r = 0; r < 3 + period; ++r) {
            float values[MAX_CHANNELS + 1];
            for (int i = 0; i < MAX_CHANNELS; ++i)
                values[i] = 250.0f + float(r + i);
            values[State.ChannelCountRx1 + State.ChannelCountRx2] = PackAngles(30.0f, 180.0f);
            AppendBrtRecord(values, State.CurrentTime + r, 0);
            AppendHkdRecord(State.CurrentTime + r);
            AppendMetRecord(values, State.CurrentTime + r, 0);
        }
        StoreOpenDataFiles();
    }
}

TEST(StoredFilesEndToEnd, FilesListsDownloadsAllByteForByteAndDecodes) {
    for (const char* cableName : {"six", "two"}) {
        SCOPED_TRACE(cableName);
        test::SimInstrument qrv;
        qrv.writeMinimalInstallation(3);
        qrv.writeFile("QRV/QRVDATA/NOTE.TXT", "plain file beside the containers");
        qrv.world().clock.setSpeed(sim::Speed::Realtime);
        ASSERT_EQ(qrv.world().openHostLink("rfc2217://127.0.0.1:0", "", cableName), "");
        const std::string url = qrv.world().hostLinkUrl();
        std::atomic<bool> stored{false};
        bool started = false;
        qrv.world().clock.addServiceHook([&] {
            if (started || platform::RowWriteCount(20) == 0) return;
            started = true;
            StoreSomeFiles();
            stored = true;
        });
        int status = -1;
        std::thread instrument([&] { status = qrv.runMain(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stored && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(stored);

        const std::vector<std::string> link = {"--link",  url,         "--cable",
                                               cableName, "--timeout", "20"};
        auto qrvctl = [&](std::vector<std::string> args) {
            args.insert(args.begin(), link.begin(), link.end());
            return test::Run(test::QrvctlBinary(), args, 120);
        };
        const test::RunResult files = qrvctl({"files", "--json"});
        ASSERT_EQ(files.status, 0) << files.err;
        const auto listed = nlohmann::json::parse(files.out);
        std::vector<std::string> names;
        for (const auto& f : listed)
            names.push_back(f["name"]);
        EXPECT_EQ(names, (std::vector<std::string>{"NOTE.TXT", "M:26121800.HKD", "M:26121801.HKD",
                                                   "M:26121800.MET", "M:26121801.MET",
                                                   "M:26121800.BRT", "M:26121801.BRT"}));

        const std::string dir = test::MakeTempDir("download");
        const test::RunResult all = qrvctl({"download", "--all", dir});
        ASSERT_EQ(all.status, 0) << all.err;
        for (const char* kind : {"HKD", "MET", "BRT"}) {
            const std::string base = std::string("QRV/QRVDATA/") + kind + "/" + kind;
            const std::string data = qrv.readFile(base + ".DAT");
            const auto entries = qrvhost::ParseFileList(Span(qrv.readFile(base + ".FN")));
            ASSERT_EQ(entries.size(), 2u);
            for (const auto& e : entries)
                EXPECT_EQ(test::ReadHostFile(dir + "/" + e.name),
                          data.substr(size_t(e.offset), size_t(e.size)))
                    << e.name;
        }
        EXPECT_EQ(test::ReadHostFile(dir + "/NOTE.TXT"), "plain file beside the containers");
        // A second run finds everything there already.
        const test::RunResult again = qrvctl({"download", "--all", dir});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_NE(again.out.find("7 already there"), std::string::npos) << again.out;

        const test::RunResult decoded =
            test::Run(test::QrvctlBinary(), {"decode", dir + "/26121801.BRT", "--csv"});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(decoded.out.rfind("time,rain,Tb ", 0), 0u) << decoded.out;
        EXPECT_EQ(std::count(decoded.out.begin(), decoded.out.end(), '\n'), 5);
        EXPECT_NE(decoded.out.find("Z,0,"), std::string::npos) << decoded.out;
        EXPECT_NE(decoded.out.find(",30,180\n"), std::string::npos) << decoded.out;

        platform::RequestTerminate();
        instrument.join();
        EXPECT_EQ(status, 0);
        test::RemoveTree(dir);
    }
}

} // namespace
