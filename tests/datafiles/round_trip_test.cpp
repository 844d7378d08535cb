// Files of every kind and option, written by the instrument's writers and read back by the
// host's own reader: every value as written.
#include "acq/calibration.h"
#include "acq/integration.h"
#include "acq/level0_sample.h"
#include "devices/gps.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"
#include "platform/platform_setup.h"
#include "tests/datafiles/data_file_bench.h"
#include <cmath>

namespace {

using namespace datafiles_test;
using qrvhost::DataFile;
using qrvhost::DataFileKind;

// The stored file of a kind, parsed by the host's reader.
DataFile ReadBack(DataFileBench& bench, int32_t kind) {
    EXPECT_EQ(FinishDataFile(kind, 0), 1);
    const std::string k = DataKindExtension(kind);
    const auto list = bench.list(k);
    EXPECT_FALSE(list.empty());
    // New files are appended to the list, so its last entry is the file just finished.
    return qrvhost::ParseDataFile(Span(bench.stored(k, list.back())));
}

// Two receivers with a shared frequency, one receiver only of either kind.
struct LayoutCase {
    const char* label;
    std::vector<float> rx1, rx2;
};
// 22.24 is on both receivers in the first case, so its 3 + 4 = 7 channels make only six distinct
// frequencies, and both its lists are out of order to give the sort some work. The other two cases
// have seven channels and seven distinct frequencies.
const LayoutCase LAYOUTS[] = {
    {"both receivers", {23.84f, 22.24f, 31.4f}, {51.26f, 22.24f, 58.0f, 54.94f}},
    {"receiver 1 only", {22.24f, 23.04f, 23.84f, 25.44f, 26.24f, 27.84f, 31.4f}, {}},
    {"receiver 2 only", {}, {51.26f, 52.28f, 53.86f, 54.94f, 56.66f, 57.3f, 58.0f}},
};

// Writes the case into the shared State and has SortChannels derive the order by frequency. The
// compact channel number used by the tests counts receiver 1's channels first and then receiver
// 2's, and State.SortedChannelIndex leads from a sorted position back to it. The tests call this
// after creating the bench and before BeginDataFile, so the layout is in place when the file is
// begun.
void ApplyLayout(const LayoutCase& l) {
    State.ChannelCountRx1 = int32_t(l.rx1.size());
    State.ChannelCountRx2 = int32_t(l.rx2.size());
    int n = 0;
    for (size_t c = 0; c < l.rx1.size(); ++c)
        State.Receiver1Frequencies[c] = l.rx1[c], State.SortedFrequencies[n++] = l.rx1[c];
    for (size_t c = 0; c < l.rx2.size(); ++c)
        State.Receiver2Frequencies[c] = l.rx2[c], State.SortedFrequencies[n++] = l.rx2[c];
    // At this point the count still includes duplicates, 7 for the first layout; SortChannels
    // brings it down to the 6 distinct ones.
    State.DistinctChannelCount = n;
    SortChannels();
}

// Test value that rises with both record and index, so the minimum lies in the first record and
// the maximum in the last, and two channels of one record never agree. The steps 1.25 and 0.5 are
// exact in a float: record 3, index 2 gives 200 + 3.75 + 1 = 204.75.
float Value(int record, int i) {
    return 200.0f + float(record) * 1.25f + float(i) * 0.5f;
}

// Values go in by compact channel number and come out as one column per distinct frequency, in the
// order of State.SortedFrequencies. For a frequency measured by both receivers the file holds one
// channel's value, the one SortedChannelIndex points to.
TEST(RoundTrip, BrightnessTemperaturesInEveryLayoutComeBackByFrequency) {
    for (const LayoutCase& l : LAYOUTS) {
        SCOPED_TRACE(l.label);
        DataFileBench bench;
        ApplyLayout(l);
        Mdf.UtcFlag = 0;
        BeginDataFile(DATA_KIND_BRT);
        const int m = State.ChannelCountRx1 + State.ChannelCountRx2;
        for (int r = 0; r < 4; ++r) {
            // One slot more than the channels, for the packed angles. They go directly behind the
            // channels in use, at values[m], not at the end of the array.
            float values[MAX_CHANNELS + 1];
            for (int c = 0; c < m; ++c)
                values[c] = Value(r, c);
            // Elevation and azimuth share one float. The four records run through elevations -5,
            // 5, 15 and 25 and azimuths 0, 45.5, 91 and 136.5, so a negative elevation is covered
            // too.
            values[m] = PackAngles(10.0f * float(r) - 5.0f, 45.5f * float(r));
            ASSERT_EQ(AppendBrtRecord(values, 5000 + r, r % 2), 1);
        }
        const DataFile f = ReadBack(bench, DATA_KIND_BRT);
        EXPECT_EQ(f.kind, DataFileKind::Brt);
        EXPECT_FALSE(f.utc);
        ASSERT_EQ(f.channelCount, State.DistinctChannelCount);
        ASSERT_EQ(f.records.size(), 4u);
        for (int i = 0; i < f.channelCount; ++i) {
            EXPECT_FLOAT_EQ(f.frequencies[size_t(i)], State.SortedFrequencies[i]);
            // Column 0 holds the record's flag, so channel i is found in column 1 + i.
            EXPECT_EQ(f.columns[size_t(1 + i)].unit, "K");
        }
        for (int r = 0; r < 4; ++r) {
            const auto& rec = f.records[size_t(r)];
            EXPECT_EQ(rec.time, 5000 + r);
            EXPECT_EQ(rec.values[0], r % 2);
            // The file position i is turned back into the compact channel number that the value
            // was written under.
            for (int i = 0; i < f.channelCount; ++i)
                EXPECT_FLOAT_EQ(float(rec.values[size_t(1 + i)]),
                                Value(r, State.SortedChannelIndex[i]));
            // The reader splits the packed float into two columns behind the channels. Packing
            // costs resolution, hence a tolerance instead of equality.
            EXPECT_NEAR(rec.values[size_t(1 + f.channelCount)], 10.0 * r - 5.0, 0.05);
            EXPECT_NEAR(rec.values[size_t(2 + f.channelCount)], 45.5 * r, 0.05);
        }
        // Value rises with the record number, so the extremes of a channel come from records 0 and
        // 3, for example 200.0 and 203.75 for compact channel 0.
        EXPECT_FLOAT_EQ(f.minimum[0], Value(0, State.SortedChannelIndex[0]));
        EXPECT_FLOAT_EQ(f.maximum[0], Value(3, State.SortedChannelIndex[0]));
    }
}

// The writer of this kind takes no arguments: it collects each record from Integration, Sensors,
// Calibration and State. The test therefore fills these globals before every append and then walks
// through the last record value by value.
TEST(RoundTrip, DetectorVoltagesWithOneOrTwoIrrsAndEveryLayoutComeBackWhole) {
    for (const LayoutCase& l : LAYOUTS) {
        for (int irr : {1, 2}) {
            SCOPED_TRACE(testing::Message() << l.label << ", IRRs " << irr);
            DataFileBench bench;
            ApplyLayout(l);
            State.IrrCount = irr;
            State.IrrWavelengths[0] = 10.5f, State.IrrWavelengths[1] = 11.1f;
            Gps.Longitude = 6.5f, Gps.Latitude = 50.75f;
            // Every slot gets its own number, also slots the layout does not use, so a value taken
            // from the wrong slot shows up.
            for (int s = 0; s < MAX_CHANNELS; ++s) {
                Calibration.Alpha[s] = 1.0f + 0.01f * float(s);
                Calibration.DelT[s] = 0.1f * float(s);
                Calibration.Gain[s] = 0.003f + 0.0001f * float(s);
                Calibration.Tsys[s] = 500.0f + float(s);
                Calibration.Tn[s] = 300.0f + float(s);
            }
            BeginDataFile(DATA_KIND_LV0);
            const int records = 360; // one spill
            for (int r = 0; r < records; ++r) {
                // These fields must be set before AppendLv0Record, which reads them at the moment
                // of the call.
                Integration.Level0Time = 7000 + r;
                for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
                    // All channels of both receivers are filled whatever the layout; the writer
                    // has to pick out those in use.
                    Integration.Level0Voltages[0][c] = 1.0f + 0.001f * float(r + c);
                    Integration.Level0Voltages[1][c] = 2.0f + 0.001f * float(r + c);
                }
                Integration.Level0Elevation = 30.0f;
                Integration.Level0Azimuth = float(r);
                Integration.Level0IrrTemps[0] = -20.0f + 0.1f * float(r);
                Integration.Level0IrrTemps[1] = -30.0f;
                Sensors.TargetSensorTemp = 295.5f;
                Sensors.AirTemperature = 280.0f, Sensors.MetPressure = 990.0f;
                Sensors.RelativeHumidity = float(r % 100);
                State.StatusWord = uint32_t(r) << 16;
                ASSERT_EQ(AppendLv0Record(), 1);
            }
            const DataFile f = ReadBack(bench, DATA_KIND_LV0);
            const int m = State.ChannelCountRx1 + State.ChannelCountRx2;
            // Unlike the brightness temperature file, this one keeps a shared frequency once per
            // receiver: the first layout gives 7 frequencies here, while channelCount below is 6.
            ASSERT_EQ(f.frequencies.size(), size_t(m));
            EXPECT_EQ(f.radiometerType, 3);
            EXPECT_EQ(f.channelCount, State.DistinctChannelCount);
            EXPECT_EQ(f.irrWavelengths.size(), size_t(irr));
            EXPECT_FLOAT_EQ(f.longitude, 6.5f);
            EXPECT_FLOAT_EQ(f.latitude, 50.75f);
            ASSERT_EQ(f.records.size(), size_t(records));
            // Compact slots of the file's channels.
            std::vector<int> slots;
            // Receiver 2 starts at slot CHANNELS_PER_RECEIVER even when receiver 1 has fewer
            // channels. The first layout gives the slots 0, 1, 2, 7, 8, 9 and 10.
            for (int c = 0; c < State.ChannelCountRx1; ++c)
                slots.push_back(c);
            for (int c = 0; c < State.ChannelCountRx2; ++c)
                slots.push_back(CHANNELS_PER_RECEIVER + c);
            for (int i = 0; i < m; ++i)
                EXPECT_FLOAT_EQ(f.alpha[size_t(i)], Calibration.Alpha[slots[size_t(i)]]);
            // Only the last record is checked. It lies behind 359 others, so a wrong record length
            // would have moved its values out of place.
            const auto& last = f.records.back();
            const int r = records - 1;
            EXPECT_EQ(last.time, 7000 + r);
            // The running index steps through the record in file order, so the order of the checks
            // below is the order of the columns and must not be changed on its own.
            size_t at = 0;
            for (int i = 0; i < m; ++i) {
                const int s = slots[size_t(i)];
                const float base = s < CHANNELS_PER_RECEIVER ? 1.0f : 2.0f;
                // s % 7 is the channel within its receiver. Slot 9 is channel 2 of the second
                // receiver, so the last record holds 2 + 0.001 * (359 + 2) = 2.361 there.
                EXPECT_FLOAT_EQ(float(last.values[at++]), base + 0.001f * float(r + s % 7));
            }
            EXPECT_FLOAT_EQ(float(last.values[at++]), 30.0f);
            EXPECT_FLOAT_EQ(float(last.values[at++]), float(r));
            EXPECT_FLOAT_EQ(float(last.values[at++]), 295.5f);
            EXPECT_EQ(int64_t(last.values[at++]), int64_t(r) << 16);
            // The three tables follow one another, each with all channels, rather than alternating
            // channel by channel.
            for (const float* table : {Calibration.Gain, Calibration.Tsys, Calibration.Tn})
                for (int i = 0; i < m; ++i)
                    EXPECT_FLOAT_EQ(float(last.values[at++]), table[slots[size_t(i)]]);
            EXPECT_FLOAT_EQ(float(last.values[at++]), 280.0f);
            EXPECT_FLOAT_EQ(float(last.values[at++]), 990.0f);
            EXPECT_FLOAT_EQ(float(last.values[at++]), float(r % 100));
            EXPECT_FLOAT_EQ(float(last.values[at++]), -20.0f + 0.1f * float(r));
            if (irr == 2) {
                EXPECT_FLOAT_EQ(float(last.values[at++]), -30.0f);
            }
            // Nothing may be left over. With seven channels the record has 36 values for one IRR
            // and 37 for two.
            EXPECT_EQ(at, last.values.size());
        }
    }
}

