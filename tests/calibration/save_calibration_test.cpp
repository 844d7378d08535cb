// SaveCalibration: the whole file, the merge of one receiver into the stored file, the history
// and the side files it writes.
#include "acq/calibration_averages.h"
#include "devices/sensors.h"
#include "tests/calibration/calibration_test_support.h"
#include <cstring>

namespace {

using caltest::CalibrationTest;
using caltest::ClbFile;

// Fills the global calibration set, saves it, and compares the stored bytes or their parsed form
// with what was in memory. The first two arguments of SaveCalibration choose the receivers to
// save, the next two are the pressure and the value stored as Ln2; it returns 1 on success and 0
// on failure. Tests of the merge put a file in place before saving, because the result then
// depends on both the old file and the set in memory.
class SaveCalibrationTest : public CalibrationTest {
  protected:
    // The set in memory as an absolute calibration of type 3 leaves it.
    void FillSet(float base) {
        // Gain, Tn and Tsys differ from slot to slot, so a value stored in the wrong slot shows
        // up. The base tells one save from the next: 0.005 gives gains from 0.005 and Tn from 205.
        // Tsys and Alpha do not depend on it.
        for (int s = 0; s < 14; ++s) {
            Calibration.Gain[s] = base + 0.0001f * float(s);
            Calibration.Tn[s] = 200.0f + base * 1000.0f + float(s);
            Calibration.Tsys[s] = 400.0f + float(s);
            Calibration.Alpha[s] = 1.01f;
        }
        Calibration.MeanHotLoadTemp[0] = 295.5f;
        Calibration.MeanHotLoadTemp[1] = 296.5f;
    }

