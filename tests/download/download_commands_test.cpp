// Downloads over the simulated host link: G4 opens a file and tells its size, T2 reads it in
// blocks, G5 closes it; requests that would reach other directories open nothing.
#include "core/state.h"
#include "hostlink/host_link.h"
#include "platform/platform_setup.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

// The payload is the selector byte, the characters of the name and a closing NUL. Selector 1 with
// "A.B" gives 1, 'A', '.', 'B', 0. The selector is cut to one byte, so 255 is the largest that
// arrives as given.
Bytes OpenRequest(int selector, const std::string& name) {
    Bytes parameters{uint8_t(selector)};
    parameters.insert(parameters.end(), name.begin(), name.end());
    parameters.push_back(0);
    return Command('G', '4', parameters);
}

// Content that shows a block read twice or out of place.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // The second term breaks the 256-byte cycle that i * 7 alone would have: byte 0 is 0, byte 251
    // is 222 and byte 256 is 1 rather than 0 again. A shifted or repeated block therefore changes
    // the comparison.
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}

struct DownloadBench : LinkBench {
    explicit DownloadBench(Cable cable = Cable::SixWire) : LinkBench(cable) {}

    // G4; the size it replies.
    int32_t open(int selector, const std::string& name) {
        // Earlier replies are dropped so that frames[0] can only be the answer to this request.
        peer.frames.clear();
        peer.sendCommand(OpenRequest(selector, name), 1);
        EXPECT_TRUE(serve());
        EXPECT_EQ(peer.frames.size(), 1u);
        // EXPECT_EQ does not leave the function, so this guard keeps Int32At from a missing or
        // wrongly sized frame. The -1 stays distinct from 0, which is the regular answer when
        // nothing was opened.
        if (peer.frames.size() != 1 || peer.frames[0].size() != 4) return -1;
        return Int32At(peer.frames[0], 0);
    }
    // Sends one T2 request and gives back the data of its single reply frame. The count travels as
    // one byte, so n must lie within 0..255. An empty result is a valid reply at the end of the
    // file; a missing reply also gives an empty result but fails the test.
    Bytes read(int n) {
        peer.frames.clear();
        peer.sendCommand(Command('T', '2', {uint8_t(n)}), 1);
        EXPECT_TRUE(serve());
        EXPECT_EQ(peer.frames.size(), 1u);
        return peer.frames.empty() ? Bytes{} : peer.frames[0];
    }
    // Checks only that the request was served. Whether the file was really closed is seen by the
    // callers through OpenFileCount().
    void close() {
        peer.sendData(Command('G', '5'));
        EXPECT_TRUE(serve());
    }
    // T2 blocks of `block` bytes until `size` bytes came (or a block came short).
    std::string download(int32_t size, int block) {
        std::string got;
        // A size of 0 sends no request at all. With 502 bytes and blocks of 251 the loop ends by
        // the size after two full blocks. With 252 bytes the second block has one byte and is also
        // the last by size.
        while (got.size() < size_t(size)) {
            const Bytes b = read(block);
            got.append(b.begin(), b.end());
            // A file that ends before the promised size gives a short or empty block, and stopping
            // here keeps the loop from asking forever. The caller's comparison then shows the
            // difference.
            if (b.size() < size_t(block)) break;
        }
        return got;
    }
};

TEST(Download, QrvCfgComesWholeIn251ByteBlocksAndG5ClosesIt) {
    for (Cable cable : {Cable::SixWire, Cable::TwoWire}) {
        SCOPED_TRACE(cable == Cable::SixWire ? "six-wire" : "two-wire");
        DownloadBench bench(cable);
        bench.qrv.writeMinimalInstallation();
        const std::string cfg = bench.qrv.readFile("QRV/QRV.CFG");
        // A longer file needs at least two blocks, so the read position must carry over from one
        // T2 to the next.
        ASSERT_GT(cfg.size(), 251u);
        // Counts are compared with this starting value, so files that were open already do not
        // disturb the check.
        const int before = platform::OpenFileCount();
        // The flag must start at 1, or the 0 expected after G4 would prove nothing.
        ASSERT_EQ(State.HousekeepingEnabled, 1);

        // The request uses lower case although the file was read above under its upper-case name,
        // so the open must find it regardless of case.
        ASSERT_EQ(bench.open(1, "qrv.cfg"), int32_t(cfg.size()));
        EXPECT_EQ(State.HousekeepingEnabled, 0);
        EXPECT_EQ(platform::OpenFileCount(), before + 1);
        EXPECT_EQ(bench.download(int32_t(cfg.size()), 251), cfg);
        // Past the end: nothing more.
        EXPECT_TRUE(bench.read(251).empty());
        bench.close();
        EXPECT_EQ(platform::OpenFileCount(), before);
    }
}

struct FileCase {
    const char* label;
    int selector;
    const char* relative; // where the file lies under the root
    size_t size;
};

