// LoadCalibration: defaults, the stored values, the plausibility check and damaged files.
#include "tests/calibration/calibration_test_support.h"
#include <cmath>
#include <limits>

namespace {

using caltest::CalibrationTest;
using caltest::ClbFile;

// Calibration files are built in memory, written to the simulated disk and loaded, and the return
// code is checked together with the global Calibration. A missing file, a wrong magic, a damaged
// or implausible file and a good one each leave that global in a different state. It survives from
// one load to the next within a test, so tests plant values beforehand to see what a load
// overwrites. The optional gain and Tsys files come into play after the main file has been
// accepted.
class LoadCalibrationTest : public CalibrationTest {};

TEST_F(LoadCalibrationTest, MissingFileGivesTheDefaultsOfEitherDetectorModel) {
    for (int dicke : {0, 1}) {
        // Planted so that the defaults have something to replace. The pressure of receiver 2 is
        // the one value that must survive.
        Calibration.ChannelCalibrated[3] = 1;
        Calibration.Gain[3] = 0.5f;
        Calibration.AirPressure[1] = 1234.0f;
        // The detector model changes just the default alpha: 0 with Dicke switching, 1 without.
        HwConfig.DickeSwitching = dicke;
        EXPECT_EQ(LoadCalibration(), CALIBRATION_NOT_FOUND);
        for (int s = 0; s < 14; ++s) {
            EXPECT_EQ(Calibration.ChannelCalibrated[s], 0);
            EXPECT_FLOAT_EQ(Calibration.Gain[s], 0.0032f);
            EXPECT_FLOAT_EQ(Calibration.Tsys[s], 600.0f);
            EXPECT_FLOAT_EQ(Calibration.Tn[s], 300.0f);
            EXPECT_FLOAT_EQ(Calibration.Alpha[s], dicke ? 0.0f : 1.0f);
        }
        EXPECT_FLOAT_EQ(Calibration.LN2Temp[1], 79.2f);
        EXPECT_FLOAT_EQ(Calibration.AirPressure[0], 1000.0f);
        EXPECT_FLOAT_EQ(Calibration.AirPressure[1], 1234.0f) << "receiver 2's stays";
        EXPECT_EQ(Calibration.ReceiverCalibrated[0], 0);
    }
}

TEST_F(LoadCalibrationTest, WrongMagicClearsOnlyTheChannelFlags) {
    ClbFile f = ClbFile::Plausible(7, 7);
    f.Magic = 0x12345678;
    WriteClb(f);
    Calibration.ChannelCalibrated[0] = 1;
    Calibration.Gain[0] = 0.007f;
    EXPECT_EQ(LoadCalibration(), CALIBRATION_NOT_FOUND);
    EXPECT_EQ(Calibration.ChannelCalibrated[0], 0);
    // Unlike a missing file, a wrong magic brings in no defaults, so the old gain stays.
    EXPECT_FLOAT_EQ(Calibration.Gain[0], 0.007f);
}

TEST_F(LoadCalibrationTest, FoundFileIsTakenOverAndGainAndTsysFilesOverrideIt) {
    const ClbFile f = ClbFile::Plausible(7, 7);
    WriteClb(f);
    EXPECT_EQ(LoadCalibration(), CALIBRATION_FOUND);
    for (int s = 0; s < 14; ++s) {
        EXPECT_EQ(Calibration.ChannelCalibrated[s], 1);
        // Compared exactly, since the floats are taken from the file without any arithmetic.
        EXPECT_EQ(Calibration.Gain[s], f.Gain[s]);
        EXPECT_EQ(Calibration.Tn[s], f.Tn[s]);
        EXPECT_EQ(Calibration.Tsys[s], f.Tsys[s]);
        EXPECT_EQ(Calibration.Alpha[s], f.Alpha[s]);
    }
    EXPECT_EQ(Calibration.CalibrationTime[1], 2000);
    EXPECT_EQ(Calibration.LN2Temp[1], 77.5f);

    float gains[14], tsys[14];
    for (int s = 0; s < 14; ++s) {
        gains[s] = 0.01f + float(s) * 0.001f;
        tsys[s] = 700.0f + float(s);
    }
    sim.writeFile("QRV/GAIN.DAT", caltest::FloatFile(gains, 14));
    sim.writeFile("QRV/TSYS.DAT", caltest::FloatFile(tsys, 14));
    // The main file is read again first, then the values of both extra files replace its Gain and
    // Tsys.
    EXPECT_EQ(LoadCalibration(), CALIBRATION_FOUND);
    for (int s = 0; s < 14; ++s) {
        EXPECT_EQ(Calibration.Gain[s], gains[s]);
        EXPECT_EQ(Calibration.Tsys[s], tsys[s]);
    }
}

TEST_F(LoadCalibrationTest, ReceiverOneWithoutChannelsIsNotChecked) {
    // Receiver 1's slots hold values that would fail; only receiver 2's count.
    ClbFile f = ClbFile::Plausible(0, 7);
    for (int s = 0; s < 7; ++s) {
        f.ChannelCalibrated[s] = 1;
        // Far outside the limits tested further down, where a gain must stay below 0.1 and an
        // alpha below 1.1.
        f.Gain[s] = 5.0f;
        f.Alpha[s] = 3.0f;
    }
    WriteClb(f);
    EXPECT_EQ(LoadCalibration(), CALIBRATION_FOUND);

    // Slot 13 is the last of receiver 2, which shows that its check still runs when receiver 1's
    // is skipped.
    f.Tsys[13] = -1.0f;
    WriteClb(f);
    EXPECT_EQ(LoadCalibration(), CALIBRATION_CORRUPTED);
}

TEST_F(LoadCalibrationTest, UncalibratedFirstSlotSkipsTheReceiversCheck) {
    ClbFile f = ClbFile::Plausible(7, 7);
    // Slot 7 is the first of receiver 2, and its flag decides for the whole receiver. The zero
    // gain in slot 8 would otherwise make the file corrupted.
    f.ChannelCalibrated[7] = 0;
    f.Gain[8] = 0.0f;
    WriteClb(f);
    EXPECT_EQ(LoadCalibration(), CALIBRATION_FOUND);
}

// The next smaller float, the smallest step with which a value can cross a limit.
float Below(float x) {
    return std::nextafter(x, -std::numeric_limits<float>::infinity());
}
float Above(float x) {
    return std::nextafter(x, std::numeric_limits<float>::infinity());
}

// The nearest float is rarely the decimal limit itself: 0.1f and 1.1f lie slightly above 0.1 and
// 1.1, and 0.9f slightly below 0.9. Compared in double, all three fall outside, and the next float
// inwards is accepted.
TEST_F(LoadCalibrationTest, LimitsAreComparedInDoubleAgainstTheStoredFloats) {
    struct Case {
        const char* name;
        int dicke;
        float value;
        char field; // g gain, a alpha, n Tn, s Tsys
        int32_t expected;
    };
    const float gain01 = 0.1f; // slightly above 0.1
    // Zero is allowed for Tn but not for gain or Tsys, and the upper limits of Tn and Tsys are
    // themselves allowed. Alpha has a range for each detector model, so 1.05 passes for total
    // power and fails for Dicke.
    const Case cases[] = {
        {"gain nearest 0.1", 0, gain01, 'g', CALIBRATION_CORRUPTED},
        {"gain below nearest 0.1", 0, Below(gain01), 'g', CALIBRATION_FOUND},
        {"gain 0", 0, 0.0f, 'g', CALIBRATION_CORRUPTED},
        {"alpha nearest 0.9", 0, 0.9f, 'a', CALIBRATION_CORRUPTED},
        {"alpha above nearest 0.9", 0, Above(0.9f), 'a', CALIBRATION_FOUND},
        {"alpha nearest 1.1", 0, 1.1f, 'a', CALIBRATION_CORRUPTED},
        {"alpha below nearest 1.1", 0, Below(1.1f), 'a', CALIBRATION_FOUND},
        {"alpha 1.05 total power", 0, 1.05f, 'a', CALIBRATION_FOUND},
        {"alpha 1.05 Dicke", 1, 1.05f, 'a', CALIBRATION_CORRUPTED},
        {"alpha 0.0 total power", 0, 0.0f, 'a', CALIBRATION_CORRUPTED},
        {"alpha 0.0 Dicke", 1, 0.0f, 'a', CALIBRATION_FOUND},
        {"alpha nearest 0.1 Dicke", 1, 0.1f, 'a', CALIBRATION_CORRUPTED},
        {"alpha below nearest 0.1 Dicke", 1, Below(0.1f), 'a', CALIBRATION_FOUND},
        {"Tn 0.0", 0, 0.0f, 'n', CALIBRATION_FOUND},
        {"Tn 20000", 0, 20000.0f, 'n', CALIBRATION_FOUND},
        {"Tn above 20000", 0, Above(20000.0f), 'n', CALIBRATION_CORRUPTED},
        {"Tn negative", 0, -0.5f, 'n', CALIBRATION_CORRUPTED},
        {"Tsys 0.0", 0, 0.0f, 's', CALIBRATION_CORRUPTED},
        {"Tsys 100000", 0, 100000.0f, 's', CALIBRATION_FOUND},
        {"Tsys above 100000", 0, Above(100000.0f), 's', CALIBRATION_CORRUPTED},
    };
    for (const Case& c : cases) {
        // One slot in each receiver, and neither is the first, whose flag switches the check on.
        for (int slot : {4, 11}) {
            HwConfig.DickeSwitching = c.dicke;
            ClbFile f = ClbFile::Plausible(7, 7);
            // The other alphas must suit the detector model. Left at 1.0 in a Dicke case they
            // would fail by themselves and hide the value under test.
            for (int s = 0; s < 14; ++s)
                f.Alpha[s] = c.dicke ? 0.05f : 1.0f;
            switch (c.field) {
            case 'g':
                f.Gain[slot] = c.value;
                break;
            case 'a':
                f.Alpha[slot] = c.value;
                break;
            case 'n':
                f.Tn[slot] = c.value;
                break;
            default:
                f.Tsys[slot] = c.value;
                break;
            }
            WriteClb(f);
            EXPECT_EQ(LoadCalibration(), c.expected) << c.name << ", slot " << slot;
        }
    }
}

TEST_F(LoadCalibrationTest, CorruptedFileStaysLoadedWithoutTheGainAndTsysFiles) {
    ClbFile f = ClbFile::Plausible(7, 7);
    // Twice the limit of 0.1, in a single slot.
    f.Gain[2] = 0.2f;
    WriteClb(f);
    const float gains[14] = {0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f,
                             0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f, 0.02f};
    sim.writeFile("QRV/GAIN.DAT", caltest::FloatFile(gains, 14));
    EXPECT_EQ(LoadCalibration(), CALIBRATION_CORRUPTED);
    // The refused values and flags are in memory all the same, so a caller has to go by the return
    // code. 0.2 instead of 0.02 shows that the gain file was not applied.
    EXPECT_EQ(Calibration.Gain[2], 0.2f);
    EXPECT_EQ(Calibration.Gain[0], f.Gain[0]);
    EXPECT_EQ(Calibration.ChannelCalibrated[0], 1);
}

TEST_F(LoadCalibrationTest, NonFiniteValuesAreCorrupted) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // A NaN compares false with any limit, so a check that looks for values outside the range
    // would let it through.
    for (float v : bad) {
        for (int field = 0; field < 4; ++field) {
            ClbFile f = ClbFile::Plausible(7, 7);
            // The pointers lead into f itself, so the bad value ends up in the file written below.
            // Slot 9 belongs to receiver 2.
            float* column[] = {f.Gain, f.Tn, f.Tsys, f.Alpha};
            column[field][9] = v;
            WriteClb(f);
            EXPECT_EQ(LoadCalibration(), CALIBRATION_CORRUPTED) << v << " in field " << field;
        }
    }
}