TEST(RoundTrip, HousekeepingOfEveryMaskGroupComesBack) {
    // No group, each of the six groups alone, then all together: the single bits show what each
    // group adds, the last mask shows their order.
    for (uint8_t mask : {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x3F}) {
        SCOPED_TRACE(int(mask));
        DataFileBench bench;
        DataFiles.HkdMask = mask;
        Gps.Longitude = -70.25f, Gps.Latitude = -33.5f;
        Sensors.TargetSensorTemp = 290.25f, Sensors.TargetSensorTemp2 = 291.5f;
        Sensors.ReceiverTemp1 = 303.0f, Sensors.ReceiverTemp2 = 304.0f;
        Sensors.ReceiverTempDrift1 = 0.002f, Sensors.ReceiverTempDrift2 = 0.004f;
        bench.SetFreeDisk(1234567);
        State.StatusWord = 0x12345678;
        BeginDataFile(DATA_KIND_HKD);
        ASSERT_EQ(AppendHkdRecord(42), 1);
        const DataFile f = ReadBack(bench, DATA_KIND_HKD);
        EXPECT_EQ(f.hkdMask, mask);
        EXPECT_EQ(f.radiometerType, 3);
        ASSERT_EQ(f.records.size(), 1u);
        // The leading value is there even with mask 0. The groups then follow in the order of
        // their bits: mask 0x3F gives 1 + 2 + 4 + 2 + 1 + 1 + 1 = 12 values.
        std::vector<double> expected{0};
        if (mask & 0x01) expected.insert(expected.end(), {-70.25, -33.5});
        if (mask & 0x02) expected.insert(expected.end(), {290.25, 291.5, 303.0, 304.0});
        // 0.002 is not exact in a float, so the expected value takes the same way through float
        // before the exact comparison. The other numbers used here are exact.
        if (mask & 0x04) expected.insert(expected.end(), {double(0.002f), double(0.004f)});
        if (mask & 0x08) expected.push_back(1234567);
        if (mask & 0x10) expected.push_back(0);
        if (mask & 0x20) expected.push_back(0x12345678);
        EXPECT_EQ(f.records[0].time, 42);
        EXPECT_EQ(f.records[0].values, expected);
        EXPECT_EQ(f.columns.size(), expected.size());
    }
}

