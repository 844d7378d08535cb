// The writers of the six data file kinds: headers, record layouts, the data channel order, the
// packed angle, the level-0 spill and the names the files are stored under.
#include "acq/integration.h"
#include "acq/level0_sample.h"
#include "devices/rtc.h"
#include "measure/measurement_definition.h"
#include "tests/datafiles/data_file_bench.h"

namespace {

using namespace datafiles_test;

TEST(PackAngles, FoldsBeyondTheZenithAndKeepsTenthsAndTheElevationSign) {
    struct Case {
        float elevation, azimuth, packed;
    } cases[] = {
        {30.0f, 180.0f, 180030.0f},
        {-5.0f, 0.0f, -5.0f},
        {120.0f, 270.0f, 90060.0f},
        // 90.8 as a float lies just above 90.8 and is folded.
        {90.8f, 10.0f, 190089.2f},
        {91.0f, 200.0f, 20089.0f},
        {45.25f, 12.34f, 12345.2f},
        {-0.04f, 90.0f, 90000.0f},
        {0.0f, 359.9f, 359900.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elevation << " / " << c.azimuth);
        EXPECT_FLOAT_EQ(PackAngles(c.elevation, c.azimuth), c.packed);
    }
}

TEST(BrtWriter, ThreeRecordsFillTheFormulaLengthInDataChannelOrderWithMinimaAndMaxima) {
    DataFileBench bench;
    // Compact order 23.84, 22.24, 51.26, 22.2405, 58.0; 22.2405 is the near-duplicate of 22.24.
    const int32_t n = State.DistinctChannelCount;
    ASSERT_EQ(n, 4);
    BeginDataFile(DATA_KIND_BRT);
    // Values stand in compact order, with the packed angle after the five channels. The -1.0
    // belongs to the dropped 22.2405 channel; it would show up as a minimum if the writer took the
    // wrong column.
    const float records[3][6] = {{238.4f, 222.4f, 251.2f, -1.0f, 258.0f, 180030.0f},
                                 {230.0f, 220.0f, 260.0f, -1.0f, 250.0f, -5.0f},
                                 {235.0f, 225.0f, 255.0f, -1.0f, 255.0f, 90060.0f}};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AppendBrtRecord(records[i], 1000 + i, i == 1), 1);
    ASSERT_EQ(FinishDataFile(DATA_KIND_BRT, 0), 1);

    const auto list = bench.list("BRT");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "21031512.BRT");
    const std::string f = bench.stored("BRT", list[0]);
    // For n = 4 this is 16 + 48 + 3 * 25 = 139 bytes. The 12 * n covers frequencies, minima and
    // maxima; the 9 covers the time (4), the rain byte (1) and the packed angle (4).
    ASSERT_EQ(f.size(), size_t(16 + 12 * n + 3 * (9 + 4 * n)));
    EXPECT_EQ(Int32At(f, 0), 666666);
    EXPECT_EQ(Int32At(f, 4), 3);
    EXPECT_EQ(Int32At(f, 12), n);
    const float frequencies[] = {22.24f, 23.84f, 51.26f, 58.0f};
    // Maps each file position to its compact index: 22.24 comes first in the file but second in
    // the record, and index 3 is absent because its channel was merged away.
    const int compact[] = {1, 0, 2, 4};
    for (int i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(FloatAt(f, 16 + 4 * i), frequencies[i]);
        float lo = 1e9f, hi = -1e9f;
        for (const auto& r : records)
            lo = std::min(lo, r[compact[i]]), hi = std::max(hi, r[compact[i]]);
        EXPECT_FLOAT_EQ(FloatAt(f, 16 + 4 * n + 4 * i), lo);
        EXPECT_FLOAT_EQ(FloatAt(f, 16 + 8 * n + 4 * i), hi);
    }
    // The second record starts at 16 + 48 + 25 = 89. It is the one appended with the rain flag
    // set, so a flag written to the wrong record is noticed.
    const size_t second = 16 + 12 * n + (9 + 4 * n);
    EXPECT_EQ(Int32At(f, second), 1001);
    EXPECT_EQ(uint8_t(f[second + 4]), 1);
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(FloatAt(f, second + 5 + 4 * i), records[1][compact[i]]);
    EXPECT_FLOAT_EQ(FloatAt(f, second + 5 + 4 * n), -5.0f);
}

