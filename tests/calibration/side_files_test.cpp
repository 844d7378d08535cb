// GAIN.DAT, TSYS.DAT, DELT.DAT with DelT.BLK, and DELTA_F.ADJ.
#include "tests/calibration/calibration_test_support.h"
#include <string>

namespace {

using caltest::CalibrationTest;

// Writes the side files from the calibration set, compares their exact bytes, disturbs the values
// in memory and reads them back. The readers treat bad input in two ways: a short GAIN.DAT or an
// absent TSYS.DAT leaves memory as it was, while DELT.DAT and DELTA_F.ADJ put zeros where no valid
// value was found.
class SideFileTest : public CalibrationTest {};

TEST_F(SideFileTest, GainAndTsysFilesRoundTripAndAShortFileChangesNothing) {
    for (int s = 0; s < 14; ++s) {
        Calibration.Gain[s] = 0.001f * float(s + 1);
        Calibration.Tsys[s] = 100.0f * float(s + 1);
    }
    EXPECT_EQ(WriteGainFile(), 1);
    EXPECT_EQ(WriteTsysFile(), 1);
    EXPECT_EQ(sim.readFile("QRV/GAIN.DAT"), caltest::FloatFile(Calibration.Gain, 14));
    EXPECT_EQ(sim.readFile("QRV/TSYS.DAT").size(), 56u);
    EXPECT_FALSE(sim.exists("QRV/GAIN.TMP"));

    const CalibrationSet written = Calibration;
    // Memory is cleared so that the values compared below can come from nowhere but the files.
    Calibration = CalibrationSet{};
    ReadGainFile();
    ReadTsysFile();
    for (int s = 0; s < 14; ++s) {
        EXPECT_EQ(Calibration.Gain[s], written.Gain[s]);
        EXPECT_EQ(Calibration.Tsys[s], written.Tsys[s]);
    }

    // One byte less than the 14 floats need is enough for the reader to ignore the file.
    sim.writeFile("QRV/GAIN.DAT", sim.readFile("QRV/GAIN.DAT").substr(0, 55));
    Calibration.Gain[0] = 0.5f;
    ReadGainFile();
    EXPECT_EQ(Calibration.Gain[0], 0.5f);
    test::RemoveTree(sim.root() + "/QRV/TSYS.DAT");
    ReadTsysFile();
    EXPECT_EQ(Calibration.Tsys[13], written.Tsys[13]);
}

TEST_F(SideFileTest, DelTFileIsWrittenOneValuePerLine) {
    UseType(9); // N1 + N2 = 3
    Calibration.DelT[0] = 1.25f;
    Calibration.DelT[1] = -12.0f;
    Calibration.DelT[2] = 123.46f;
    Calibration.DelT[3] = 99.0f; // beyond N1 + N2
    // Success is 0 here, whereas WriteGainFile, WriteTsysFile and WriteFrequencyOffsets return 1.
    EXPECT_EQ(WriteDelTFile(), 0);
    // Values are rounded to one decimal in a field of five characters. 1.25 lies exactly halfway
    // and becomes 1.2, so reading the file back does not restore the original value.
    EXPECT_EQ(sim.readFile("QRV/DELT.DAT"), "  1.2\r\n-12.0\r\n123.5\r\n");
    Calibration.DelT[0] = 0.0f;
    ReadDelTFile();
    EXPECT_FLOAT_EQ(Calibration.DelT[0], 1.2f);
    EXPECT_FLOAT_EQ(Calibration.DelT[2], 123.5f);
    EXPECT_EQ(Calibration.DelT[3], 0.0f);
}

TEST_F(SideFileTest, DelTReaderCopesWithDamagedFiles) {
    // Still the number 2.5, but far too long for one read. The rest of the line must be skipped,
    // or its zeros would be taken as the next channel's value.
    const std::string longLine = "2.5" + std::string(5000, '0');
    struct Case {
        const char* name;
        std::string text;
        float expected[4]; // type 16: N1 + N2 = 4
    };
    // CR and LF each end a line, and empty lines use up no channel. A line without a finite number
    // does use one up and gives 0, while a leading number such as 3.5 in "3.5xyz" counts. The
    // binary text needs its explicit length because its first byte is zero; 8 bytes end it right
    // after 2.5.
    const Case cases[] = {
        {"missing lines", "1.5\r\n2.5\r\n", {1.5f, 2.5f, 0.0f, 0.0f}},
        {"no line end at the end", "1.5\r\n2.5\r\n3.5\r\n4.5", {1.5f, 2.5f, 3.5f, 4.5f}},
        {"empty lines and bare LF and CR",
         "\r\n\n1.5\n\r2.5\r\r3.5\n4.5\n",
         {1.5f, 2.5f, 3.5f, 4.5f}},
        {"garbage", "abc\r\n#$%\r\n 3.5xyz\r\nnan\r\n", {0.0f, 0.0f, 3.5f, 0.0f}},
        {"line longer than the buffer",
         "1.5\r\n" + longLine + "\r\n3.5\r\n4.5\r\n",
         {1.5f, 2.5f, 3.5f, 4.5f}},
        {"infinite values", "1e999\r\n-inf\r\n3.5\r\n4.5\r\n", {0.0f, 0.0f, 3.5f, 4.5f}},
        {"empty file", "", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"binary", std::string("\x00\xff\x01\r\n2.5\r\n", 8), {0.0f, 2.5f, 0.0f, 0.0f}},
    };
    UseType(16);
    for (const Case& c : cases) {
        // The value 42 exposes a slot the reader leaves alone: those beyond the four channels must
        // be zeroed too.
        for (float& d : Calibration.DelT)
            d = 42.0f;
        sim.writeFile("QRV/DELT.DAT", c.text);
        ReadDelTFile();
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(Calibration.DelT[i], c.expected[i]) << c.name << " " << i;
        for (int i = 4; i < 14; ++i)
            EXPECT_EQ(Calibration.DelT[i], 0.0f) << c.name;
    }
    test::RemoveTree(sim.root() + "/QRV/DELT.DAT");
    // An absent file clears the values as well, so an old DelT does not stay in use.
    Calibration.DelT[1] = 5.0f;
    ReadDelTFile();
    EXPECT_EQ(Calibration.DelT[1], 0.0f) << "missing file";
}

TEST_F(SideFileTest, DelTBlockKeepsEveryWriteAway) {
    sim.writeFile("QRV/delt.blk", ""); // any spelling, any content
    sim.writeFile("QRV/DELT.DAT", "  9.9\r\n");
    Calibration.DelT[0] = 1.0f;
    EXPECT_EQ(DelTBlocked(), 1);
    // A blocked write reports a nonzero result and keeps the old text.
    EXPECT_NE(WriteDelTFile(), 0);
    EXPECT_EQ(sim.readFile("QRV/DELT.DAT"), "  9.9\r\n");
    test::RemoveTree(sim.root() + "/QRV/delt.blk");
    EXPECT_EQ(DelTBlocked(), 0);
    EXPECT_EQ(WriteDelTFile(), 0);
    EXPECT_NE(sim.readFile("QRV/DELT.DAT"), "  9.9\r\n");
}

TEST_F(SideFileTest, FrequencyOffsetsRoundTripAndABadFileGivesZeros) {
    for (int c = 0; c < 7; ++c)
        Calibration.FrequencyOffset[c] = 0.1f * float(c + 1);
    EXPECT_EQ(WriteFrequencyOffsets(), 1);
    const std::string bytes = sim.readFile("QRV/DELTA_F.ADJ");
    // A four-byte magic and seven floats; channel 6 is therefore at offset 4 + 24 = 28.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(caltest::GetI32(bytes, 0), 0x03453DFB);
    EXPECT_EQ(caltest::GetF32(bytes, 4 + 4 * 6), 0.7f);
    for (float& f : Calibration.FrequencyOffset)
        f = 9.0f;
    ReadFrequencyOffsets();
    EXPECT_EQ(Calibration.FrequencyOffset[2], 0.3f);

    std::string wrongMagic = bytes;
    wrongMagic[0] = 0;
    // A wrong magic at the right size, a file one byte short and an empty one must each zero all
    // seven offsets, not keep the 9.0.
    for (const std::string& bad : {wrongMagic, bytes.substr(0, 31), std::string()}) {
        sim.writeFile("QRV/DELTA_F.ADJ", bad);
        Calibration.FrequencyOffset[2] = 9.0f;
        ReadFrequencyOffsets();
        for (float f : Calibration.FrequencyOffset)
            EXPECT_EQ(f, 0.0f) << bad.size() << " bytes";
    }
}

} // namespace