TEST(RoundTrip, MeteorologyWithAndWithoutWindSensorsComesBack) {
    // 0 stores three readings per record, 3 adds wind speed and direction.
    for (uint8_t sensorByte : {0, 3}) {
        SCOPED_TRACE(int(sensorByte));
        DataFileBench bench;
        DataFiles.SensorByte = sensorByte;
        BeginDataFile(DATA_KIND_MET);
        // All five readings are passed in both cases, so with sensor byte 0 the writer has to
        // leave out the last two itself. The numbers are exact in a float, which allows whole
        // vectors to be compared.
        const float values[2][5] = {{1013.25f, 281.5f, 45.0f, 2.5f, 180.0f},
                                    {1009.5f, 283.0f, 65.5f, 7.25f, 350.0f}};
        for (int r = 0; r < 2; ++r)
            ASSERT_EQ(AppendMetRecord(values[r], 100 + r, r), 1);
        const DataFile f = ReadBack(bench, DATA_KIND_MET);
        const size_t s = sensorByte ? 5 : 3;
        EXPECT_EQ(f.sensorByte, sensorByte);
        ASSERT_EQ(f.minimum.size(), s);
        for (int r = 0; r < 2; ++r) {
            std::vector<double> expected{double(r)};
            for (size_t i = 0; i < s; ++i)
                expected.push_back(values[r][i]);
            EXPECT_EQ(f.records[size_t(r)].values, expected);
        }
        // Minimum and maximum are indexed by reading, without the flag column: index 1 here
        // belongs to values[2] of a record.
        EXPECT_FLOAT_EQ(f.minimum[1], 281.5f);
        EXPECT_FLOAT_EQ(f.maximum[2], 65.5f);
        EXPECT_EQ(f.columns.back().name, s == 5 ? "wind direction" : "humidity");
    }
}

