// Whatever names and selectors a host sends, nothing outside the installation's root is read or
// written: a directory beside the root, reachable by traversal and by links placed under the
// root, is watched while hostile uploads and downloads are tried.
#include "platform/platform_setup.h"
#include "tests/transfer/transfer_support.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace transfer_test;
namespace fs = std::filesystem;

std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[e.path().string()] = e.is_regular_file() ? test::ReadHostFile(e.path()) : "<dir>";
    return files;
}

struct PathSafetyTest : ::testing::Test {
    TransferBench bench;
    const std::string beside = test::MakeTempDir("beside");
    const std::string besideName = fs::path(beside).filename().string();
    void SetUp() override {
        bench.qrv.writeMinimalInstallation();
        std::ofstream(beside + "/SECRET.TXT") << "secret";
        fs::create_directories(beside + "/SUB");
        const std::string data = bench.qrv.root() + "/QRV/QRVDATA/";
        fs::create_symlink(beside + "/SECRET.TXT", data + "LINK.DAT");
        fs::create_symlink(beside, data + "LINKDIR");
        fs::create_symlink(beside + "/NEW.DAT", data + "DANGLE.DAT");
        fs::create_symlink(beside, bench.qrv.root() + "/QRV/OUTSIDE");
        fs::create_directories(data + "SUBDIR");
    }
    void TearDown() override { test::RemoveTree(beside); }

    std::vector<std::pair<int, std::string>> hostileRequests() const {
        const std::string up = "..\\..\\..\\" + besideName;
        return {
            {0, up + "\\SECRET.TXT"},
            {0, "..\\..\\..\\" + besideName + "\\NEW.DAT"},
            {2, "../" + besideName + "/NEW.DAT"},
            {0, beside + "/NEW.DAT"}, // absolute host path
            {1, "C:\\QRV\\QRV.CFG"},
            {1, "C:QRV.CFG"},
            {1, "D:NEW.DAT"},
            {0, "LINKDIR\\SECRET.TXT"},
            {0, "LINKDIR/NEW.DAT"},
            {1, "OUTSIDE\\NEW.DAT"},
            {0, "LINK.DAT"},   // a link to a file outside
            {0, "DANGLE.DAT"}, // a link to a file that does not exist yet
            {1, "OUTSIDE"},
            {0, "SUBDIR"}, // a directory
            {1, "QRVDATA"},
            {0, ""},
            {0, ".."},
            {0, "LONGNAME1.DAT"},
            {0, "NEW\x01.DAT"},
            {0, "M:..\\..\\NEW.DAT"},
            {0, "M:" + up + "\\SECRET.TXT"},
            {3, "NEW.DAT"},
            {255, "NEW.DAT"},
        };
    }
};

TEST_F(PathSafetyTest, HostileUploadsWriteNothingAndHostileDownloadsReadNothing) {
    const auto before = Snapshot(beside);
    const auto rootBefore = Snapshot(bench.qrv.root());
    for (const auto& [selector, name] : hostileRequests()) {
        SCOPED_TRACE(std::to_string(selector) + " \"" + name + "\"");
        bench.upload(selector, name, "HOSTILE");
        EXPECT_EQ(bench.open(selector, name), 0);
        bench.command('T', '2', {100}, 1);
        ASSERT_EQ(bench.peer.frames.size(), 1u);
        EXPECT_TRUE(bench.peer.frames[0].empty());
        bench.command('G', '5', {});
        EXPECT_EQ(platform::OpenFileCount(), 0);
    }
    EXPECT_EQ(Snapshot(beside), before);
    EXPECT_EQ(Snapshot(bench.qrv.root()), rootBefore);
    // The same bench still takes a plain name.
    bench.upload(0, "GOOD.DAT", "good");
    EXPECT_EQ(bench.download(0, "GOOD.DAT"), "good");
}

// E3 with every selector, then T7 and E1 over indices in and far outside the table: the links
// placed under the root are neither listed, sized nor deleted, and nothing beside the root changes.
TEST_F(PathSafetyTest, ListingsSizesAndDeletionsStayInsideTheRoot) {
    bench.qrv.writeFile("QRV/QRVDATA/REAL.DAT", "12345");
    const auto before = Snapshot(beside);
    auto indices = [](std::initializer_list<int32_t> list) {
        Bytes message;
        for (int32_t i : list)
            for (int shift = 0; shift < 32; shift += 8)
                message.push_back(uint8_t(uint32_t(i) >> shift));
        return message;
    };
    auto sendIndices = [&](char letter, char sub, const Bytes& message, int replies) {
        const uint16_t k = uint16_t(message.size() / 4);
        bench.peer.frames.clear();
        bench.peer.sendData(CommandData(letter, sub, {uint8_t(k), uint8_t(k >> 8)}));
        Bytes segment(1 + message.size() + 1, 0);
        segment[0] = uint8_t(message.size());
        for (size_t i = 0; i < message.size(); ++i)
            segment[1 + i] = message[i];
        bench.peer.sendCommand(segment, replies);
        EXPECT_TRUE(bench.serve());
    };
    for (int selector : {0, 1, 2, 3, 255}) {
        SCOPED_TRACE(selector);
        bench.command('E', '3', {uint8_t(selector)}, 1);
        const auto messages = bench.peer.segmentedMessages();
        ASSERT_FALSE(messages.empty());
        const std::string listing(messages.back().begin(), messages.back().end());
        for (const char* hidden : {"LINK.DAT", "LINKDIR", "DANGLE.DAT", "OUTSIDE", "SECRET"})
            EXPECT_EQ(listing.find(hidden), std::string::npos) << hidden;
        const Bytes all = indices({-2147483647 - 1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 1000, 2147483647});
        sendIndices('T', '7', all, 1);
        ASSERT_EQ(bench.peer.frames.size(), 1u);
        if (selector == 0) {
            EXPECT_EQ(hostlink_test::Int32At(bench.peer.frames[0], 0), 5); // REAL.DAT alone
        }
        sendIndices('E', '1', all, 0);
        EXPECT_EQ(platform::OpenFileCount(), 0);
    }
    EXPECT_EQ(Snapshot(beside), before);
    EXPECT_FALSE(bench.qrv.exists("QRV/QRVDATA/REAL.DAT")); // the listed plain file went
    const std::string data = bench.qrv.root() + "/QRV/QRVDATA/";
    for (const char* link : {"LINK.DAT", "LINKDIR", "DANGLE.DAT"})
        EXPECT_TRUE(fs::is_symlink(data + link)) << link;
}

} // namespace