TEST(HkdWriter, EachMaskGroupAddsItsFieldsAndTheHeaderCarriesTypeAndMask) {
    struct Case {
        uint8_t mask;
        // Time and alarm byte make the 5 bytes that remain with an empty mask. The six groups add
        // 8, 16, 8, 4, 4 and 4 bytes, which gives 5 + 44 = 49 for mask 0x3F.
        size_t recordBytes;
    } cases[] = {{0x00, 5}, {0x01, 13}, {0x02, 21}, {0x04, 13},
                 {0x08, 9}, {0x10, 9},  {0x20, 9},  {0x3F, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mask));
        DataFileBench bench;
        DataFiles.HkdMask = c.mask;
        State.StatusWord = 0x00410000;
        BeginDataFile(DATA_KIND_HKD);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(AppendHkdRecord(500 + i), 1);
        // The image is read from memory while the file is still open, so the record count in the
        // header must already be right after the appends, without FinishDataFile.
        const std::string f(reinterpret_cast<const char*>(DataFileImage(DATA_KIND_HKD)),
                            size_t(DataFileImageLength(DATA_KIND_HKD)));
        ASSERT_EQ(f.size(), 16 + 4 * c.recordBytes);
        EXPECT_EQ(Int32At(f, 0), 837854832);
        EXPECT_EQ(Int32At(f, 4), 4);
        // The 3 is the radiometer type set by the bench. It sits above the mask byte: mask 0x3F
        // gives 768 + 63 = 831.
        EXPECT_EQ(Int32At(f, 12), 3 * 256 + c.mask);
        EXPECT_EQ(Int32At(f, 16 + 3 * c.recordBytes), 503);
        EXPECT_EQ(f[16 + 4], 0); // alarm byte
        // The status word is the last field of a record, so it is found from the record's end
        // whichever other groups are present.
        if (c.mask & HKD_STATUS) {
            EXPECT_EQ(Int32At(f, 16 + c.recordBytes - 4), 0x00410000);
        }
    }
}

TEST(MetWriter, WithoutWindSensors37ByteHeaderAnd17ByteRecordsWith53And25) {
    struct Case {
        uint8_t sensorByte;
        size_t header, record;
        int values;
    } cases[] = {{0, 37, 17, 3}, {3, 53, 25, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sensorByte));
        DataFileBench bench;
        // The sensor byte decides the number of values, and both sizes follow from it: header 9 +
        // 8 * values + 4, record 5 + 4 * values. Three values give 37 and 17, five give 53 and 25.
        DataFiles.SensorByte = c.sensorByte;
        BeginDataFile(DATA_KIND_MET);
        // Neither record holds all the minima or all the maxima, so a writer that copied its
        // extremes from a single record would fail.
        const float a[] = {1013.0f, 280.0f, 55.0f, 3.5f, 270.0f};
        const float b[] = {1001.0f, 290.0f, 65.0f, 1.5f, 90.0f};
        ASSERT_EQ(AppendMetRecord(a, 7, 0), 1);
        ASSERT_EQ(AppendMetRecord(b, 8, 1), 1);
        ASSERT_EQ(FinishDataFile(DATA_KIND_MET, 0), 1);
        const std::string f = bench.stored("MET", bench.list("MET").at(0));
        ASSERT_EQ(f.size(), c.header + 2 * c.record);
        EXPECT_EQ(uint8_t(f[8]), c.sensorByte);
        for (int i = 0; i < c.values; ++i) {
            // Minimum and maximum alternate for each sensor here, unlike the BRT header, where all
            // minima precede all maxima.
            EXPECT_FLOAT_EQ(FloatAt(f, 9 + 8 * i), std::min(a[i], b[i]));
            EXPECT_FLOAT_EQ(FloatAt(f, 13 + 8 * i), std::max(a[i], b[i]));
            EXPECT_FLOAT_EQ(FloatAt(f, c.header + c.record + 5 + 4 * i), b[i]);
        }
        EXPECT_EQ(Int32At(f, c.header - 4), 1); // UTC
        EXPECT_EQ(uint8_t(f[c.header + c.record + 4]), 1);
    }
}

