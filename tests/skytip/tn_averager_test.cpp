// The Tn averager and SKT.AVG: pushes, the file created, read, cut and padded, and written back.
#include "tests/skytip/sky_tip_test_support.h"
#include <vector>

namespace {

using caltest::GetF32;
using caltest::GetI32;
using caltest::PutF32;
using caltest::PutI32;
using skytiptest::SkyTipTest;

// SKT.AVG as the test reads the layout: magic, depth, 14 counts, then per slot the times,
// inputs and means of depth entries.
struct AveragerFile {
    int32_t Depth = 0;
    int32_t Count[14] = {};
    std::vector<int32_t> Time[14];
    // A list may be shorter than Depth; Bytes writes zeros for the entries it lacks.
    std::vector<float> Input[14], Mean[14];
};

// The header takes 4 + 4 + 14 * 4 = 64 bytes and each slot 12 * Depth, so a depth of 4 gives 64 +
// 14 * 48 = 736 bytes. Counts go out as they stand, even when they disagree with the lists, which
// lets a test build a damaged file.
std::string Bytes(const AveragerFile& f) {
    std::string b;
    PutI32(&b, 12345);
    PutI32(&b, f.Depth);
    for (int s = 0; s < 14; ++s)
        PutI32(&b, f.Count[s]);
    for (int s = 0; s < 14; ++s) {
        for (int j = 0; j < f.Depth; ++j)
            PutI32(&b, j < int(f.Time[s].size()) ? f.Time[s][j] : 0);
        for (int j = 0; j < f.Depth; ++j)
            PutF32(&b, j < int(f.Input[s].size()) ? f.Input[s][j] : 0.0f);
        for (int j = 0; j < f.Depth; ++j)
            PutF32(&b, j < int(f.Mean[s].size()) ? f.Mean[s][j] : 0.0f);
    }
    return b;
}

AveragerFile Parse(const std::string& b) {
    AveragerFile f;
    f.Depth = GetI32(b, 4);
    // A wrong size is recorded as a failure but does not stop the parse, and the magic is not
    // looked at.
    EXPECT_EQ(b.size(), size_t(64 + 14 * 12 * f.Depth));
    for (int s = 0; s < 14; ++s)
        f.Count[s] = GetI32(b, 8 + 4 * s);
    for (int s = 0; s < 14; ++s) {
        // Slots follow each other without gaps: at depth 4, slot 1 starts at 64 + 48 = 112, its
        // inputs 16 bytes and its means 32 bytes further on.
        const size_t base = 64 + size_t(s) * 12 * f.Depth;
        for (int j = 0; j < f.Depth; ++j) {
            f.Time[s].push_back(GetI32(b, base + 4 * j));
            f.Input[s].push_back(GetF32(b, base + 4 * (f.Depth + j)));
            f.Mean[s].push_back(GetF32(b, base + 4 * (2 * f.Depth + j)));
        }
    }
    return f;
}

class AveragerTest : public SkyTipTest {
  protected:
    void SetUp() override {
        SkyTipTest::SetUp();
        Mdf.SkyTipAverager = 1;
        Mdf.AveragerDepth = 4;
        Calibration.CalibrationTime[0] = 777;
        // A different value for each slot makes a mix-up of slots show in the results.
        for (int s = 0; s < 14; ++s)
            Calibration.Tn[s] = 200.0f + float(s);
        Calibration.ChannelCalibrated[3] = 0;
    }
    AveragerFile Stored() { return Parse(sim.readFile("QRV/SKT.AVG")); }
    // Slot 0 holding n entries with inputs 1..n.
    AveragerFile Filled(int depth, int n) {
        AveragerFile f;
        f.Depth = depth;
        f.Count[0] = n;
        for (int j = 0; j < n; ++j) {
            f.Time[0].push_back(100 + j);
            f.Input[0].push_back(float(j + 1));
            // The mean of 1 to j + 1 is (j + 2) / 2, so entry 2 holds (1 + 2 + 3) / 3 = 2.
            f.Mean[0].push_back(float(j + 2) / 2.0f);
        }
        return f;
    }
};

TEST_F(AveragerTest, NewFileStartsFromTheCalibratedReceiverOneSlots) {
    LoadSkyTipAverager();
    const AveragerFile f = Stored();
    EXPECT_EQ(f.Depth, 4);
    for (int s = 0; s < 14; ++s) {
        // Slots 7 to 13 stay empty, and so does slot 3, whose channel SetUp marks as not
        // calibrated.
        const bool started = s < 7 && s != 3;
        EXPECT_EQ(f.Count[s], started ? 1 : 0) << s;
        EXPECT_EQ(f.Time[s][0], started ? 777 : 0) << s;
        EXPECT_EQ(f.Input[s][0], started ? Calibration.Tn[s] : 0.0f) << s;
        EXPECT_EQ(f.Mean[s][0], f.Input[s][0]) << s;
    }
    EXPECT_EQ(PushSkyTipAverager(1, 301.0f, 900), (201.0f + 301.0f) / 2.0f);
}

TEST_F(AveragerTest, FullStoreDropsTheOldestEntry) {
    LoadSkyTipAverager();
    // Slot 0 already holds 200 from the calibration. At depth 4 the fourth push drops that entry
    // and the fifth drops 210, which leaves 211 to 214 with times 1001 to 1004.
    for (int i = 0; i < 5; ++i)
        PushSkyTipAverager(0, 210.0f + float(i), 1000 + i);
    EXPECT_EQ(SkyTipAverager.Count[0], 4);
    EXPECT_EQ(SkyTipAverager.Time[0][0], 1001);
    EXPECT_FLOAT_EQ(SkyTipAverager.Mean[0][3], (211.0f + 212.0f + 213.0f + 214.0f) / 4.0f);

    Mdf.AveragerDepth = 1;
    // The empty file replaces the one of depth 4, so its entries are not carried into the store of
    // depth 1. There each push displaces the one before and is its own mean.
    sim.writeFile("QRV/SKT.AVG", "");
    LoadSkyTipAverager();
    EXPECT_EQ(PushSkyTipAverager(0, 250.0f, 5), 250.0f);
    EXPECT_EQ(PushSkyTipAverager(0, 260.0f, 6), 260.0f);
    EXPECT_EQ(SkyTipAverager.Count[0], 1);
}

TEST_F(AveragerTest, DeeperFileKeepsTheNewestEntries) {
    for (int fileDepth : {6, 120}) {
        SCOPED_TRACE(fileDepth);
        sim.writeFile("QRV/SKT.AVG", Bytes(Filled(fileDepth, fileDepth)));
        LoadSkyTipAverager();
        const AveragerFile f = Stored();
        ASSERT_EQ(f.Depth, 4);
        EXPECT_EQ(f.Count[0], 4);
        // A depth of 6 leaves inputs 3 to 6, and 120 leaves 117 to 120.
        EXPECT_EQ(f.Input[0], (std::vector<float>{float(fileDepth - 3), float(fileDepth - 2),
                                                  float(fileDepth - 1), float(fileDepth)}));
        EXPECT_EQ(f.Time[0][3], 100 + fileDepth - 1);
        EXPECT_EQ(Calibration.Tn[0], f.Mean[0][3]);
        EXPECT_EQ(Calibration.Tn[1], 201.0f) << "an empty slot leaves Tn";
    }
}

TEST_F(AveragerTest, ShallowerFileIsPaddedAndTheSameDepthLeftAlone) {
    sim.writeFile("QRV/SKT.AVG", Bytes(Filled(2, 2)));
    LoadSkyTipAverager();
    AveragerFile f = Stored();
    EXPECT_EQ(f.Depth, 4);
    EXPECT_EQ(f.Count[0], 2);
    EXPECT_EQ(f.Input[0], (std::vector<float>{1.0f, 2.0f, 0.0f, 0.0f}));
    // The newest mean sits at Count - 1, here index 1 with (1 + 2) / 2; index 3 is padding.
    EXPECT_EQ(Calibration.Tn[0], 1.5f);

    const std::string same = Bytes(Filled(4, 3));
    sim.writeFile("QRV/SKT.AVG", same);
    LoadSkyTipAverager();
    EXPECT_EQ(sim.readFile("QRV/SKT.AVG"), same);
    EXPECT_EQ(Calibration.Tn[0], 2.0f);
}

TEST_F(AveragerTest, DamagedFileIsStartedAfresh) {
    // The first file ends after 100 of its 736 bytes. The second has just the 64 bytes that a
    // depth of 0 calls for, so its size alone does not give it away.
    for (const std::string& bad : {Bytes(Filled(4, 3)).substr(0, 100), std::string(64, '\0'), [&] {
                                       AveragerFile f = Filled(4, 3);
                                       f.Count[5] = 9; // more entries than the depth
                                       return Bytes(f);
                                   }()}) {
        sim.writeFile("QRV/SKT.AVG", bad);
        LoadSkyTipAverager();
        const AveragerFile f = Stored();
        EXPECT_EQ(f.Count[0], 1);
        // 200 is the calibrated Tn of slot 0; an entry kept from the damaged file would read 1.
        EXPECT_EQ(f.Input[0][0], 200.0f);
    }
}

TEST_F(AveragerTest, WriteBackTakesOnlyTheUpdatedSlots) {
    LoadSkyTipAverager();
    PushSkyTipAverager(0, 300.0f, 10);
    PushSkyTipAverager(1, 300.0f, 10);
    // Both slots now hold two entries in memory, but the file may gain the new entry in slot 0
    // alone.
    int32_t updated[14] = {};
    updated[0] = 1;
    WriteSkyTipAverager(updated);
    const AveragerFile f = Stored();
    EXPECT_EQ(f.Count[0], 2);
    EXPECT_EQ(f.Input[0][1], 300.0f);
    EXPECT_EQ(f.Input[1][1], 0.0f) << "slot 1 was not marked";

    // Without a file to update, the write must neither create one nor touch the store in memory.
    std::remove((sim.root() + "/QRV/SKT.AVG").c_str());
    WriteSkyTipAverager(updated);
    EXPECT_FALSE(sim.exists("QRV/SKT.AVG"));
    EXPECT_EQ(SkyTipAverager.Count[0], 2) << "the store keeps its entries";
}

} // namespace
