// The configuration, batch, recovery and option commands over the simulated host link.
#include "acq/calibration.h"
#include "core/config/config_files.h"
#include "core/config/hardware_config.h"
#include "core/config/sensor_scaling.h"
#include "datafiles/storage.h"
#include "hostlink/host_link.h"
#include "measure/measurement_files.h"
#include "tests/measure/upload_test_support.h"

namespace {

using hostlink_test::Command;
using hostlink_test::Int32At;
using mdftest::FileBytes;
using mdftest::UploadBench;
using test::Bytes;

// Copies by length, so zero bytes inside a message survive.
Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes Int32Bytes(int32_t v) {
    return ToBytes(FileBytes{}.i(v).bytes);
}

Bytes FloatBytes(float v) {
    return ToBytes(FileBytes{}.f(v).bytes);
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(BatchCommands, F7WithNoNamesWritesACountOfZero) {
    UploadBench bench;
    bench.peer.sendData(Command('F', '7'));
    bench.peer.sendData({1, 0, 0}); // one segment: the count byte 0
    ASSERT_TRUE(bench.serve());
    // An empty list still writes the file: its four zero bytes are the 32-bit count.
    EXPECT_EQ(std::string(4, '\0'), bench.file("QRV/F_NAMES.MDF"));
    EXPECT_EQ(0, Batch.MdfCount);
}

TEST(BatchCommands, F7DefinesTheBatchAndF8ReturnsIt) {
    UploadBench bench;
    std::strcpy(Batch.BatchFileName, "demo.bat");
    // The terminators are appended as characters because a string literal converted to std::string
    // would end at the first zero byte.
    const std::string message = std::string("\x02") + "zenith.mdf" + '\0' + "scan.mdf" + '\0';
    bench.peer.sendData(Command('F', '7'));
    for (const auto& segment : qrvhost::SplitIntoSegments(ToBytes(message)))
        bench.peer.sendData(segment);
    bench.peer.sendData(Command('F', '8'));
    ASSERT_TRUE(bench.serve());
    // The count is one byte on the link but a 32-bit word in the file, and each name is preceded
    // by its length including the terminator: 10 + 1 = 11 and 8 + 1 = 9.
    EXPECT_EQ(FileBytes{}.i(2).i(11).text("zenith.mdf").i(9).text("scan.mdf").bytes,
              bench.file("QRV/F_NAMES.MDF"));
    const auto replies = bench.peer.segmentedMessages();
    ASSERT_EQ(1u, replies.size());
    // F8 returns the list in the layout F7 received and adds the batch file name, which F7 does
    // not carry and which was therefore set in memory above.
    EXPECT_EQ(ToBytes(message + "demo.bat" + '\0'), replies[0]);
}

// A name list that breaks off is not applied.
TEST(BatchCommands, F7WithANameCutOffChangesNothing) {
    UploadBench bench;
    // An earlier batch is put in place so that a partly applied list would show, either in the
    // count or in the first name.
    Batch.MdfCount = 1;
    std::strcpy(Batch.MdfNames[0], "kept");
    bench.peer.sendData(Command('F', '7'));
    bench.peer.sendData(ToBytes(std::string("\x04\x02") + "ab" + '\0' + "c" + '\0'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(1, Batch.MdfCount);
    EXPECT_STREQ("kept", Batch.MdfNames[0]);
    EXPECT_FALSE(bench.qrv.exists("QRV/F_NAMES.MDF"));
}

TEST(BatchCommands, E9DeletesTheBatch) {
    UploadBench bench;
    for (const char* f : {"QRV/MDF1", "QRV/MDF2", "QRV/F_NAMES.MDF", "QRV/MEAS.PAR"})
        bench.qrv.writeFile(f, "x");
    Batch.MdfCount = 2;
    Batch.CurrentMdfIndex = 1;
    bench.peer.sendData(Command('E', '9'));
    ASSERT_TRUE(bench.serve());
    for (const char* f : {"QRV/MDF1", "QRV/MDF2", "QRV/F_NAMES.MDF", "QRV/MEAS.PAR"})
        EXPECT_FALSE(bench.qrv.exists(f)) << f;
    EXPECT_EQ(0, Batch.MdfCount);
    // -1 means that no definition is current; 0 would still point at the first entry of an empty
    // batch.
    EXPECT_EQ(-1, Batch.CurrentMdfIndex);
}

TEST(BatchCommands, J9SetsTheRepetitionsAndJ8RequestsTheRun) {
    UploadBench bench;
    bench.peer.sendData(Command('J', '9', Int32Bytes(3)));
    bench.peer.sendData(Command('J', '8'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(3, Batch.BatchRepetitions);
    // J8 only leaves a request in the operating mode. The mode still reads as requested once the
    // commands have been served.
    EXPECT_EQ(MODE_MEASUREMENT_REQUESTED, State.OperatingMode);
}

// Every setting away from its initial value.
void SetGoldenConfig() {
    // The seven fields get 1, 2, 0, 1, 2, 0, 1 in list order. Neighbours always differ, so two
    // adjacent fields swapped on the way through the link would change the file.
    int32_t value = 1;
    for (int32_t HardwareConfig::*field :
         {&HardwareConfig::InclinationSensor, &HardwareConfig::RainSensorReadout,
          &HardwareConfig::NoiseSwitchingRec1, &HardwareConfig::VerifyLca, &HardwareConfig::GpsType,
          &HardwareConfig::IrrMotorDrive, &HardwareConfig::PcVersion})
        HwConfig.*field = value++ % 3;
    HwConfig.SwitchDelayMs = 70;
    HwConfig.OverheadPercent = 50;
    HwConfig.FilterDepth = 4;
    HwConfig.CommLineDetection = 2;
    HwConfig.ElevStepperResolution = 1;
}

TEST(ConfigurationCommands, D7ThenDAWithTheSameBytesLeavesQrvCfgAsItWas) {
    UploadBench bench;
    SetGoldenConfig();
    ASSERT_EQ(1, WriteHardwareConfig());
    const std::string before = bench.file("QRV/QRV.CFG");
    // Memory is cleared and read back from the file, so the D7 reply reflects what was stored and
    // not what SetGoldenConfig left behind.
    HwConfig = HardwareConfig{};
    ASSERT_EQ(1, ReadHardwareConfig());
    Calibration.FrequencyOffset[0] = 1.5f;
    Calibration.FrequencyOffset[6] = -0.25f;
    bench.peer.sendData(Command('D', '7'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(1u, bench.peer.frames.size());
    const Bytes reply = bench.peer.frames[0];
    // 22 configuration bytes are followed by seven 16-bit frequency offsets in thousandths, low
    // byte first. Channel c starts at byte 22 + 2 * c, so channel 6 is at 34.
    ASSERT_EQ(22u + 14u, reply.size());
    EXPECT_EQ(70, reply[11]); // SwitchDelayMs in ms
    EXPECT_EQ(50, reply[17]); // OverheadPercent
    EXPECT_EQ(2, reply[19]);  // CommLineDetection
    EXPECT_EQ(1, reply[21]);  // ElevStepperResolution
    EXPECT_EQ(1500, int16_t(reply[22] | reply[23] << 8));
    EXPECT_EQ(-249, int16_t(reply[34] | reply[35] << 8));

    // Clearing the configuration again means that a field missing from the DA bytes would alter
    // the rewritten file. Only the first 22 bytes go back, as the frequency offsets are not part
    // of DA.
    HwConfig = HardwareConfig{};
    bench.peer.sendData(Command('D', 'A', Bytes(reply.begin(), reply.begin() + 22)));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(before, bench.file("QRV/QRV.CFG"));
    EXPECT_EQ(70, HwConfig.SwitchDelayMs);
}

TEST(ConfigurationCommands, DAWithoutAllBytesIsNotApplied) {
    UploadBench bench;
    // One byte short of the 22 needed. RainSensorReadout shows the refusal: it was sent as 1 and
    // stays 0, and no file is written.
    bench.peer.sendData(Command('D', 'A', Bytes(21, 1)));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(1, HwConfig.InclinationSensor);
    EXPECT_EQ(0, HwConfig.RainSensorReadout);
    EXPECT_FALSE(bench.qrv.exists("QRV/QRV.CFG"));
}

// The D9 frame: 12 flags and the 20 coefficient words in the link's order.
Bytes ScalingFrame() {
    FileBytes f;
    for (int k = 0; k < 12; ++k)
        f.i(k % 2 == 0 ? 1 : 0);
    // Each coefficient encodes its own position, so an expected value tells which word a field
    // came from: 5.5 is word 5, 11.5 is word 11. The last four count down from -1 in the same way,
    // so -4 is the fourth of them.
    for (int k = 0; k < 15; ++k)
        f.f(0.5f + k);
    // This word is an integer between floats; reading it as a float would not give 77.
    f.i(77); // humidity C4
    for (int k = 0; k < 4; ++k)
        f.f(-1.0f - k);
    return ToBytes(f.bytes);
}

TEST(ConfigurationCommands, D9ThenD8ReturnsTheWrittenScaling) {
    UploadBench bench;
    bench.peer.sendData(Command('D', '9'));
    bench.peer.sendData(ScalingFrame());
    bench.peer.sendData(Command('D', '8'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(1u, bench.peer.frames.size());
    // The reply starts with a layout word, 1 for twelve flags, followed by exactly the bytes that
    // D9 received. D9 itself sends no frame, so D8's is the only one.
    EXPECT_EQ(Join({Int32Bytes(1), ScalingFrame()}), bench.peer.frames[0]);
    EXPECT_FLOAT_EQ(0.5f, SensorScale.AmbientTarget1.Offset);
    // Offset and scale of a sensor are not neighbours in the frame: this scale is word 5, its
    // offset word 0, and the second target's offset word 4.
    EXPECT_FLOAT_EQ(5.5f, SensorScale.AmbientTarget1.Scale);
    EXPECT_FLOAT_EQ(4.5f, SensorScale.AmbientTarget2.Offset);
    EXPECT_FLOAT_EQ(11.5f, SensorScale.AirPressure.Scale);
    EXPECT_EQ(77, SensorScale.Humidity.C4);
    EXPECT_FLOAT_EQ(-4.0f, SensorScale.Irr2.Scale);
    // Stored in the 12-flag layout and read back the same.
    SensorScale = SensorScaling{};
    ASSERT_EQ(1, ReadSensorScaling());
    EXPECT_FLOAT_EQ(-3.0f, SensorScale.Irr2.Offset);
}

TEST(ConfigurationCommands, D8ReportsAnEightFlagFileInItsLayout) {
    UploadBench bench;
    FileBytes f;
    f.i(0x2834D9FA).repeat(8, 0);
    for (int k = 0; k < 16; ++k)
        f.i(0);
    bench.qrv.writeFile("QRV/SENSOR.SCL", f.bytes);
    bench.peer.sendData(Command('D', '8'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(1u, bench.peer.frames.size());
    // Layout word 0 marks the eight-flag form. The host needs it to parse the rest, since this
    // frame has 108 bytes against 132 for the twelve-flag one.
    EXPECT_EQ(0, Int32At(bench.peer.frames[0], 0));
    EXPECT_EQ(4u * (1 + 8 + 18), bench.peer.frames[0].size());
}

TEST(ConfigurationCommands, RecoveryAndLoggingSwitches) {
    UploadBench bench;
    bench.peer.sendData(Command('E', '6'));
    bench.peer.sendData(Command('N', '6'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(1, State.RecoveryActive);
    EXPECT_EQ(1, State.LoggingEnabled);
    EXPECT_EQ("ACTIVE\r\n", bench.file("QRV/RECOVERY.DAT"));
    EXPECT_EQ("ACTIVE\r\n", bench.file("QRV/FD.DAT"));
    // Switching off removes the marker file instead of rewriting it, so the file's existence
    // follows the flag.
    bench.peer.sendData(Command('E', '7'));
    bench.peer.sendData(Command('N', '7'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(0, State.RecoveryActive);
    EXPECT_EQ(0, State.LoggingEnabled);
    EXPECT_FALSE(bench.qrv.exists("QRV/RECOVERY.DAT"));
    EXPECT_FALSE(bench.qrv.exists("QRV/FD.DAT"));
}

TEST(OptionCommands, SmallSettings) {
    UploadBench bench;
    bench.peer.sendData(Command('A', '9', {0}));
    bench.peer.sendData(Command('D', '1', {1}));
    bench.peer.sendData(Command('F', 'F', {1}));
    bench.peer.sendData(Command('F', 'G', Int32Bytes(1800)));
    // The payload is a 32-bit period, two correlation thresholds, two chi thresholds and one byte
    // for the night-only flag.
    bench.peer.sendData(Command('F', 'H',
                                Join({Int32Bytes(7200), FloatBytes(0.99f), FloatBytes(0.98f),
                                      FloatBytes(1.5f), FloatBytes(1.25f), Bytes{1}})));
    bench.peer.sendData(Command('F', 'I', Join({Int32Bytes(20), Int32Bytes(900)})));
    bench.peer.sendData(Command('F', 'G', {1, 2})); // too short: not applied
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(0, State.StandbySwitching);
    EXPECT_EQ(1, State.AzimuthPresent);
    EXPECT_EQ(1, Mdf.IrrMirrorEnabled);
    EXPECT_EQ(1800, Mdf.NoiseCalPeriod);
    EXPECT_EQ(7200, Mdf.SkyTipPeriode);
    EXPECT_FLOAT_EQ(0.98f, Mdf.MACorrThresh[1]);
    EXPECT_FLOAT_EQ(1.5f, Mdf.MAChiThresh[0]);
    EXPECT_EQ(1, Mdf.SkydipsOnlyAtNight);
    EXPECT_EQ(20, Mdf.RelCalIntTime);
    EXPECT_EQ(900, Mdf.RelCalPeriod);
}

// Builds the A8 payload with a variable number of elevation angles. The fields after the angles
// have no fixed position, so a reader has to use the count byte to find them.
Bytes OptionsBlock(uint8_t angles) {
    Bytes b{65};
    // Thresholds travel as hundredths, low byte first, in pairs for zenith, variation and chi: 250
    // becomes 2.5 and 75 becomes 0.75.
    for (uint16_t v : {250, 350, 50, 75, 125, 150})
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
    // 0x7F & ~0x10 is 0x6F: one option is off among others that are on. It comes out as UtcFlag 0,
    // so a shifted bit assignment would show.
    b = Join({b, FloatBytes(0.9875f), FloatBytes(0.975f), Bytes{0x7F & ~0x10}, Bytes{angles}});
    for (int k = 0; k < angles; ++k)
        b = Join({b, FloatBytes(90.0f - k)});
    return Join({b, Int32Bytes(-3600), Bytes{5, 0x3F, 12}});
}

TEST(OptionCommands, A8SetsTheOptionsOfTheRunningMeasurement) {
    UploadBench bench;
    bench.peer.sendData(Command('A', '8'));
    bench.peer.sendData(OptionsBlock(25));
    ASSERT_TRUE(bench.serve());
    EXPECT_FLOAT_EQ(65.0f, Mdf.HumidityThreshold); // the byte read as percent
    EXPECT_FLOAT_EQ(2.5f, Mdf.MAZenitThresh[0]);
    EXPECT_FLOAT_EQ(3.5f, Mdf.MAZenitThresh[1]);
    EXPECT_FLOAT_EQ(0.75f, Mdf.MAVariaThresh[1]);
    EXPECT_FLOAT_EQ(1.25f, Mdf.MAChiThresh[0]);
    EXPECT_FLOAT_EQ(0.975f, Mdf.MACorrThresh[1]);
    EXPECT_EQ(1, Mdf.SkyTipBilateral);
    EXPECT_EQ(1, Mdf.MASkyTipChiThresh);
    EXPECT_EQ(1, Mdf.MASkyTipCorrThresh);
    EXPECT_EQ(1, Mdf.MASkyTipZenitThresh);
    EXPECT_EQ(0, Mdf.UtcFlag);
    EXPECT_EQ(1, Mdf.DetectorVoltageRecording);
    EXPECT_EQ(1, Mdf.StoreData);
    EXPECT_EQ(MDF_MAX_SKY_TIP_ANGLES, Mdf.SkyTipAngleCount); // 25 sent, the table holds 20
    EXPECT_FLOAT_EQ(71.0f, Mdf.SkyTipAngles[19]);
    // This field follows the angles. It is right only if all 25 sent angles are stepped over,
    // including the five (20 bytes) that do not fit the table.
    EXPECT_EQ(-3600, Mdf.LocalTimeShift);
    EXPECT_EQ(5, Mdf.IntegrationTimes[PRODUCT_HKD]);
    EXPECT_EQ(0x3F, DataFiles.HkdMask);
    EXPECT_EQ(12, Mdf.RelCalIntTime);
}

TEST(OptionCommands, A8WithAShortBlockChangesNothing) {
    UploadBench bench;
    Bytes block = OptionsBlock(2);
    // Only the last byte is missing and every earlier field is complete, so the test fails if
    // fields are applied before the length is known to be sufficient. Both values checked below
    // differ from those in the block (65 and 0).
    block.pop_back();
    bench.peer.sendData(Command('A', '8'));
    bench.peer.sendData(block);
    ASSERT_TRUE(bench.serve());
    EXPECT_FLOAT_EQ(70.0f, Mdf.HumidityThreshold);
    EXPECT_EQ(1, Mdf.UtcFlag);
}

// ABSCAL.CLB as the calibration stores it, for a type with 2 + 3 channels.
std::string StoredCalibrationFile() {
    FileBytes f;
    f.i(0x1B4DF902).i(3).i(1).i(2).i(800000000).i(810000000);
    for (float v : {293.15f, 294.25f, 1013.2f, 1000.0f, 295.5f, 296.0f, 77.35f, 77.5f})
        f.f(v);
    f.repeat(5, 0).i(2).f(22.24f).f(23.04f).i(3).f(51.26f).f(52.28f).f(53.86f);
    // Slots run seven per receiver, so 0, 7 and 9 are receiver 1 channel 0 and receiver 2 channels
    // 0 and 2.
    for (int s = 0; s < 14; ++s)
        f.i(s == 0 || s == 7 || s == 9 ? 1 : 0);
    // Four tables of 14 slots, unused channels included. Gains rise by 0.001 per slot, which lets
    // the reply's values be traced to their slots.
    for (int table = 0; table < 4; ++table)
        for (int s = 0; s < 14; ++s)
            f.f(table == 0 ? 0.001f * (s + 1) : table == 3 ? 0.5f : 100.0f + s);
    return f.bytes;
}

TEST(CalibrationCommands, L5SummarisesTheStoredCalibration) {
    UploadBench bench;
    bench.qrv.writeFile("QRV/ABSCAL.CLB", StoredCalibrationFile());
    State.CalibrationFileStatus = 1;
    bench.peer.sendData(Command('L', '5'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(1u, bench.peer.frames.size());
    const Bytes& r = bench.peer.frames[0];
    // Reads a signed 16-bit value, low byte first; at() throws on an index past the end, so a
    // short reply cannot be read beyond its bytes.
    auto i16 = [&](size_t at) { return int(int16_t(r.at(at) | r.at(at + 1) << 8)); };
    // 70 bytes: the status, three header values as single bytes, two 32-bit times, eight 16-bit
    // readings, two channel masks, and four tables of five installed channels with 16 bits each.
    ASSERT_EQ(1u + 3 + 8 + 16 + 2 + 4 * 5 * 2, r.size());
    EXPECT_EQ((Bytes{1, 3, 1, 2}), Bytes(r.begin(), r.begin() + 4));
    EXPECT_EQ(800000000, Int32At(r, 4));
    EXPECT_EQ(810000000, Int32At(r, 8));
    EXPECT_EQ(29314, i16(12)); // 293.15 as a float, x 100, truncated
    EXPECT_EQ(29425, i16(14));
    EXPECT_EQ(int16_t(50660), i16(16)); // 1013.2 hPa x 50, low 16 bits
    EXPECT_EQ(7734, i16(24));
    EXPECT_EQ(0x02, r[28]);   // receiver 1: channel 0 of 2 in the higher bit
    EXPECT_EQ(0x05, r[29]);   // receiver 2: channels 0 and 2 of 3
    EXPECT_EQ(5000, i16(30)); // Gain slot 0 x 5000000
    EXPECT_EQ(10000, i16(30 + 2 * 1));
    // The reply packs installed channels only, so its third gain is slot 7, receiver 2's first:
    // 0.008 x 5000000 = 40000, which wraps to -25536 as a signed 16-bit value.
    EXPECT_EQ(40000 - 65536, i16(30 + 2 * 2)); // slot 7
    EXPECT_EQ(1000, i16(40));                  // Tn slot 0 x 10
    EXPECT_EQ(5000, i16(60));                  // Alpha x 10000
}

// The remembered status of 1 is not enough: with no file to read, the reply shrinks to a single 0
// byte, so a host must check the status before expecting the other fields.
TEST(CalibrationCommands, L5WithoutAUsableCalibrationSendsItsStatusAlone) {
    UploadBench bench;
    State.CalibrationFileStatus = 1; // found at start-up, gone since
    bench.peer.sendData(Command('L', '5'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(1u, bench.peer.frames.size());
    EXPECT_EQ((Bytes{0}), bench.peer.frames[0]);
}

} // namespace