// The level-0 sample of record i: its time and first voltage tell the record apart.
void HandOver(int i) {
    // Consecutive records differ in time and by 1.0 in every voltage, so a record that is lost,
    // doubled or out of order after the spill cannot match the expected bytes.
    Integration.Level0Time = 10000 + i;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
            Integration.Level0Voltages[r][c] = float(i) + 0.01f * float(r * 7 + c);
    Integration.Level0Elevation = float(i % 90);
    Integration.Level0Azimuth = 12.5f;
}

TEST(Lv0Writer, SevenHundredRecordsSpillOnceAtThe351stAndThreeHundredFiftyNeverSpill) {
    for (int total : {350, 700}) {
        SCOPED_TRACE(total);
        DataFileBench bench;
        State.IrrCount = 2;
        Mdf.StoreData = 1;
        BeginDataFile(DATA_KIND_LV0);
        std::vector<std::string> records;
        for (int i = 0; i < total; ++i) {
            HandOver(i);
            const int32_t before = DataFileImageLength(DATA_KIND_LV0);
            ASSERT_EQ(AppendLevel0Record(), 1);
            // The spill happens inside the append that finds 350 records already in memory, that
            // is at i = 350. With 350 records in total the temporary file never appears.
            EXPECT_EQ(bench.exists("QRV/QRVDATA/LV0.TMP"), i >= 350) << i;
            const int32_t after = DataFileImageLength(DATA_KIND_LV0);
            // Normally the new record is what the image grew by. When the append spills, the image
            // shrinks and the new record stands alone at its start, hence offset 0.
            const int32_t start = after > before ? before : 0;
            records.emplace_back(reinterpret_cast<const char*>(DataFileImage(DATA_KIND_LV0)) +
                                     start,
                                 size_t(after - start));
        }
        ASSERT_EQ(FinishDataFile(DATA_KIND_LV0, 0), 1);
        const std::string f = bench.stored("LV0", bench.list("LV0").at(0));
        EXPECT_EQ(Int32At(f, 0), 111112);
        EXPECT_EQ(Int32At(f, 4), total);
        const size_t record = records[0].size();
        // The fives are the 2 + 3 receiver channels of the layout, not the four distinct ones:
        // level-0 records keep the near-duplicate. A record comes to 120 bytes and the header to
        // 100.
        ASSERT_EQ(record, size_t(4 + 4 * 5 + 16 + 12 * 5 + 12 + 8));
        const size_t header = f.size() - size_t(total) * record;
        EXPECT_EQ(header, size_t(24 + 4 * 5 + 4 + 8 + 8 + 4 * 5 + 4 * 4));
        // Comparing every record byte for byte shows that the spilled part and the part still in
        // memory are joined in order, with nothing lost at record 350.
        for (int i = 0; i < total; ++i)
            ASSERT_EQ(f.substr(header + size_t(i) * record, record), records[size_t(i)]) << i;
        // Storing the file does not remove the temporary file, so its presence afterwards tells
        // only that a spill took place.
        EXPECT_EQ(bench.exists("QRV/QRVDATA/LV0.TMP"), total > 350);
    }
}

TEST(Writers, AppendsAndFinishesOfFilesNotBegunDoNothing) {
    DataFileBench bench;
    const float values[BLB_DATA_VALUES] = {};
    EXPECT_EQ(AppendLv0Record(), 0);
    EXPECT_EQ(AppendHkdRecord(1), 0);
    EXPECT_EQ(AppendMetRecord(values, 1, 0), 0);
    EXPECT_EQ(AppendBrtRecord(values, 1, 0), 0);
    EXPECT_EQ(AppendBlbRecord(values, BLB_DATA_VALUES, 1, 0), 0);
    EXPECT_EQ(AppendIrtRecord(values, 1, 0), 0);
    // Finishing a kind that was not begun returns 0 and creates no container, so callers may
    // finish kinds without checking which are open.
    for (int32_t kind = 0; kind < DATA_KIND_COUNT; ++kind)
        EXPECT_EQ(FinishDataFile(kind, 0), 0);
    EXPECT_FALSE(bench.exists("QRV/QRVDATA/BRT/BRT.DAT"));
}

