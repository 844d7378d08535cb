// Definition files no host should build: counts beyond their tables, negative and huge counts,
// files cut off at every byte, random bytes. The decoder clamps each count to its table and
// passes over the surplus, so the fields after a clamped table still decode in place.
#include "tests/measure/mdf_samples.h"
#include "tests/measure/mdf_test_support.h"
#include <random>

namespace {

using mdftest::ConstantAngleDefinition;
using mdftest::FileBytes;
using mdftest::MdfTest;
using mdftest::ParseDefinition;

class MdfBadInputTest : public MdfTest {
  protected:
    MdfBadInputTest() { State.LoggingEnabled = 1; }

    static void ExpectCountsWithinTables() {
        EXPECT_GE(Mdf.ScanCount, 0);
        EXPECT_LE(Mdf.ScanCount, MDF_MAX_SCANS);
        EXPECT_GE(Mdf.FrameCount, 0);
        EXPECT_LE(Mdf.FrameCount, MDF_MAX_FRAMES);
        EXPECT_GE(Mdf.SkyTipAngleCount, 0);
        EXPECT_LE(Mdf.SkyTipAngleCount, MDF_MAX_SKY_TIP_ANGLES);
        EXPECT_GE(Mdf.FAnzTmr, 0);
        EXPECT_LE(Mdf.FAnzTmr, TMR_MAX_FREQUENCIES);
        EXPECT_GE(Mdf.AngAnzTmr, 0);
        EXPECT_LE(Mdf.AngAnzTmr, TMR_MAX_ANGLES);
        EXPECT_GE(Mdf.RetrievalCount, 0);
        EXPECT_LE(Mdf.RetrievalCount, MDF_MAX_RETRIEVALS);
        EXPECT_GE(Mdf.BlScanAngleCount, 0);
        EXPECT_LE(Mdf.BlScanAngleCount, MDF_MAX_BL_ANGLES);
        for (const auto& name : Mdf.RetrievalNames) {
            EXPECT_LT(strnlen(name, sizeof name), sizeof name);
        }
        EXPECT_LT(strnlen(Mdf.DataFileName, sizeof Mdf.DataFileName), sizeof Mdf.DataFileName);
    }
};

// The file bytes of a constant-angle definition up to its retrieval list.
FileBytes ConstantAngleHead() {
    std::string head = mdftest::AsString(qrvhost::BuildMdfFile(ConstantAngleDefinition(90.0f)));
    head.resize(head.size() - 16); // retrieval count and the three boundary-layer words
    return FileBytes{head};
}

TEST_F(MdfBadInputTest, GeneralScanCountsBeyondTheirTablesAreClamped) {
    const int scans = 250;
    const int frames = 210;
    FileBytes f;
    f.repeat(13, 0).i(0).i(0).i(0).i(2).text("G");
    f.i(1).i(0).i(0).f(70.0f).i(0).i(0).i(600).i(0);
    f.i(SCAN_GENERAL).i(scans);
    for (int table = 0; table < 6; ++table)
        for (int k = 0; k < scans; ++k)
            f.f(float(table * 1000 + k));
    for (int k = 0; k < scans; ++k)
        f.i(k);
    f.i(frames);
    for (int table = 0; table < 3; ++table)
        for (int k = 0; k < frames; ++k)
            f.i(table * 1000 + k);
    f.i(1).i(300).i(0).i(7); // relative calibration enabled: the next fields are in place
    writeMdf(1, f.bytes);
    Mdf.SatTrackPeriod = 4242; // the field after the last frame table
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_EQ(4242, Mdf.SatTrackPeriod);
    EXPECT_EQ(MDF_MAX_SCANS, Mdf.ScanCount);
    EXPECT_FLOAT_EQ(199.0f, Mdf.ScanStartElevation[199]);
    EXPECT_FLOAT_EQ(1000.0f, Mdf.ScanStopElevation[0]); // the surplus of the table before
    EXPECT_FLOAT_EQ(5199.0f, Mdf.ScanAzimuthStep[199]); // was passed over
    EXPECT_EQ(199, Mdf.ScanSamples[199]);
    EXPECT_EQ(MDF_MAX_FRAMES, Mdf.FrameCount);
    EXPECT_EQ(1000, Mdf.FrameStopScan[0]);
    EXPECT_EQ(2199, Mdf.FrameRepetitions[199]);
    EXPECT_EQ(1, Mdf.RelCalEnabled);
    EXPECT_EQ(300, Mdf.RelCalPeriod);
    EXPECT_EQ(7, Mdf.RelCalIntTime);
}

// A Tmr model larger than its tables keeps the nodes that fit, each at its own place.
TEST_F(MdfBadInputTest, TmrTablesKeepTheNodesThatFit) {
    const int frequencies = 60;
    const int angles = 25;
    auto d = ConstantAngleDefinition(90.0f);
    std::string bytes = mdftest::AsString(qrvhost::BuildMdfFile(d));
    // Replace the Tmr flag (the last int before the recording fields) and insert a block.
    const size_t recording = bytes.size() - 4 * (1 + 1 + 7) - 16;
    FileBytes block;
    block.i(TMR_BLOCK_PRESENT).i(frequencies).i(angles).i(0);
    for (int i = 0; i < frequencies; ++i)
        block.f(float(i));
    for (int n = 0; n < angles; ++n)
        block.f(float(90 - n));
    for (int table = 0; table < 4; ++table)
        for (int n = 0; n < angles; ++n)
            for (int i = 0; i < frequencies; ++i)
                block.f(float(table * 10000 + n * 100 + i));
    bytes = bytes.substr(0, recording - 4) + block.bytes + bytes.substr(recording);
    writeMdf(1, bytes);
    Mdf.SensorQTmr[0][0] = -7.0f; // after the last linear table; not in a linear model's file
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_FLOAT_EQ(-7.0f, Mdf.SensorQTmr[0][0]);
    EXPECT_EQ(TMR_MAX_FREQUENCIES, Mdf.FAnzTmr);
    EXPECT_EQ(TMR_MAX_ANGLES, Mdf.AngAnzTmr);
    EXPECT_FLOAT_EQ(49.0f, Mdf.FTmr[49]);
    EXPECT_FLOAT_EQ(71.0f, Mdf.AngsTmr[19]);
    EXPECT_FLOAT_EQ(float(3 * 100 + 7), Mdf.OffsetTmr[3 * TMR_MAX_FREQUENCIES + 7]);
    EXPECT_FLOAT_EQ(float(10000 + 19 * 100 + 49), Mdf.SensorLTmr[0][999]);
    EXPECT_FLOAT_EQ(float(30000 + 5 * 100 + 2), Mdf.SensorLTmr[2][5 * TMR_MAX_FREQUENCIES + 2]);
    // The fields after the block are in place.
    EXPECT_EQ(0, Mdf.DetectorVoltageRecording);
    EXPECT_EQ(0, Mdf.RetrievalCount);
    EXPECT_EQ(0, Mdf.BlScanAngleCount);
}

TEST_F(MdfBadInputTest, RetrievalAndBoundaryLayerCountsBeyondTheirTables) {
    FileBytes f = ConstantAngleHead();
    f.i(120);
    for (int k = 0; k < 120; ++k)
        f.text("R" + std::to_string(k));
    f.i(1).i(0).i(100);
    for (int k = 0; k < 100; ++k)
        f.f(float(k));
    writeMdf(1, f.bytes);
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_EQ(MDF_MAX_RETRIEVALS, Mdf.RetrievalCount);
    EXPECT_STREQ("R99", Mdf.RetrievalNames[99]);
    EXPECT_EQ(1, Mdf.BlHumidityRetrieval);
    EXPECT_EQ(MDF_MAX_BL_ANGLES, Mdf.BlScanAngleCount);
    EXPECT_FLOAT_EQ(79.0f, Mdf.BlScanAngles[79]);
    const auto lines = mdftest::LogLines(decodingLog());
    EXPECT_EQ("Number of BL Scan Angles: 80", lines[lines.size() - 2]);
}

struct CountCase {
    const char* name;
    int32_t count;
    int32_t decoded;
};

class ExtremeCountTest : public MdfBadInputTest, public ::testing::WithParamInterface<CountCase> {};

// Negative and huge counts in every counted part: no read beyond the file, nothing beyond a
// table.
TEST_P(ExtremeCountTest, EveryCountedPart) {
    const int32_t n = GetParam().count;
    {
        FileBytes f = ConstantAngleHead();
        f.i(n).text("ONE").i(0).i(0).i(n).f(1.0f);
        writeMdf(1, f.bytes);
        ASSERT_EQ(1, DecodeMdf(1));
        EXPECT_EQ(std::min(GetParam().decoded, 1), std::min(Mdf.RetrievalCount, 1));
        ExpectCountsWithinTables();
    }
    {
        FileBytes f;
        f.repeat(13, 0).i(0).i(0).i(0).i(2).text("N");
        f.i(1).i(0).i(0).f(70.0f).i(0).i(0).i(600).i(0);
        f.i(SCAN_GENERAL).i(n).repeat(7, 1).i(n).repeat(3, 1);
        writeMdf(2, f.bytes);
        ASSERT_EQ(1, DecodeMdf(2));
        EXPECT_EQ(GetParam().decoded, Mdf.ScanCount);
        ExpectCountsWithinTables();
    }
    {
        auto d = ParseDefinition(mdftest::CONSTANT_ANGLE_FULL);
        std::string bytes = mdftest::AsString(qrvhost::BuildMdfFile(d));
        // The sky tipping angle count follows the sky tipping flag and the two band words.
        FileBytes marker;
        marker.i(1).i(3).i(2).i(4);
        const size_t at = bytes.find(marker.bytes);
        ASSERT_NE(std::string::npos, at);
        FileBytes patched;
        patched.i(1).i(3).i(2).i(n);
        bytes.replace(at, 16, patched.bytes);
        // Tmr counts: after the Tmr flag 3.
        FileBytes tmr;
        tmr.i(3).i(3).i(2).i(1);
        const size_t tmrAt = bytes.find(tmr.bytes);
        ASSERT_NE(std::string::npos, tmrAt);
        FileBytes tmrPatched;
        tmrPatched.i(3).i(n).i(n).i(1);
        bytes.replace(tmrAt, 16, tmrPatched.bytes);
        writeMdf(3, bytes);
        ASSERT_EQ(1, DecodeMdf(3));
        ExpectCountsWithinTables();
    }
    {
        FileBytes f;
        f.repeat(13, 0).i(0).i(0).i(0).i(n).text(std::string(150, 'z'));
        writeMdf(4, f.bytes);
        ASSERT_EQ(1, DecodeMdf(4));
        ExpectCountsWithinTables();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ExtremeCountTest,
    ::testing::Values(CountCase{"MinusOne", -1, 0}, CountCase{"Minimum", INT32_MIN, 0},
                      CountCase{"Maximum", INT32_MAX, MDF_MAX_SCANS},
                      CountCase{"JustAbove", MDF_MAX_SCANS + 1, MDF_MAX_SCANS}),
    [](const auto& info) { return std::string(info.param.name); });

// Cut off after every byte: fields beyond the end keep their previous values, and the file
// decoded in full gives the whole definition.
TEST_F(MdfBadInputTest, TruncatedAtEveryByte) {
    const auto d = ParseDefinition(mdftest::CONSTANT_ANGLE_FULL);
    const std::string bytes = mdftest::AsString(qrvhost::BuildMdfFile(d));
    for (size_t length = 0; length <= bytes.size(); ++length) {
        Mdf = MeasurementDefinition{};
        Mdf.BlScanAngleCount = 55; // the last count of the file
        writeMdf(1, bytes.substr(0, length));
        ASSERT_EQ(1, DecodeMdf(1));
        ExpectCountsWithinTables();
        if (length < bytes.size() - 4 * 6) {
            EXPECT_EQ(55, Mdf.BlScanAngleCount) << length;
        }
        if (HasFailure()) FAIL() << "cut after " << length << " bytes";
    }
    mdftest::ExpectDecodedAs(d);
}

// Random files, seeded: whatever the bytes say, the decoder stays within the file and its
// tables.
TEST_F(MdfBadInputTest, RandomBytes) {
    std::mt19937 random(20261218);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 3000, '\0');
        for (char& c : bytes)
            c = char(random());
        // Mostly small words, so that the decoder walks deep into the conditional parts.
        if (round % 2)
            for (size_t k = 0; k + 4 <= bytes.size(); k += 4)
                if (random() % 4) bytes.replace(k, 4, FileBytes{}.i(int32_t(random() % 5)).bytes);
        writeMdf(1, bytes);
        ASSERT_EQ(1, DecodeMdf(1));
        ExpectCountsWithinTables();
        if (HasFailure()) FAIL() << "round " << round;
    }
}

} // namespace
