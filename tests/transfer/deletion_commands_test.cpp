// Deletions through the host link: chosen listed files (E1), all stored data (T3) with its state
// visible to T4 while it runs; and the restart (J4), which stores the open data files first.
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "hostlink/file_transfer.h"
#include "platform/platform_setup.h"
#include "tests/transfer/transfer_support.h"
#include <gtest/gtest.h>

namespace {

using namespace transfer_test;

void Store(const char* name, const std::string& bytes) {
    ASSERT_EQ(
        StoreDataFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())),
        1);
}

struct DeletionTest : ::testing::Test {
    TransferBench bench;
    void SetUp() override {
        bench.qrv.world().scenario.put("disk.free_kb", 2000000);
        State.DiskLimitOnClose = 921000;
        State.DiskLimitPerSecond = 771000;
        CreateDataDirectories();
        bench.qrv.writeFile("QRV/QRVDATA/A.TXT", "a");
        bench.qrv.writeFile("QRV/QRVDATA/B.TXT", "b");
        bench.qrv.writeFile("QRV/KEEP.CFG", "k");
        Store("S.MET", "stored");
    }
    // E1 with k announced and the given indices as its segmented message.
    void deleteListed(int k, const std::vector<int32_t>& indices) {
        Bytes message;
        for (int32_t i : indices)
            for (int shift = 0; shift < 32; shift += 8)
                message.push_back(uint8_t(uint32_t(i) >> shift));
        bench.peer.sendData(CommandData('E', '1', {uint8_t(k), uint8_t(k >> 8)}));
        // One segment per 200 bytes, as a host sends them.
        for (size_t at = 0; at < message.size() || at == 0; at += 200) {
            const size_t c = std::min<size_t>(200, message.size() - at);
            Bytes segment{uint8_t(c)};
            segment.resize(1 + c);
            for (size_t j = 0; j < c; ++j)
                segment[1 + j] = message[at + j];
            segment.push_back(at + c < message.size() ? 1 : 0);
            bench.peer.sendData(segment);
            if (message.empty()) break;
        }
        EXPECT_TRUE(bench.serve());
    }
    void list(int selector) { bench.command('E', '3', {uint8_t(selector)}, 1); }
};

TEST_F(DeletionTest, E1DeletesThePlainFilesChosenFromTheListingAndNothingElse) {
    list(0); // A.TXT, B.TXT, M:S.MET
    deleteListed(2, {0, 2});
    EXPECT_FALSE(bench.qrv.exists("QRV/QRVDATA/A.TXT"));
    EXPECT_TRUE(bench.qrv.exists("QRV/QRVDATA/B.TXT"));
    EXPECT_EQ(StoredFileSize("M:S.MET"), 6); // stored files only go with T3
    EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(DeletionTest, E1WithIndicesBeyondTheListingOrCountsThatDisagreeDeletesNothing) {
    const struct {
        const char* label;
        int k;
        std::vector<int32_t> indices;
    } cases[] = {
        {"more indices than the listing", 3, {3, 4, 1000000}},
        {"negative indices", 2, {-1, int32_t(0x80000000)}},
        {"k larger than the message", 3, {0, 1}},
        {"k smaller than the message", 1, {0, 1}},
        {"k of zero", 0, {}},
        {"negative k", -1, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        list(0);
        deleteListed(c.k, c.indices);
        EXPECT_TRUE(bench.qrv.exists("QRV/QRVDATA/A.TXT"));
        EXPECT_TRUE(bench.qrv.exists("QRV/QRVDATA/B.TXT"));
        EXPECT_TRUE(bench.qrv.exists("QRV/KEEP.CFG"));
        EXPECT_EQ(platform::OpenFileCount(), 0);
    }
    // The listing of another selector decides which directory an index names.
    list(1);
    deleteListed(1, {0});
    EXPECT_TRUE(bench.qrv.exists("QRV/QRVDATA/A.TXT"));
}

TEST_F(DeletionTest, T4AnswersOneWhileT3DeletesAndZeroAfterwards) {
    for (const char* name : {"1.LV0", "2.BRT", "3.HKD"})
        Store(name, Pattern(100));
    // The host asks T4 while the instrument takes T3: its request waits on the line when the
    // deletion's first poll looks.
    bench.peer.frames.clear();
    bench.peer.sendCommand(CommandData('T', '4', {}), 1);
    bench.settle();
    RunCommand('T', '3');
    EXPECT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], Bytes{1}); // answered from inside the deletion
    bench.command('T', '4', {}, 1);
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], Bytes{0});
    EXPECT_EQ(StoredFileSize("M:2.BRT"), 0);
    EXPECT_FALSE(bench.qrv.exists("QRV/QRVDATA/MET/MET.DAT"));
    EXPECT_TRUE(bench.qrv.exists("QRV/QRVDATA/A.TXT"));
}

TEST_F(DeletionTest, J4StoresTheOpenDataFilesBeforeTheReset) {
    std::strcpy(DataFiles.CurrentFileName, "21031512");
    BeginDataFile(DATA_KIND_HKD);
    ASSERT_EQ(AppendHkdRecord(819267200), 1);
    EXPECT_THROW(RunCommand('J', '4'), platform::SystemReset);
    EXPECT_GT(StoredFileSize("M:21031512.HKD"), 0);
    EXPECT_EQ(DataFileIsOpen(DATA_KIND_HKD), 0);
}

} // namespace