    ClbFile Stored() {
        ClbFile f;
        // A fatal assertion cannot be used in a function that returns a value. A file that does
        // not parse is therefore reported with its size, and the test goes on with whatever f
        // holds.
        EXPECT_TRUE(caltest::ParseClb(Clb(), &f)) << Clb().size() << " bytes";
        return f;
    }
};

TEST_F(SaveCalibrationTest, WholeFileHoldsTheSetAndTheConfiguration) {
    FillSet(0.005f);
    // Cleared beforehand to show that saving receiver 1 marks its channels as calibrated again:
    // the file must hold 1 for slot 3 too.
    Calibration.ChannelCalibrated[3] = 0;
    EXPECT_EQ(SaveCalibration(1, 1, 990.0f, 77.1f), 1);
    const ClbFile f = Stored();
    EXPECT_EQ(f.Magic, caltest::CLB_MAGIC);
    EXPECT_EQ(f.Type, 3);
    for (int rx = 0; rx < 2; ++rx) {
        EXPECT_EQ(f.Calibrated[rx], 1);
        // The tolerance lets the stored time differ a little from the clock as read here.
        EXPECT_NEAR(f.Time[rx], double(sim.world().instrumentTime()), 2.0);
        EXPECT_EQ(f.AirTemp[rx], Sensors.AirTemperature);
        EXPECT_EQ(f.Pressure[rx], 990.0f);
        EXPECT_EQ(f.Ln2[rx], 77.1f);
    }
    EXPECT_EQ(f.HotLoad[0], 295.5f);
    EXPECT_EQ(f.HotLoad[1], 296.5f);
    // These two checks are fatal because the next lines index into the vectors.
    ASSERT_EQ(f.Frequencies[0].size(), 7u);
    ASSERT_EQ(f.Frequencies[1].size(), 7u);
    EXPECT_EQ(f.Frequencies[0][0], 22.24f);
    EXPECT_EQ(f.Frequencies[1][6], 58.0f);
    for (int s = 0; s < 14; ++s) {
        EXPECT_EQ(f.ChannelCalibrated[s], 1) << s;
        EXPECT_EQ(f.Gain[s], Calibration.Gain[s]);
        EXPECT_EQ(f.Tn[s], Calibration.Tn[s]);
        EXPECT_EQ(f.Tsys[s], Calibration.Tsys[s]);
        EXPECT_EQ(f.Alpha[s], Calibration.Alpha[s]);
    }
    EXPECT_EQ(State.CalibrationFileStatus, CALIBRATION_FOUND);
    EXPECT_FALSE(sim.exists("QRV/ABSCAL.TMP"));
    EXPECT_EQ(sim.readFile("QRV/GAIN.DAT"), caltest::FloatFile(Calibration.Gain, 14));
    EXPECT_EQ(sim.readFile("QRV/TSYS.DAT"), caltest::FloatFile(Calibration.Tsys, 14));
    // The program's own loader must accept the file as well, not just the parser of the tests.
    EXPECT_EQ(LoadCalibration(), CALIBRATION_FOUND);
}

TEST_F(SaveCalibrationTest, HostPressureOrTheSensorsAndOnlyTheCalibratedReceiversFlags) {
    FillSet(0.005f);
    EXPECT_EQ(SaveCalibration(1, 0, 0.0f, 77.0f), 1); // no file yet: a whole file
    const ClbFile f = Stored();
    // A pressure argument of 0 means that the host gave none, so the sensor reading is stored
    // instead; the 990.0 of the test above was stored as given.
    EXPECT_EQ(f.Pressure[0], Sensors.MetPressure);
    EXPECT_EQ(f.Calibrated[0], 1);
    EXPECT_EQ(f.Calibrated[1], 0);
    for (int s = 0; s < 14; ++s)
        EXPECT_EQ(f.ChannelCalibrated[s], s < 7 ? 1 : 0) << s;
}

TEST_F(SaveCalibrationTest, ReceiverTwoAloneLeavesReceiverOneBitIdentical) {
    ClbFile old = ClbFile::Plausible(7, 7);
    // Receiver 1's stored values are unlike those in memory, so a merge that took them from memory
    // would be noticed. The flag 2 and the cleared channel 6 must also survive as they are, not be
    // turned into 1.
    old.Calibrated[0] = 2;
    old.Time[0] = 123456;
    old.AirTemp[0] = 280.25f;
    old.Pressure[0] = 955.5f;
    old.HotLoad[0] = 281.5f;
    old.Ln2[0] = 76.75f;
    old.Gain[3] = 0.00123f;
    old.ChannelCalibrated[6] = 0;
    WriteClb(old);
    const std::string before = Clb();

    FillSet(0.009f);
    EXPECT_EQ(SaveCalibration(0, 1, 1001.0f, 77.7f), 1);
    const std::string after = Clb();
    // Fatal, since the comparisons below cut pieces at fixed offsets and are meaningful only if
    // both files have the same layout.
    ASSERT_EQ(after.size(), before.size());
    // Receiver 1's header words: flag (8), time (16), the four floats (24, 32, 40, 48).
    for (size_t at : {8u, 16u, 24u, 32u, 40u, 48u})
        EXPECT_EQ(after.substr(at, 4), before.substr(at, 4)) << "offset " << at;
    // N1 and its frequencies.
    EXPECT_EQ(after.substr(76, 4 + 28), before.substr(76, 4 + 28));
    // Slots 0..6 of the flags and of Gain, Tn, Tsys, Alpha.
    const size_t tables = 84 + 4 * 14;
    // Five tables of 14 four-byte entries follow each other, 56 bytes apart, and the first 28
    // bytes of each belong to receiver 1. They start at 84 + 56 = 140, so the last one ends at 140
    // + 5 * 56 = 420, the size of a file with 14 channels.
    for (int table = 0; table < 5; ++table)
        EXPECT_EQ(after.substr(tables + 56 * size_t(table), 28),
                  before.substr(tables + 56 * size_t(table), 28))
            << "table " << table;

    const ClbFile f = Stored();
    EXPECT_EQ(f.Calibrated[1], 1);
    EXPECT_EQ(f.Pressure[1], 1001.0f);
    EXPECT_EQ(f.Ln2[1], 77.7f);
    for (int s = 7; s < 14; ++s) {
        EXPECT_EQ(f.ChannelCalibrated[s], 1);
        EXPECT_EQ(f.Gain[s], Calibration.Gain[s]);
    }
    EXPECT_FALSE(sim.exists("QRV/ABSCAL.TMP"));
}

TEST_F(SaveCalibrationTest, MergeTakesTheOtherReceiversChannelCountFromTheFile) {
    // The stored file has one receiver-1 channel; receiver 2 is calibrated under type 3.
    WriteClb(ClbFile::Plausible(1, 3));
    FillSet(0.005f);
    EXPECT_EQ(SaveCalibration(0, 1, 1000.0f, 77.0f), 1);
    const ClbFile f = Stored();
    EXPECT_EQ(f.Frequencies[0].size(), 1u);
    EXPECT_EQ(f.Frequencies[1].size(), 7u);
    // A file takes 364 bytes plus four per channel frequency. One channel from the old file and
    // seven from memory make 364 + 32 = 396; taking both counts from memory would give 420.
    EXPECT_EQ(Clb().size(), 364u + 4 * 8);
}

TEST_F(SaveCalibrationTest, DamagedStoredFileIsReplacedWhole) {
    // The first 100 bytes end before the tables at offset 140, so nothing can be merged from this
    // file. Receiver 2, which is not being saved, ends up uncalibrated.
    sim.writeFile("QRV/ABSCAL.CLB", caltest::ClbBytes(ClbFile::Plausible(7, 7)).substr(0, 100));
    FillSet(0.005f);
    EXPECT_EQ(SaveCalibration(1, 0, 1000.0f, 77.0f), 1);
    const ClbFile f = Stored();
    EXPECT_EQ(f.Calibrated[1], 0);
    for (int s = 7; s < 14; ++s)
        EXPECT_EQ(f.ChannelCalibrated[s], 0);
}

TEST_F(SaveCalibrationTest, FailedWriteLeavesTheStoredCalibration) {
    WriteClb(ClbFile::Plausible(7, 7));
    const std::string before = Clb();
    // A directory where the temporary file would go: it cannot be created.
    sim.writeFile("QRV/ABSCAL.TMP/blocker", "");
    // Set away from FOUND so that a save which fails but still reports a calibration is caught.
    State.CalibrationFileStatus = CALIBRATION_NOT_FOUND;
    FillSet(0.005f);
    EXPECT_EQ(SaveCalibration(1, 1, 1000.0f, 77.0f), 0);
    EXPECT_EQ(Clb(), before);
    EXPECT_EQ(State.CalibrationFileStatus, CALIBRATION_NOT_FOUND);
}

TEST_F(SaveCalibrationTest, HistoryAfterThreeSavesHoldsThreeRecordsOfTheirConfiguration) {
    FillSet(0.004f);
    EXPECT_EQ(SaveCalibration(1, 1, 1000.0f, 77.0f), 1);
    UseType(9); // two plus one channels
    FillSet(0.005f);
    EXPECT_EQ(SaveCalibration(1, 1, 1000.0f, 77.0f), 1);
    UseType(1); // receiver 2 only
    FillSet(0.006f);
    EXPECT_EQ(SaveCalibration(0, 1, 1000.0f, 77.0f), 1);

    const std::string his = sim.readFile("QRV/ABSCAL.HIS");
    ASSERT_GE(his.size(), 8u);
    EXPECT_EQ(caltest::GetI32(his, 0), caltest::HIS_MAGIC);
    EXPECT_EQ(caltest::GetI32(his, 4), 3);
    // A record is four bytes shorter than a whole file of the same configuration: 416, 372 and 388
    // bytes for 14, 3 and 7 channels.
    const int32_t lengths[] = {360 + 4 * 14, 360 + 4 * 3, 360 + 4 * 7};
    const int32_t types[] = {3, 9, 1};
    // The records start after the magic and the count, and each is preceded by its length in four
    // bytes. Stepping by 4 + length gives 8 + 420 + 376 + 392 = 1196, which must be the exact end
    // of the file.
    size_t at = 8;
    for (int i = 0; i < 3; ++i) {
        const int32_t length = caltest::GetI32(his, at);
        EXPECT_EQ(length, lengths[i]) << "record " << i;
        ClbFile record;
        ASSERT_TRUE(caltest::ParseRecord(his, at + 4, &record)) << "record " << i;
        EXPECT_EQ(record.Type, types[i]);
        // Slot 0 holds the base itself, so the records must be in the order of the saves. The
        // third one has 0.006 from memory although receiver 1 was not flagged in that save.
        EXPECT_FLOAT_EQ(record.Gain[0], 0.004f + 0.001f * float(i));
        at += 4 + size_t(length);
    }
    EXPECT_EQ(at, his.size());
}

TEST_F(SaveCalibrationTest, SavingResetsTheAveragesAndTheSkyTipFlag) {
    // These values differ from the state after a reset, which is position 0 with the filling flag
    // at 1.
    CalibrationAverages.Gain.Position[2] = 5;
    CalibrationAverages.Gain.Filling[2] = 0;
    CalibrationAverages.Tsys.Position[9] = 4;
    Calibration.SkyTipUpdatedCalibration = 1;
    FillSet(0.005f);
    SaveCalibration(1, 1, 1000.0f, 77.0f);
    EXPECT_EQ(CalibrationAverages.Gain.Position[2], 0);
    EXPECT_EQ(CalibrationAverages.Gain.Filling[2], 1);
    EXPECT_EQ(CalibrationAverages.Tsys.Position[9], 0);
    EXPECT_EQ(Calibration.SkyTipUpdatedCalibration, 0);
}

TEST_F(SaveCalibrationTest, DelTFileIsWrittenForDickeInstrumentsUnlessBlocked) {
    HwConfig.DickeSwitching = 1;
    for (int i = 0; i < 14; ++i)
        Calibration.DelT[i] = 1.5f + float(i);
    FillSet(0.005f);
    // The first save runs with the blocking file present and must leave DELT.DAT alone; the
    // second, after its removal, replaces the text.
    sim.writeFile("QRV/DelT.BLK", "x");
    sim.writeFile("QRV/DELT.DAT", "keep\r\n");
    SaveCalibration(1, 1, 1000.0f, 77.0f);
    EXPECT_EQ(sim.readFile("QRV/DELT.DAT"), "keep\r\n");

    test::RemoveTree(sim.root() + "/QRV/DelT.BLK");
    SaveCalibration(1, 1, 1000.0f, 77.0f);
    const std::string text = sim.readFile("QRV/DELT.DAT");
    // A line is five characters and CR LF, so 14 bytes cover the first two values.
    EXPECT_EQ(text.substr(0, 14), "  1.5\r\n  2.5\r\n");
}

} // namespace
