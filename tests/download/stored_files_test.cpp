// The stored data files seen through the link: listings with sizes (E3, G1, T7) and downloads
// of "M:" names that return exactly the bytes of a file from its container.
#include "core/state.h"
#include "datafiles/storage.h"
#include "host/data_file_reader.h"
#include "hostlink/host_link.h"
#include "platform/platform_setup.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>
#include <span>
#include <string>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

// The pattern makes a misplaced read visible. i * 31 alone repeats after 256 bytes; adding i / 251
// shifts it at each multiple of 251, the block size used below, so bytes 256 apart differ. Each
// step of the seed adds 7 to the whole pattern: with seed 1, byte 0 is 7 and byte 251 is (7781 + 7
// + 1) & 0xFF = 109.
std::string Content(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 31 + size_t(seed) * 7 + i / 251) & 0xFF);
    return s;
}

// Low byte first: 503 becomes F7 01 00 00, and -1 becomes four FF bytes.
Bytes Int32Bytes(int32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

struct StoredFilesBench : LinkBench {
    explicit StoredFilesBench(Cable cable = Cable::SixWire) : LinkBench(cable) {
        qrv.world().scenario.put("disk.free_kb", 2000000);
        CreateDataDirectories();
    }
    // A failed ASSERT_EQ leaves only this function, so the calling test still runs on.
    void store(const char* name, const std::string& bytes) {
        ASSERT_EQ(StoreDataFile(name, reinterpret_cast<const uint8_t*>(bytes.data()),
                                int32_t(bytes.size())),
                  1);
    }
    // Old frames are cleared first so that the one message counted is this reply. A missing reply
    // also returns an empty list, but it fails the count check, which tells it from a listing
    // without names.
    std::vector<std::string> list(int selector) {
        peer.frames.clear();
        peer.sendData(Command('E', '3', {uint8_t(selector)}));
        EXPECT_TRUE(serve());
        const auto messages = peer.segmentedMessages();
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? std::vector<std::string>{}
                                : qrvhost::ParseNameListing(messages[0]);
    }
    // Returns -1 when the reply is not a single frame of four bytes, which keeps a broken reply
    // apart from the 0 that the tests expect for unknown files.
    int32_t frameInt32(const Bytes& command) {
        peer.frames.clear();
        peer.sendCommand(command, 1);
        EXPECT_TRUE(serve());
        if (peer.frames.size() != 1 || peer.frames[0].size() != 4) return -1;
        return Int32At(peer.frames[0], 0);
    }
    int32_t sizeOf(int32_t index) {
        const Bytes i = Int32Bytes(index);
        return frameInt32(Command('G', '1', i));
    }
    // The count goes first as 16 bits, low byte first, then the indices in segments of a length
    // byte, up to 200 data bytes and a flag that is 1 while more follow. Four indices make one
    // segment of 18 bytes; 51 would make 204 data bytes, split into 200 and 4.
    int32_t totalOf(const std::vector<int32_t>& indices) {
        Bytes message;
        for (int32_t i : indices)
            for (uint8_t b : Int32Bytes(i))
                message.push_back(b);
        peer.frames.clear();
        const int16_t k = int16_t(indices.size());
        peer.sendData(Command('T', '7', {uint8_t(k), uint8_t(k >> 8)}));
        // With no indices the at == 0 case still sends one segment, {0, 0}.
        for (size_t at = 0; at < message.size() || at == 0; at += 200) {
            const size_t c = std::min<size_t>(200, message.size() - at);
            Bytes segment(c + 2);
            segment[0] = uint8_t(c);
            for (size_t i = 0; i < c; ++i)
                segment[1 + i] = message[at + i];
            segment[c + 1] = at + c < message.size() ? 1 : 0;
            peer.sendData(segment);
            if (message.empty()) break;
        }
        EXPECT_TRUE(serve());
        if (peer.frames.size() != 1 || peer.frames[0].size() != 4) return -1;
        return Int32At(peer.frames[0], 0);
    }
    // The name travels between a leading 0 byte and its closing NUL; the reply is the size of the
    // opened file.
    int32_t open(const std::string& name) {
        Bytes parameters{0};
        parameters.insert(parameters.end(), name.begin(), name.end());
        parameters.push_back(0);
        return frameInt32(Command('G', '4', parameters));
    }
    // Reads until a frame is shorter than the block, so a file that fills its last block needs one
    // more, empty frame. The block must be 1 to 255 to fit its parameter byte and let the loop
    // end.
    std::string download(int32_t size, int block) {
        std::string got;
        for (;;) {
            peer.frames.clear();
            peer.sendCommand(Command('T', '2', {uint8_t(block)}), 1);
            EXPECT_TRUE(serve());
            if (peer.frames.size() != 1) break;
            got.append(peer.frames[0].begin(), peer.frames[0].end());
            // The second condition stops a download that keeps delivering full blocks beyond the
            // expected size.
            if (peer.frames[0].size() < size_t(block) || got.size() > size_t(size) + 1000) break;
        }
        peer.sendData(Command('G', '5'));
        EXPECT_TRUE(serve());
        return got;
    }
};

TEST(StoredFiles, ListingNamesPlainFilesThenStoredFilesWithTheirSizes) {
    StoredFilesBench bench;
    bench.qrv.writeFile("QRV/QRVDATA/LV0.TMP", std::string(321, 'x'));
    bench.store("21031500.BRT", Content(1000, 1));
    bench.store("21031500.HKD", Content(300, 2));
    bench.store("21031501.BRT", Content(77, 3));
    const auto names = bench.list(0);
    // Stored names come grouped by type, not in the order they were stored: the HKD file precedes
    // both BRT files. The indices below count along this list.
    ASSERT_EQ(names, (std::vector<std::string>{"LV0.TMP", "M:21031500.HKD", "M:21031500.BRT",
                                               "M:21031501.BRT"}));
    EXPECT_EQ(bench.sizeOf(0), 321);
    EXPECT_EQ(bench.sizeOf(1), 300);
    EXPECT_EQ(bench.sizeOf(3), 77);
    EXPECT_EQ(bench.sizeOf(4), 0);
    EXPECT_EQ(bench.sizeOf(-1), 0);
    EXPECT_EQ(bench.totalOf({0, 1, 2, 3}), 321 + 300 + 1000 + 77);
    // An index outside the list adds nothing to the total.
    EXPECT_EQ(bench.totalOf({3, 99}), 77);
    EXPECT_EQ(bench.totalOf({}), 0);
    // Another directory, then a selector that lists nothing new.
    EXPECT_EQ(bench.list(1), std::vector<std::string>{});
    EXPECT_EQ(DataFiles.DirectorySelector, 1);
    EXPECT_EQ(bench.list(7), std::vector<std::string>{});
}

TEST(StoredFiles, AListingLongerThanTheSegmentBufferArrivesWhole) {
    StoredFilesBench bench;
    std::vector<std::string> expected;
    // 7000 names of 15 bytes and more: beyond the 100000-byte buffer of segmented replies.
    for (int i = 0; i < 7000; ++i) {
        char name[32];
        // Zero padding makes alphabetical order the same as the order of creation.
        std::snprintf(name, sizeof name, "P%07d.TXT", i);
        bench.qrv.writeFile(std::string("QRV/QRVDATA/") + name, "");
        expected.push_back(name);
    }
    bench.store("LAST.MET", "m");
    expected.push_back("M:LAST.MET");
    EXPECT_EQ(bench.list(0), expected);
}

TEST(StoredFiles, DownloadOfAStoredNameReturnsExactlyItsBytesFromItsContainer) {
    for (Cable cable : {Cable::SixWire, Cable::TwoWire}) {
        SCOPED_TRACE(cable == Cable::SixWire ? "six-wire" : "two-wire");
        StoredFilesBench bench(cable);
        // B lies between two neighbours with other seeds, so a wrong start or length would bring
        // in foreign bytes.
        const std::string a = Content(600, 4), b = Content(503, 5), c = Content(90, 6);
        bench.store("A.BLB", a);
        bench.store("B.BLB", b);
        bench.store("C.BLB", c);
        bench.list(0);
        const int before = platform::OpenFileCount();
        ASSERT_EQ(bench.open("M:B.BLB"), 503);
        // Opening alone stops the housekeeping, before a block has been read.
        EXPECT_EQ(State.HousekeepingEnabled, 0);
        // Blocks of 251 bytes; the last read stops at the file's end, not in C.BLB.
        EXPECT_EQ(bench.download(503, 251), b);
        EXPECT_EQ(platform::OpenFileCount(), before);
        ASSERT_EQ(bench.open("M:C.BLB"), 90);
        // Twelve blocks of 7 bytes, then one of 6.
        EXPECT_EQ(bench.download(90, 7), c);
    }
}

TEST(StoredFiles, AStoredNameMissingFromItsListHasSizeZeroAndReadsNothing) {
    StoredFilesBench bench;
    bench.store("A.IRT", Content(50, 7));
    const int before = platform::OpenFileCount();
    for (const char* name : {"M:B.IRT", "M:A.BRT", "M:A", "M:", "M:..\\A.IRT", "M:IRT/IRT.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bench.open(name), 0);
        // Checked before the download, whose closing G5 could hide a file left open.
        EXPECT_EQ(platform::OpenFileCount(), before);
        EXPECT_EQ(bench.download(0, 251), "");
    }
}

} // namespace