TEST(RoundTrip, InfraredWithOneOrTwoRadiometersComesBack) {
    for (int irr : {1, 2}) {
        SCOPED_TRACE(irr);
        DataFileBench bench;
        State.IrrCount = irr;
        State.IrrWavelengths[0] = 10.5f, State.IrrWavelengths[1] = 11.1f;
        BeginDataFile(DATA_KIND_IRT);
        // The readings, then the packed angle.
        float a[] = {-25.5f, -31.0f, PackAngles(60.0f, 120.0f)};
        float b[] = {-12.0f, -40.0f, PackAngles(90.0f, 0.0f)};
        // The angle must follow the last reading in use. With one radiometer it overwrites the
        // second reading at index 1; with two it lands on index 2, where it already stands.
        a[irr] = PackAngles(60.0f, 120.0f), b[irr] = PackAngles(90.0f, 0.0f);
        ASSERT_EQ(AppendIrtRecord(a, 1, 0), 1);
        ASSERT_EQ(AppendIrtRecord(b, 2, 1), 1);
        const DataFile f = ReadBack(bench, DATA_KIND_IRT);
        ASSERT_EQ(f.irrWavelengths.size(), size_t(irr));
        ASSERT_EQ(f.records.size(), 2u);
        const auto& v = f.records[1].values;
        // The flag, one reading per radiometer, then elevation and azimuth: 4 or 5 values.
        ASSERT_EQ(v.size(), size_t(irr + 3));
        EXPECT_EQ(v[1], -12.0);
        if (irr == 2) {
            EXPECT_EQ(v[2], -40.0);
        }
        EXPECT_NEAR(v[size_t(irr + 1)], 90.0, 0.05);
        EXPECT_NEAR(v[size_t(irr + 2)], 0.0, 0.05);
        // One minimum and one maximum serve all radiometers together, so -40 from the second one
        // counts only when it is installed.
        EXPECT_FLOAT_EQ(f.minimum[0], irr == 2 ? -40.0f : -25.5f);
        EXPECT_FLOAT_EQ(f.maximum[0], -12.0f);
    }
}