TEST(Download, EachSelectorReadsItsOwnDirectoryToTheLastByte) {
    // The sizes sit on the edges of the 251-byte block: 502 ends exactly with a full block, 0
    // needs no block, and 252 leaves a single byte for the second one.
    const FileCase cases[] = {
        {"two whole blocks in the data directory", 0, "QRV/QRVDATA/TWO.BLK", 502},
        {"empty file in the installation directory", 1, "QRV/EMPTY.DAT", 0},
        {"one byte over a block in the root", 2, "ROOT.BIN", 252},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        DownloadBench bench;
        const std::string content = Pattern(c.size);
        bench.qrv.writeFile(c.relative, content);
        // Only the part after the last slash is sent, since the selector stands for the directory.
        // For "ROOT.BIN" rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
        const std::string name =
            std::string(c.relative).substr(std::string(c.relative).rfind('/') + 1);
        const int before = platform::OpenFileCount();

        ASSERT_EQ(bench.open(c.selector, name), int32_t(c.size));
        EXPECT_EQ(bench.download(int32_t(c.size), 251), content);
        // Reads at the end reply with no bytes, whatever n asks for.
        EXPECT_TRUE(bench.read(251).empty());
        EXPECT_TRUE(bench.read(10).empty());
        bench.close();
        EXPECT_EQ(platform::OpenFileCount(), before);
    }
}

TEST(Download, ShortBlocksAndAnOversizedCountReadOnlyWhatTheFrameHolds) {
    DownloadBench bench;
    const std::string content = Pattern(600);
    bench.qrv.writeFile("QRV/QRVDATA/LONG.DAT", content);
    ASSERT_EQ(bench.open(0, "LONG.DAT"), 600);
    std::string got;
    // An odd first count moves all later reads off the block boundaries. The joined text equals
    // the content only if each T2 goes on where the one before stopped.
    const Bytes first = bench.read(17);
    EXPECT_EQ(first.size(), 17u);
    got.append(first.begin(), first.end());
    // 255 asks for more than a frame carries: a frame's worth comes.
    const Bytes second = bench.read(255);
    EXPECT_EQ(second.size(), size_t(MAX_FRAME_DATA));
    got.append(second.begin(), second.end());
    // Only the rest is asked for, so the loop's end by size still fits after the two reads above.
    got += bench.download(600 - int32_t(got.size()), 251);
    EXPECT_EQ(got, content);
    bench.close();
}

TEST(Download, ANewG4ClosesTheFileTheHostLeftOpenAndStartsAgain) {
    DownloadBench bench;
    const std::string content = Pattern(300);
    bench.qrv.writeFile("QRV/AGAIN.DAT", content);
    const int before = platform::OpenFileCount();
    ASSERT_EQ(bench.open(1, "AGAIN.DAT"), 300);
    EXPECT_EQ(bench.read(100).size(), 100u);
    // No G5 was sent, so a count of before + 1 below means that the first file was closed and not
    // left open beside the second. The download must then start at byte 0 and not at byte 100.
    ASSERT_EQ(bench.open(1, "AGAIN.DAT"), 300);
    EXPECT_EQ(platform::OpenFileCount(), before + 1);
    EXPECT_EQ(bench.download(300, 251), content);
    // A request that opens nothing still ends the earlier transfer.
    ASSERT_EQ(bench.open(1, "MISSING.DAT"), 0);
    EXPECT_EQ(platform::OpenFileCount(), before);
    EXPECT_TRUE(bench.read(251).empty());
}

struct RefusedCase {
    const char* label;
    int selector;
    std::string name;
};

TEST(Download, RequestsThatNameNoPlainFileGiveSizeZeroAndOpenNothing) {
    // Several of these names would lead to a real file if taken as a path: "..\\QRV.CFG" from the
    // data directory, or "QRV/QRV.CFG" from the root. A missing file alone could not show that the
    // name itself is refused.
    const RefusedCase cases[] = {
        {"missing file", 1, "NOSUCH.CFG"},
        {"selector 3", 3, "QRV.CFG"},
        {"selector 255", 255, "QRV.CFG"},
        {"parent directory", 0, "..\\QRV.CFG"},
        {"bare parent", 0, ".."},
        {"backslash into a subdirectory", 2, "QRV\\QRV.CFG"},
        {"slash into a subdirectory", 2, "QRV/QRV.CFG"},
        {"drive in the name", 1, "C:QRV.CFG"},
        {"second drive after the data prefix", 1, "M:C:\\QRV\\QRV.CFG"},
        {"stored data file (no containers yet)", 0, "M:QRV.CFG"},
        {"empty name", 1, ""},
        {"directory", 1, "QRVDATA"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        DownloadBench bench;
        bench.qrv.writeMinimalInstallation();
        // This file also makes sure that QRVDATA exists, so the last case meets a real directory
        // and not just a missing name.
        bench.qrv.writeFile("QRV/QRVDATA/KEEP.DAT", "x");
        const int before = platform::OpenFileCount();
        // An empty file has size 0 too, so the open file count below is what shows that nothing
        // was opened.
        EXPECT_EQ(bench.open(c.selector, c.name), 0);
        // A refused G4 switches housekeeping off just as a successful one does.
        EXPECT_EQ(State.HousekeepingEnabled, 0);
        EXPECT_EQ(platform::OpenFileCount(), before);
        EXPECT_TRUE(bench.read(251).empty());
        bench.close();
        EXPECT_EQ(platform::OpenFileCount(), before);
    }
}

// Covers T2 before there was a G4 and T2 after a G5 that had nothing to close. read() expects
// exactly one frame, so the instrument must reply with an empty frame and not stay silent.
TEST(Download, T2AndG5WithoutAnOpenFileAnswerSafely) {
    DownloadBench bench;
    EXPECT_TRUE(bench.read(251).empty());
    bench.close();
    EXPECT_TRUE(bench.read(1).empty());
}

} // namespace
