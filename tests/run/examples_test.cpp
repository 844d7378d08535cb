// Every example batch of examples/ is a valid description: it uploads, decodes on the
// instrument as described, and runs on the simulated demo instrument.
#include "measure/measurement_definition.h"
#include "tests/measure/mdf_test_support.h"
#include "tests/support/run_bench.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace runtest;

// Takes the JSON files of the examples directory one after another through parsing, upload,
// decoding on the instrument and the beginning of a run. Each gets its own RunBench, so no example
// inherits state from the one before. The parsed batch is the reference: the decoded definitions
// and the scan modes reported by the polls must match it in number and order.
TEST(Examples, EachExampleUploadsDecodesAsDescribedAndRuns) {
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QRV_SOURCE_DIR "/examples")) {
        if (entry.path().extension() != ".json") continue;
        ++examples;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        const qrvhost::MdfBatchDescription batch =
            qrvhost::ParseMdfBatchDescription(nlohmann::json::parse(in));
        RunBench bench;
        bench.upload(batch);
        bench.then([&] {
            for (size_t i = 0; i < batch.Definitions.size(); ++i) {
                // Definitions are numbered from 1 on the instrument and from 0 in the batch. A
                // failed ASSERT_EQ leaves only this lambda, not the test.
                ASSERT_EQ(DecodeMdf(int(i) + 1), 1);
                mdftest::ExpectDecodedAs(batch.Definitions[i]);
            }
        });
        bench.start();
        bench.pollEverySecond(true);
        std::vector<int> scanModes;
        uint32_t startedAt = 0;
        bench.run(
            [&](const Received& r) {
                // Recorded before the check for a complete poll, so a summary in an incomplete
                // poll is counted too.
                if (r.poll.definition) scanModes.push_back(r.poll.definition->scanMode);
                if (!r.poll.complete) return false;
                if (startedAt == 0 && r.poll.operatingMode != 0) startedAt = r.rtc;
                // Stops when more than 30 seconds have passed since the first poll with a nonzero
                // mode, or when the mode is back at 0.
                return startedAt && (r.rtc > startedAt + 30 || r.poll.operatingMode == 0);
            },
            300 * S);
        EXPECT_TRUE(bench.decodeErrors.empty());
        ASSERT_EQ(scanModes.size(), batch.Definitions.size());
        for (size_t i = 0; i < scanModes.size(); ++i)
            EXPECT_EQ(scanModes[i], batch.Definitions[i].ScanMode);
    }
    // Keeps the test from passing on an empty directory.
    EXPECT_GE(examples, 3);
}

} // namespace