TEST(RoundTrip, BoundaryLayerScansOfEachVariantComeBackByChannelAndAngle) {
    DataFileBench bench;
    ApplyLayout(LAYOUTS[0]);
    // Three angles make blocks of four values per channel: one for each angle and one more behind
    // them.
    Mdf.BlScanAngleCount = 3;
    Mdf.BlScanAngles[0] = 90.0f, Mdf.BlScanAngles[1] = 30.0f, Mdf.BlScanAngles[2] = -5.5f;
    Mdf.ConstantAzimuth = 270.0f;
    BeginDataFile(DATA_KIND_BLB);
    const int blocks = State.ChannelCountRx1 + State.ChannelCountRx2;
    const int flags[] = {0x00, 0x21, 0x40, 0x60};
    for (int r = 0; r < 4; ++r) {
        float data[BLB_DATA_VALUES] = {};
        // The blocks lie close together, so their stride follows the angle count. Channel 2 at k =
        // 1 is data[9] and gets Value(r, 21), which is 210.5 in record 0.
        for (int c = 0; c < blocks; ++c)
            for (int k = 0; k <= 3; ++k)
                data[c * 4 + k] = Value(r, c * 10 + k);
        ASSERT_EQ(AppendBlbRecord(data, BLB_DATA_VALUES, 900 + r, flags[r]), 1);
    }
    const DataFile f = ReadBack(bench, DATA_KIND_BLB);
    ASSERT_EQ(f.scanElevations, (std::vector<double>{90.0, 30.0, -5.5}));
    // The file has one constant azimuth; the reader repeats it for every elevation.
    EXPECT_EQ(f.scanAzimuths, (std::vector<double>{270.0, 270.0, 270.0}));
    const int n = State.DistinctChannelCount;
    ASSERT_EQ(f.columns.size(), size_t(1 + n * 4));
    for (int r = 0; r < 4; ++r) {
        const auto& v = f.records[size_t(r)].values;
        EXPECT_EQ(v[0], flags[r]);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k <= 3; ++k)
                EXPECT_FLOAT_EQ(float(v[size_t(1 + i * 4 + k)]),
                                Value(r, State.SortedChannelIndex[i] * 10 + k));
    }
    // The extremes cover the fourth value of a block as well: the lowest is k = 0 of record 0, the
    // highest k = 3 of record 3.
    EXPECT_FLOAT_EQ(f.minimum[0], Value(0, State.SortedChannelIndex[0] * 10));
    EXPECT_FLOAT_EQ(f.maximum[0], Value(3, State.SortedChannelIndex[0] * 10 + 3));
}

