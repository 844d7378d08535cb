// A power failure in the middle of a batch, with recovery on: after the restart the batch goes
// on at the definition and pass it had reached, marked as resumed for 1000 s.
#include "core/state.h"
#include "measure/measurement_files.h"
#include "tests/support/run_bench.h"
#include <gtest/gtest.h>

namespace {

using namespace runtest;

constexpr uint32_t RESUMED = 1u << 28;

uint32_t StatusOf(const Received& r) {
    return r.poll.housekeeping && r.poll.housekeeping->statusWord ? *r.poll.housekeeping->statusWord
                                                                  : 0;
}

TEST(RunResumption, APowerCutInTheSecondDefinitionResumesItThere) {
    RunBench bench;
    bench.qrv.writeFile("QRV/RECOVERY.DAT", "ACTIVE\r\n");
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(10, "\"AutonomousOperation\": 1"),
                                    ConstantAngleDefinition(1030, "\"AutonomousOperation\": 1")}));
    bench.pollEverySecond(true);
    uint64_t cutAt = 0;
    uint32_t resumedAt = 0;
    std::string progressAfterRestart;
    std::vector<int> definitionsBefore, definitionsAfter;
    bench.onPoll = [&](const Received& r) {
        if (cutAt == 0) {
            if (r.poll.definition) definitionsBefore.push_back(r.poll.definition->definitionNumber);
            if (!definitionsBefore.empty() && definitionsBefore.back() == 2 && r.poll.brightness) {
                bench.pollEverySecond(false);
                cutAt = bench.now() + S;
                bench.cutPowerAt(cutAt);
            }
            return;
        }
        if (r.poll.definition) definitionsAfter.push_back(r.poll.definition->definitionNumber);
        if (resumedAt == 0 && r.poll.brightness) {
            resumedAt = r.rtc;
            progressAfterRestart = bench.qrv.readFile("QRV/MEAS.PAR");
            EXPECT_TRUE(bench.qrv.exists("QRV/MDF1") && bench.qrv.exists("QRV/MDF2"));
        }
    };
    uint32_t markedFrom = 0, markedUntil = 0;
    bench.qrv.world().clock.addServiceHook([&] {
        const bool marked = State.StatusWord & RESUMED;
        if (marked && markedFrom == 0) markedFrom = bench.rtc();
        if (!marked && markedFrom != 0 && markedUntil == 0) markedUntil = bench.rtc();
        // The host comes back once the instrument has started again.
        if (cutAt && !bench.polls.empty() && bench.now() > cutAt + 20 * S && resumedAt == 0)
            bench.pollEverySecond(true);
    });
    bool running = false;
    bench.run(
        [&](const Received& r) {
            if (resumedAt && r.poll.operatingMode == 1) running = true;
            return running && r.poll.operatingMode == 0;
        },
        1400 * S);
    EXPECT_EQ(bench.qrv.world().resetCount(), 1u);
    ASSERT_NE(resumedAt, 0u);
    EXPECT_EQ(definitionsAfter, std::vector<int>{2}) << "the first definition is not repeated";
    // MEAS.PAR: one pass, index 1, none completed.
    ASSERT_EQ(progressAfterRestart.size(), 20u);
    EXPECT_EQ(progressAfterRestart.substr(0, 12), std::string("\x01\0\0\0\x01\0\0\0\0\0\0\0", 12));
    // The resumed run is marked for 1000 s of the clock, and the host sees it.
    ASSERT_NE(markedFrom, 0u);
    EXPECT_GE(markedUntil - markedFrom, 1000u);
    EXPECT_LE(markedUntil - markedFrom, 1001u);
    int marked = 0, unmarked = 0;
    for (const Received& r : bench.polls) {
        if (!r.poll.housekeeping || r.rtc < resumedAt) continue;
        if (r.poll.housekeeping->time + 1 < markedUntil) {
            EXPECT_TRUE(StatusOf(r) & RESUMED) << r.rtc - markedFrom;
            ++marked;
        } else if (r.poll.housekeeping->time > markedUntil) {
            EXPECT_FALSE(StatusOf(r) & RESUMED) << r.rtc - markedFrom;
            ++unmarked;
        }
    }
    EXPECT_GT(marked, 100);
    EXPECT_GT(unmarked, 3);
    EXPECT_FALSE(bench.qrv.exists("QRV/MDF2")) << "the batch ends after its last definition";
    // The first definition's files were stored before the cut, the second's at its end.
    const auto stored = StoredFiles(bench.qrv.root(), "BRT");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_GE(stored[0].samples, 4);
    EXPECT_GE(stored[1].samples, 500);
    EXPECT_TRUE(bench.decodeErrors.empty());
}

} // namespace