TEST(Writers, StoreOpenDataFilesStoresEveryOpenFileUnderItsPlainName) {
    DataFileBench bench;
    BeginDataFile(DATA_KIND_BRT);
    BeginDataFile(DATA_KIND_IRT);
    StoreOpenDataFiles();
    EXPECT_EQ(bench.list("BRT").at(0).name, "21031512.BRT");
    EXPECT_EQ(bench.list("IRT").at(0).name, "21031512.IRT");
    EXPECT_FALSE(bench.exists("QRV/QRVDATA/MET/MET.FN"));
    EXPECT_FALSE(DataFileIsOpen(DATA_KIND_BRT));
}

TEST(FileNames, EachNamingModePrintsItsFieldsWithLeadingZeros) {
    // 2021-03-05 07:00 UTC: yy 21, month 03, day 05, hour 07.
    const InstrumentTime start = DateToSeconds(21, 3, 5, 7, 0, 0);
    // Month, day and hour have different values, so every string shows its field order. Modes 0 to
    // 8 are three orders with three separators each; modes 9 to 13 add the year and drop the
    // separators.
    const char* expected[] = {"07_05_03", "07-05-03", "07:05:03", "07_03_05", "07-03-05",
                              "07:03:05", "03_05_07", "03-05-07", "03:05:07", "21030507",
                              "21070503", "21070305", "07050321", "07030521"};
    for (int mode = 0; mode < 14; ++mode) {
        char name[BASE_NAME_BYTES];
        MakeBaseName(start, mode, name);
        EXPECT_STREQ(name, expected[mode]) << mode;
    }
}

// Base name and suffix together fill at most 8 characters, and the base gives way: index 12 needs
// 3 characters, so ABCDEF is cut to ABCDE. Index 0 adds no suffix.
TEST(FileNames, TheBatchIndexSuffixCutsLongNamesAndKeepsShortOnes) {
    struct Case {
        const char* name;
        int32_t index;
        const char* completed;
    } cases[] = {
        {"21031512.BRT", 0, "21031512.BRT"}, {"21031512.BRT", 1, "210315_1.BRT"},
        {"AB.BRT", 1, "AB_1.BRT"},           {"ABCDEF.HKD", 12, "ABCDE_12.HKD"},
        {"ABCDEFG.HKD", 1, "ABCDEF_1.HKD"},  {"07:05:03.MET", 123, "07:0_123.MET"},
    };
    for (const Case& c : cases) {
        char completed[32];
        CompleteFileName(c.name, c.index, completed, sizeof completed);
        EXPECT_STREQ(completed, c.completed) << c.name << " " << c.index;
    }
}

TEST(FileNames, FinishWithAnIndexStoresTheSuffixedName) {
    DataFileBench bench;
    BeginDataFile(DATA_KIND_HKD);
    ASSERT_EQ(FinishDataFile(DATA_KIND_HKD, 2), 1);
    EXPECT_EQ(bench.list("HKD").at(0).name, "210315_2.HKD");
}

} // namespace

namespace {

using namespace datafiles_test;

TEST(Writers, AFullImageRefusesFurtherRecordsAndStillStoresTheFileWhole) {
    DataFileBench bench;
    BeginDataFile(DATA_KIND_IRT);
    const float values[3] = {-20.0f, -21.0f, 0.0f};
    int32_t written = 0;
    // The call that ends this loop is itself refused and counted as dropped. With the one after
    // the loop that makes the 2 dropped records expected below.
    while (AppendIrtRecord(values, written, 0) == 1)
        ++written;
    EXPECT_GT(written, 86400); // a day of records fits
    EXPECT_EQ(AppendIrtRecord(values, 0, 0), 0);
    EXPECT_EQ(DataFiles.Images[DATA_KIND_IRT].DroppedRecords, 2);
    ASSERT_EQ(FinishDataFile(DATA_KIND_IRT, 0), 1);
    const auto f = qrvhost::ParseDataFile(Span(bench.stored("IRT", bench.list("IRT").at(0))));
    EXPECT_EQ(f.samples, written);
    // Record times count up from 0, so the last stored time must be written - 1; the refused
    // records, which came later, left no trace in the file.
    EXPECT_EQ(f.records.back().time, written - 1);
}

} // namespace