TEST(RoundTrip, ABoundaryLayerMatrixSmallerThanItsBlocksIsReadOnlyAsFarAsItGoes) {
    DataFileBench bench;
    ApplyLayout(LAYOUTS[0]); // 7 compact channels, 6 distinct
    // Two angles make blocks of three values, so seven channels would need 21 values where only 8
    // are passed.
    Mdf.BlScanAngleCount = 2;
    BeginDataFile(DATA_KIND_BLB);
    const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8}; // blocks of channels 0, 1 and part of 2
    ASSERT_EQ(AppendBlbRecord(data, 8, 5, 0), 1);
    const DataFile f = ReadBack(bench, DATA_KIND_BLB);
    const auto& v = f.records.at(0).values;
    for (int i = 0; i < f.channelCount; ++i) {
        const int c = State.SortedChannelIndex[i];
        // Indexes from 8 on must read as 0. Channel 2 starts at index 6 and so gives 7, 8 and 0;
        // channels 3 to 6 give zeros only.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(v[size_t(1 + i * 3 + k)], c * 3 + k < 8 ? data[c * 3 + k] : 0.0f);
    }
}

TEST(RoundTrip, TheReaderRefusesCutAndForeignFilesWithAClearError) {
    DataFileBench bench;
    BeginDataFile(DATA_KIND_BRT);
    float values[MAX_CHANNELS + 1] = {};
    ASSERT_EQ(AppendBrtRecord(values, 1, 0), 1);
    ASSERT_EQ(FinishDataFile(DATA_KIND_BRT, 0), 1);
    const std::string whole = bench.stored("BRT", bench.list("BRT").at(0));
    // Every shorter length is tried, the empty file included. Each must end in a DecodeError, not
    // in some other exception or a partial result.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_THROW(qrvhost::ParseDataFile(Span(whole.substr(0, cut))), qrvhost::DecodeError)
            << cut;
    // A surplus byte is refused as well, so the size must match the contents exactly.
    EXPECT_THROW(qrvhost::ParseDataFile(Span(whole + "x")), qrvhost::DecodeError);
    std::string foreign = whole;
    foreign[0] = 1;
    EXPECT_THROW(qrvhost::ParseDataFile(Span(foreign)), qrvhost::DecodeError);
    std::string huge = whole;
    // This is the highest byte of the sample count, which turns 1 into 0x7F000001, more than two
    // thousand million samples.
    huge[7] = 0x7F; // Samples far beyond the file
    EXPECT_THROW(qrvhost::ParseDataFile(Span(huge)), qrvhost::DecodeError);
}

// A measurement ended by SIGTERM stores its open files before the program exits.
TEST(Termination, SigtermStoresEveryOpenDataFile) {
    DataFileBench bench;
    bench.qrv.writeMinimalInstallation();
    bool done = false;
    // The hook has to be registered before runMain, which returns only when the program has ended.
    // It acts once, after start-up, and done later proves that it ran at all.
    bench.qrv.world().clock.addServiceHook([&] {
        if (done || bench.qrv.startUpEnd() == 0) return;
        done = true;
        std::strcpy(DataFiles.CurrentFileName, "TERM");
        BeginDataFile(DATA_KIND_HKD);
        AppendHkdRecord(5);
        BeginDataFile(DATA_KIND_MET);
        // Neither file has been finished at this point, so storing them is left to the program's
        // way out.
        platform::RequestTerminate();
    });
    EXPECT_EQ(bench.qrv.runMain(), 0);
    ASSERT_TRUE(done);
    EXPECT_EQ(bench.list("HKD").at(0).name, "TERM.HKD");
    // The MET file received no record and is stored all the same.
    EXPECT_EQ(bench.list("MET").at(0).name, "TERM.MET");
    EXPECT_EQ(qrvhost::ParseDataFile(Span(bench.stored("HKD", bench.list("HKD").at(0)))).samples,
              1);
}

} // namespace