TEST_F(LoadCalibrationTest, TruncatedFileIsNeverUsed) {
    const std::string whole = caltest::ClbBytes(ClbFile::Plausible(7, 7));
    // 420 bytes: a fixed part of 364 and four more for each of the 14 channels.
    ASSERT_EQ(whole.size(), 364u + 4 * 14);
    for (size_t length = 0; length < whole.size(); ++length) {
        sim.writeFile("QRV/ABSCAL.CLB", whole.substr(0, length));
        // Set again for every length, because the load before has cleared it.
        Calibration.ChannelCalibrated[0] = 1;
        // Below four bytes not even the magic is complete, so there is no calibration to speak of.
        // From four bytes on the file is recognised and counts as damaged.
        const int32_t expected = length < 4 ? CALIBRATION_NOT_FOUND : CALIBRATION_CORRUPTED;
        EXPECT_EQ(LoadCalibration(), expected) << length << " bytes";
        EXPECT_EQ(Calibration.ChannelCalibrated[0], 0) << length << " bytes";
    }
    // The complete file loads after all the failures, so they leave nothing behind that blocks a
    // later load.
    sim.writeFile("QRV/ABSCAL.CLB", whole);
    EXPECT_EQ(LoadCalibration(), CALIBRATION_FOUND);
}

