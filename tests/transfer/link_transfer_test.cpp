// Files through the simulated host link, as a host sends and fetches them, in both cable modes.
#include "platform/platform_setup.h"
#include "tests/transfer/transfer_support.h"
#include <gtest/gtest.h>

namespace {

using namespace transfer_test;
using test::Cable;

// Sends files to the simulated instrument and fetches them back in both cable modes, comparing
// every byte. Each test builds a TransferBench on one cable, uploads, reads the stored file
// directly and only then downloads it, so a fault in storing shows apart from one in fetching.
const char* CableName(Cable cable) {
    return cable == Cable::SixWire ? "six-wire" : "two-wire";
}

TEST(LinkTransfer, UploadedFilesComeBackByteForByteInBothCableModes) {
    for (Cable cable : {Cable::SixWire, Cable::TwoWire}) {
        TransferBench bench(cable);
        // The bench uploads in blocks of 200, so 199, 200 and 201 lie around one full block; 0
        // sends no block and 5000 makes 25.
        for (size_t size : {0, 1, 199, 200, 201, 5000}) {
            SCOPED_TRACE(std::string(CableName(cable)) + " " + std::to_string(size));
            const std::string content = Pattern(size, unsigned(size));
            bench.upload(0, "ROUND.DAT", content);
            ASSERT_TRUE(bench.qrv.exists("QRV/QRVDATA/ROUND.DAT"));
            ASSERT_EQ(bench.qrv.readFile("QRV/QRVDATA/ROUND.DAT"), content);
            EXPECT_EQ(bench.download(0, "ROUND.DAT"), content);
            EXPECT_EQ(platform::OpenFileCount(), 0);
        }
    }
}

// Past the 2000000-byte buffer, so the upload flushes on the way.
void RoundTripSeveralMegabytes(Cable cable) {
    TransferBench bench(cable);
    // 10000 blocks fill the buffer; the other 500 follow the flush.
    const std::string content = Pattern(2100000, 3);
    bench.upload(1, "BIG.BIN", content);
    ASSERT_EQ(bench.qrv.readFile("QRV/BIG.BIN"), content);
    EXPECT_EQ(bench.download(1, "BIG.BIN"), content);
}

TEST(LinkTransfer, SeveralMegabytesRoundTripOnTheSixWireCable) {
    RoundTripSeveralMegabytes(Cable::SixWire);
}

TEST(LinkTransfer, SeveralMegabytesRoundTripOnTheTwoWireCable) {
    RoundTripSeveralMegabytes(Cable::TwoWire);
}

} // namespace
