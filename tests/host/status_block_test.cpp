// The decoder of the status block (B2) on blocks built by hand, field by field.
#include "host/link_error.h"
#include "host/status_block.h"

#include <cstring>
#include <gtest/gtest.h>

namespace qrvhost {
namespace {

// Appends little-endian fields.
class BlockWriter {
  public:
    // Each writer returns the object, so a chain of calls reads in the order of the bytes.
    BlockWriter& u8(int v) {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    // Only the low 16 bits are kept, so the same call writes signed values such as -1234 and
    // unsigned ones such as 50660.
    BlockWriter& i16(int v) {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    // The 64-bit parameter takes both signed values and full 32-bit patterns such as 0x80010004
    // without a change of sign.
    BlockWriter& i32(int64_t v) {
        for (int i = 0; i < 4; ++i)
            u8(int((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // Copies the bit pattern of the float, as the block carries it, instead of converting its
    // value.
    BlockWriter& f32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return i32(bits);
    }
    Bytes bytes;
};

// The defaults give the shortest block, with no optional fields. The member order matters, because
// a test below fills the struct by position.
struct Options {
    int type = 3;
    int irrMotorDrive = 0;
    int gps = 0;
    int secondAmbient = 0;
};

// A block as the instrument lays it out, with distinct values in every field.
Bytes BuildBlock(const Options& o) {
    BlockWriter w;
    w.u8(o.type).u8(1).u8(1).u8(o.irrMotorDrive);
    if (o.irrMotorDrive == 1) w.u8(1); // IrrMirrorEnabled
    // The time counts seconds from 2001-01-01: 730902896 is 8459 days and 45296 seconds, which is
    // 2024-02-29 12:34:56.
    w.i32(0).u8(1).u8(3).i32(730902896);
    w.u8(5).u8('Q').u8('R').u8('V').u8('1').u8(0); // name with its terminator
    w.i16(830).u8(13);
    w.u8(o.gps);
    // Longitude comes before latitude, and both are sent only when the GPS flag just before them
    // is 1.
    if (o.gps == 1) w.f32(7.25f).f32(50.5f);
    w.u8(1).u8(1).u8(3).u8(0);
    if (o.type == 10) w.u8(1);    // ExtAxisOk
    if (o.irrMotorDrive) w.u8(0); // IrrOk
    w.u8(1);
    // Temperatures are in hundredths, so 30000 is 300.0; the drifts further down are in
    // thousandths, so 12 is 0.012.
    w.i16(30000).i16(29045).i16(-1234);
    w.u8(o.secondAmbient);
    if (o.secondAmbient) w.i16(29999);
    w.i16(12).i16(-7).i32(0x80010004);
    // Pressure is the one value here scaled by 50: 50660 is 1013.2. The other four are scaled by
    // 100.
    w.i16(2050).i16(50660).i16(4567).i16(350).i16(35000);
    w.i32(1234567);
    // Elevation and IRR angle are x 100 but azimuth is x 50, so the same 9000 means 90.0 first and
    // 180.0 last.
    w.i16(9000).i16(-4500).i16(9000);
    for (int i = 0; i < 22; ++i)
        w.u8(i % 3);
    for (int i = 0; i < 7; ++i)
        w.i16(-3 * i);
    // Each of the three closing lists starts with its own count, and its values are x 100: 2224 is
    // 22.24.
    w.u8(2).i16(2224).i16(2304);
    w.u8(1).i16(5126);
    w.u8(2).i16(1050).i16(1200);
    return w.bytes;
}

// Expects each value unscaled, and the optional fields empty where the block leaves them out.
TEST(StatusBlock, DecodesEveryFieldOfAPlainBlock) {
    const StatusBlock s = DecodeStatusBlock(BuildBlock({}));
    EXPECT_EQ(s.radiometerType, 3);
    EXPECT_EQ(s.calibrationFileStatus, 1);
    EXPECT_EQ(s.secondIrr, 1);
    EXPECT_EQ(s.irrMotorDrive, 0);
    EXPECT_FALSE(s.irrMirrorEnabled);
    EXPECT_EQ(s.reserved, 0);
    EXPECT_EQ(s.clockResponding, 1);
    EXPECT_EQ(s.receiversPresent, 3);
    EXPECT_EQ(s.currentTime, 730902896u);
    EXPECT_EQ(s.radiometerName, "QRV1");
    EXPECT_DOUBLE_EQ(s.programVersion, 8.30);
    EXPECT_EQ(s.programBuild, 13);
    EXPECT_EQ(s.gpsPresent, 0);
    EXPECT_FALSE(s.longitude);
    EXPECT_EQ(s.acquisitionBoardResponding, 1);
    EXPECT_EQ(s.elevationOk, 1);
    EXPECT_EQ(s.infraredRadiometers, 3);
    EXPECT_EQ(s.azimuthPresent, 0);
    EXPECT_FALSE(s.extAxisOk);
    EXPECT_FALSE(s.irrOk);
    EXPECT_EQ(s.weatherStationPresent, 1);
    EXPECT_DOUBLE_EQ(s.receiverTemp1, 300.0);
    EXPECT_DOUBLE_EQ(s.receiverTemp2, 290.45);
    EXPECT_DOUBLE_EQ(s.targetSensorTemp, -12.34);
    EXPECT_EQ(s.secondAmbientSensor, 0);
    EXPECT_FALSE(s.targetSensorTemp2);
    EXPECT_DOUBLE_EQ(s.receiverTempDrift1, 0.012);
    EXPECT_DOUBLE_EQ(s.receiverTempDrift2, -0.007);
    EXPECT_EQ(s.statusWord, 0x80010004u);
    EXPECT_DOUBLE_EQ(s.airTemperature, 20.5);
    EXPECT_DOUBLE_EQ(s.metPressure, 1013.2)
        << "x 50 does not fit a signed 16-bit field: the pressure is unsigned";
    EXPECT_DOUBLE_EQ(s.relativeHumidity, 45.67);
    EXPECT_DOUBLE_EQ(s.windSpeed, 3.5);
    EXPECT_DOUBLE_EQ(s.windDirection, 350.0)
        << "x 100 does not fit a signed 16-bit field above 327.67: the direction is unsigned";
    EXPECT_EQ(s.freeDiskKB, 1234567);
    EXPECT_DOUBLE_EQ(s.currentElevation, 90.0);
    EXPECT_DOUBLE_EQ(s.currentIrrAngle, -45.0);
    // The azimuth angle is in the block even though azimuthPresent is 0; that flag does not shift
    // the layout.
    EXPECT_DOUBLE_EQ(s.currentAzimuth, 180.0);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(s.hardwareConfig[size_t(i)], i % 3) << i;
    for (int i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ(s.frequencyOffsets[size_t(i)], -0.003 * i) << i;
    EXPECT_EQ(s.receiver1Frequencies, (std::vector<double>{22.24, 23.04}));
    EXPECT_EQ(s.receiver2Frequencies, (std::vector<double>{51.26}));
    EXPECT_EQ(s.irrWavelengths, (std::vector<double>{10.5, 12.0}));
}

// Turns on all the optional fields at once, adding 13 bytes; one read at the wrong width or place
// would shift what follows.
TEST(StatusBlock, DecodesTheFieldsThatOnlySomeInstrumentsSend) {
    Options o;
    o.type = 10;
    o.irrMotorDrive = 1;
    o.gps = 1;
    o.secondAmbient = 1;
    const StatusBlock s = DecodeStatusBlock(BuildBlock(o));
    EXPECT_EQ(s.radiometerType, 10);
    EXPECT_EQ(s.irrMirrorEnabled, 1);
    EXPECT_EQ(s.longitude, 7.25f);
    // 7.25 and 50.5 are exact in binary, so plain equality holds for these floats.
    EXPECT_EQ(s.latitude, 50.5f);
    EXPECT_EQ(s.extAxisOk, 1);
    // This flag is sent with the value 0, which must stay distinct from a flag that was not sent.
    EXPECT_EQ(s.irrOk, 0);
    EXPECT_EQ(s.targetSensorTemp2, 299.99);
    // The fields after the optional ones are still in their places.
    EXPECT_EQ(s.statusWord, 0x80010004u);
    EXPECT_EQ(s.irrWavelengths, (std::vector<double>{10.5, 12.0}));
}

// Tries every shorter length of the 113-byte plain block and of the 126-byte full one, so a cut
// inside a field, between fields or in a list must be refused, as must one extra byte.
TEST(StatusBlock, ABlockOfTheWrongLengthIsADecodeError) {
    for (const Options o : {Options{}, Options{10, 1, 1, 1}}) {
        const Bytes block = BuildBlock(o);
        for (size_t n = 0; n < block.size(); ++n)
            ASSERT_THROW(DecodeStatusBlock(std::span(block).first(n)), DecodeError)
                << "cut to " << n << " of type " << o.type;
        Bytes longer = block;
        longer.push_back(0);
        EXPECT_THROW(DecodeStatusBlock(longer), DecodeError);
    }
}

// The name's bytes are 8-bit text: shown as the Latin-1 characters they are, never as bytes
// that would make the JSON invalid.
TEST(StatusBlock, ANameWithEightBitBytesBecomesValidText) {
    Bytes block = BuildBlock({});
    // Index 16 holds only for the plain block: 14 bytes of fixed fields, the name's length at 14
    // and Q at 15. An IrrMirrorEnabled byte would move it by one.
    block[16] = 0xB4; // the R of "QRV1"
    const StatusBlock s = DecodeStatusBlock(block);
    EXPECT_EQ(s.radiometerName, "Q\xC2\xB4V1");
    // dump() throws on invalid UTF-8 by default, so the byte 0xB4 has to be stored as the pair C2
    // B4.
    EXPECT_NE(StatusBlockToJson(s).dump().find("\"RadiometerName\":\"Q\xC2\xB4V1\""),
              std::string::npos);
}

// The two outputs treat a field that was not sent differently: JSON keeps its key with null, while
// the text leaves the line out.
TEST(StatusBlock, JsonNamesEveryFieldAndNullsTheOnesNotSent) {
    const auto j = StatusBlockToJson(DecodeStatusBlock(BuildBlock({})));
    EXPECT_EQ(j["RadiometerType"], 3);
    EXPECT_EQ(j["CurrentTimeUtc"], "2024-02-29 12:34:56");
    EXPECT_EQ(j["RadiometerName"], "QRV1");
    EXPECT_TRUE(j["Longitude"].is_null());
    EXPECT_TRUE(j["TargetSensorTemp2"].is_null());
    // CommLineDetection is entry 19 of the 22 bytes, which BuildBlock fills with i % 3, so 1 is
    // expected.
    EXPECT_EQ(j["HardwareConfig"]["CommLineDetection"], 19 % 3);
    EXPECT_EQ(j["HardwareConfig"].size(), 22u);
    EXPECT_EQ(j["Receiver1Frequencies"], nlohmann::json::parse("[22.24, 23.04]"));
    const std::string text = FormatStatusBlock(DecodeStatusBlock(BuildBlock({})));
    EXPECT_NE(text.find("StatusWord: 0x80010004\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RadiometerName: QRV1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Longitude"), std::string::npos) << text;
}

} // namespace
} // namespace qrvhost