TEST_F(LoadCalibrationTest, ImpossibleChannelCountIsCorrupted) {
    // 8 is one more than a receiver's slots, and -1 is negative. 1 << 30 times four bytes is 2 to
    // the power of 32, which becomes 0 in 32-bit arithmetic and could slip past a size check.
    for (int32_t n : {8, -1, 1 << 30}) {
        std::string bytes = caltest::ClbBytes(ClbFile::Plausible(7, 7));
        std::string count;
        caltest::PutI32(&count, n);
        // Replaces the four bytes in place, so the file keeps its length and the count is the only
        // thing wrong.
        bytes.replace(76, 4, count);
        sim.writeFile("QRV/ABSCAL.CLB", bytes);
        EXPECT_EQ(LoadCalibration(), CALIBRATION_CORRUPTED) << n;
    }
}

TEST_F(LoadCalibrationTest, FileCountsNotTheRunningConfiguration) {
    // Written by a two-channel instrument, read by type 3: offsets follow the file's counts.
    const ClbFile f = ClbFile::Plausible(2, 1);
    WriteClb(f);
    EXPECT_EQ(LoadCalibration(), CALIBRATION_FOUND);
    // Slot 13 lies outside the file's 2 + 1 channels but is stored all the same. With the running
    // type's 7 + 7 channels the loader would look for it at another position.
    EXPECT_EQ(Calibration.Gain[13], f.Gain[13]);
    EXPECT_EQ(Calibration.Alpha[0], 1.0f);
}

} // namespace
