// The factory calibration of a demo installation: files the loader accepts as they stand.
#include "tests/calibration/calibration_test_support.h"

namespace {

using caltest::CalibrationTest;

// A factory calibration is written to the simulated disk, compared with the expected file contents
// and then loaded as at any other time. Writing changes files and leaves the calibration in memory
// alone; the values arrive there through LoadCalibration. The test therefore keeps a copy of the
// memory before writing and loads only after the files have been checked.
class FactoryCalibrationTest : public CalibrationTest {};

TEST_F(FactoryCalibrationTest, WritesACalibrationTheLoaderFindsWithEveryChannelCalibrated) {
    float gain[14], tsys[14], alpha[14], tn[14];
    for (int s = 0; s < 14; ++s) {
        // Every slot gets its own value, well inside the loader's limits: the gains run from 0.004
        // to 0.0053, below 0.1.
        gain[s] = 0.004f + 0.0001f * float(s);
        tsys[s] = 480.0f + 10.0f * float(s);
        alpha[s] = 1.0f;
        tn[s] = 250.0f + float(s);
    }
    UseType(13); // one plus four channels
    const CalibrationSet before = Calibration;
    ASSERT_EQ(WriteFactoryCalibration(13, gain, tsys, alpha, tn, 5000), 1);
    EXPECT_EQ(Calibration.Gain[0], before.Gain[0]) << "memory untouched";

    std::string zeros;
    // One line for each of the 1 + 4 channels of type 13, not for all fourteen slots.
    for (int i = 0; i < 5; ++i)
        zeros += "  0.0\r\n";
    EXPECT_EQ(sim.readFile("QRV/DELT.DAT"), zeros);
    EXPECT_EQ(sim.readFile("QRV/GAIN.DAT"), caltest::FloatFile(gain, 14));
    EXPECT_EQ(sim.readFile("QRV/TSYS.DAT"), caltest::FloatFile(tsys, 14));
    caltest::ClbFile f;
    ASSERT_TRUE(caltest::ParseClb(Clb(), &f));
    EXPECT_EQ(f.Type, 13);
    EXPECT_EQ(f.Time[1], 5000);
    EXPECT_EQ(f.Frequencies[0].size(), 1u);
    EXPECT_EQ(f.Frequencies[1].size(), 4u);

    EXPECT_EQ(LoadCalibration(), CALIBRATION_FOUND);
    for (int s = 0; s < 14; ++s) {
        // Slot 0 and slots 7 to 10 are in use. Gain and Tn are compared for the unused slots too,
        // because the files carry all fourteen.
        const bool used = s < 7 ? s < 1 : s - 7 < 4;
        EXPECT_EQ(Calibration.ChannelCalibrated[s], used ? 1 : 0) << s;
        EXPECT_EQ(Calibration.Gain[s], gain[s]);
        EXPECT_EQ(Calibration.Tn[s], tn[s]);
    }
    EXPECT_EQ(WriteFactoryCalibration(99, gain, tsys, alpha, tn, 0), 0) << "unknown type";
}

} // namespace
