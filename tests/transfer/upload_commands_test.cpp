// Uploads straight through the handlers: the 2000000-byte buffer and its flushes, completion and
// abandonment, and requests that must leave every file as it was.
#include "hostlink/file_transfer.h"
#include "platform/platform_setup.h"
#include "tests/transfer/transfer_support.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace transfer_test;
namespace fs = std::filesystem;

struct UploadTest : ::testing::Test {
    test::SimInstrument qrv;
    void SetUp() override {
        qrv.writeFile("QRV/QRVDATA/KEEP.DAT", "old");
        qrv.writeFile("QRV/QRV.CFG", "configuration");
    }
    uintmax_t sizeOf(const std::string& relative) {
        std::error_code ec;
        const uintmax_t n = fs::file_size(qrv.root() + "/" + relative, ec);
        return ec ? uintmax_t(-1) : n;
    }
    bool strayUpload() {
        return qrv.exists("QRV/QRVDATA/.UPLOAD") || qrv.exists("QRV/.UPLOAD") ||
               qrv.exists(".UPLOAD");
    }
};

TEST_F(UploadTest, FourAndAHalfMegabytesGoOutInTwoFlushesOfTwoMillionAndAFinalHalfMillion) {
    const std::string content = Pattern(4500000);
    RunCommand('C', '2', NameRequest(0, "BIG.DAT"));
    const std::string partial = "QRV/QRVDATA/.UPLOAD";
    size_t at = 0;
    auto send = [&](size_t until) {
        for (; at < until; at += 200)
            Block(content.substr(at, 200));
    };
    send(2000000);
    EXPECT_FALSE(qrv.exists(partial)); // the buffer is full, nothing written yet
    EXPECT_EQ(Transfer.UploadCount, 2000000);
    send(2000200);
    EXPECT_EQ(sizeOf(partial), 2000000u);
    EXPECT_EQ(Transfer.UploadCount, 200);
    send(4000000);
    EXPECT_EQ(sizeOf(partial), 2000000u);
    send(4000200);
    EXPECT_EQ(sizeOf(partial), 4000000u);
    send(4500000);
    EXPECT_EQ(Transfer.UploadCount, 500000);
    EXPECT_FALSE(qrv.exists("QRV/QRVDATA/BIG.DAT"));
    RunCommand('C', '1', {1});
    EXPECT_EQ(qrv.readFile("QRV/QRVDATA/BIG.DAT"), content);
    EXPECT_FALSE(strayUpload());
    EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(UploadTest, CompletingEmptyAndSmallUploadsCreatesOrReplacesTheTarget) {
    UploadDirect(0, "EMPTY.DAT", "");
    EXPECT_TRUE(qrv.exists("QRV/QRVDATA/EMPTY.DAT"));
    EXPECT_EQ(sizeOf("QRV/QRVDATA/EMPTY.DAT"), 0u);
    // An existing target, read-only and named in another case, is replaced.
    fs::permissions(qrv.root() + "/QRV/QRV.CFG", fs::perms::owner_write, fs::perm_options::remove);
    UploadDirect(1, "qrv.cfg", "new configuration", 5);
    EXPECT_EQ(qrv.readFile("QRV/QRV.CFG"), "new configuration");
    EXPECT_FALSE(qrv.exists("QRV/qrv.cfg") && !qrv.exists("QRV/QRV.CFG"));
    UploadDirect(2, "ROOT.BIN", Pattern(201));
    EXPECT_EQ(qrv.readFile("ROOT.BIN"), Pattern(201));
    EXPECT_FALSE(strayUpload());
    EXPECT_EQ(State.HousekeepingEnabled, 0);
}

TEST_F(UploadTest, AnAbandonedOrBrokenOffUploadLeavesTheTargetAsItWasAndNoStrayFile) {
    // Abandoned with C1 0 after a flush.
    UploadDirect(0, "KEEP.DAT", Pattern(2000400), 200, 0);
    EXPECT_EQ(qrv.readFile("QRV/QRVDATA/KEEP.DAT"), "old");
    EXPECT_FALSE(strayUpload());
    EXPECT_EQ(platform::OpenFileCount(), 0);

    // The host stops after a flush; its next transfer (upload or download) clears the remains.
    for (char next : {'C', 'G'}) {
        SCOPED_TRACE(next);
        RunCommand('C', '2', NameRequest(0, "KEEP.DAT"));
        for (int i = 0; i < 10001; ++i)
            Block(Pattern(200));
        ASSERT_TRUE(strayUpload());
        RunCommand(next, next == 'C' ? '2' : '4', NameRequest(1, "QRV.CFG"));
        EXPECT_FALSE(strayUpload());
        EXPECT_EQ(qrv.readFile("QRV/QRVDATA/KEEP.DAT"), "old");
        RunCommand('G', '5');
        EXPECT_EQ(platform::OpenFileCount(), 0);
    }

    // A reset in the middle: the next start removes what is left.
    RunCommand('C', '2', NameRequest(0, "KEEP.DAT"));
    for (int i = 0; i < 10001; ++i)
        Block(Pattern(200));
    platform::CloseOpenFiles();
    RemoveStrayUploads();
    EXPECT_FALSE(strayUpload());
    EXPECT_EQ(qrv.readFile("QRV/QRVDATA/KEEP.DAT"), "old");
}

TEST_F(UploadTest, CommandsOutOfOrderOrWithWrongCountsChangeNothingAndLeaveNoFileOpen) {
    // T1 and C1 before any C2.
    Block("stray");
    RunCommand('C', '1', {1});
    EXPECT_FALSE(strayUpload());

    // C1 twice: the second finds no upload.
    UploadDirect(0, "KEEP.DAT", "first");
    RunCommand('C', '1', {1});
    EXPECT_EQ(qrv.readFile("QRV/QRVDATA/KEEP.DAT"), "first");
    RunCommand('C', '1', {0});
    EXPECT_EQ(qrv.readFile("QRV/QRVDATA/KEEP.DAT"), "first");

    // A block whose count disagrees with the frame (both ways) spoils the upload.
    for (int excess : {-1, 1}) {
        SCOPED_TRACE(excess);
        RunCommand('C', '2', NameRequest(0, "KEEP.DAT"));
        Block("good");
        Bytes bad{uint8_t(10 + excess)};
        bad.insert(bad.end(), 10, 'x');
        RunCommand('T', '1', bad);
        Block("more");
        RunCommand('C', '1', {1});
        EXPECT_EQ(qrv.readFile("QRV/QRVDATA/KEEP.DAT"), "first");
        EXPECT_FALSE(strayUpload());
    }
    // Parameters cut short.
    RunCommand('C', '2', {});
    RunCommand('C', '2', {0, 'A'}); // name without its terminator
    RunCommand('T', '1', {});
    RunCommand('C', '1', {});
    EXPECT_EQ(qrv.readFile("QRV/QRVDATA/KEEP.DAT"), "first");
    EXPECT_FALSE(qrv.exists("QRV/QRVDATA/A"));
    EXPECT_FALSE(strayUpload());
    EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(UploadTest, TheProgramNameOutsideTheInstallationDirectoryIsAnOrdinaryFile) {
    qrv.writeFile("QRV/QRV.EXE", "current program");
    qrv.writeFile("QRV/QRV.OLD", "previous program");
    UploadDirect(0, "QRV.EXE", "data, not a program");
    EXPECT_EQ(qrv.readFile("QRV/QRVDATA/QRV.EXE"), "data, not a program");
    EXPECT_EQ(qrv.readFile("QRV/QRV.EXE"), "current program");
    EXPECT_EQ(qrv.readFile("QRV/QRV.OLD"), "previous program");
}

} // namespace
