#include "core/config/hardware_config.h"
#include "devices/positioner.h"
#include "tests/measure/mdf_samples.h"
#include "tests/measure/mdf_test_support.h"

namespace {

using mdftest::ConstantAngleDefinition;
using mdftest::ExpectDecodedAs;
using mdftest::FileBytes;
using mdftest::MdfTest;
using mdftest::ParseDefinition;

class MdfDecodeTest : public MdfTest {};

// The name becomes the suffix of the generated test's name, so it may hold only letters, digits
// and underscores. Hierarchy 0 is the master, 1 the slave.
struct SampleCase {
    const char* name;
    const char* json;
    int hierarchy;
};

class MdfSampleDecodeTest : public MdfDecodeTest,
                            public ::testing::WithParamInterface<SampleCase> {};

// Every scan mode and every conditional part, for a master and a slave: each field lands in
// its place of the record, two-instrument words reduced to the instrument's own flag.
TEST_P(MdfSampleDecodeTest, DecodesEveryFieldOfTheDescription) {
    const auto d = ParseDefinition(GetParam().json);
    // This has to precede DecodeMdf, and it must stay unchanged until ExpectDecodedAs has run,
    // since OwnFlag reads the same global to work out the expected flags.
    State.Hierarchy = GetParam().hierarchy;
    writeMdf(1, d);
    ASSERT_EQ(1, DecodeMdf(1));
    ExpectDecodedAs(d);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, MdfSampleDecodeTest,
    ::testing::Values(SampleCase{"ConstantAngleMaster", mdftest::CONSTANT_ANGLE_FULL, 0},
                      SampleCase{"ConstantAngleSlave", mdftest::CONSTANT_ANGLE_FULL, 1},
                      SampleCase{"GeneralScan", mdftest::GENERAL_SCAN, 0},
                      SampleCase{"SatelliteTracking", mdftest::SATELLITE_TRACKING, 0},
                      SampleCase{"AstroTrackingSlave", mdftest::ASTRO_TRACKING, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One float carries both angles: 1000 times the azimuth, kept to 0.1 degree, plus the elevation.
// 359930 is 359.9 * 1000 + 30, so what remains below 100 is the elevation. A negative value gives
// a negative elevation and leaves the azimuth positive: -180045 is azimuth 180, elevation -45.
struct AngleCase {
    const char* name;
    float angle;
    float azimuth;
    float elevation;
};

class ConstantAngleTest : public MdfDecodeTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(ConstantAngleTest, SplitsAzimuthAndElevation) {
    writeMdf(1, ConstantAngleDefinition(GetParam().angle));
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_FLOAT_EQ(GetParam().azimuth, Mdf.ConstantAzimuth);
    EXPECT_FLOAT_EQ(GetParam().elevation, Mdf.ConstantElevation);
}

INSTANTIATE_TEST_SUITE_P(Angles, ConstantAngleTest,
                         ::testing::Values(AngleCase{"Zenith", 90.0f, 0.0f, 90.0f},
                                           AngleCase{"South45", 180045.0f, 180.0f, 45.0f},
                                           AngleCase{"SouthMinus45", -180045.0f, 180.0f, -45.0f},
                                           AngleCase{"Azimuth359_9", 359930.0f, 359.9f, 30.0f},
                                           AngleCase{"Horizon", 0.0f, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The smallest definition, checked against its bytes: nothing but the fields every definition
// carries and those of the chosen branches.
TEST_F(MdfDecodeTest, AllZeroProductsWithAngle90DecodesToZenith) {
    FileBytes f;
    // With all 13 products zero, no integration times follow, so the next word is already the
    // repeat mode.
    f.repeat(13, 0).i(0).i(0).i(0);                  // products, repeat mode, scan sync
    f.i(6).text("CONST");                            // name length with its NUL
    // UTC 1 leaves out the local time shift and start flag 0 the start time; termination mode 0
    // with stop mode 0 makes the 600 a duration.
    f.i(1).i(0).i(0).f(70.0f).i(0).i(0).i(600).i(0); // UTC, start, smoothing, ... storage
    f.i(0).f(90.0f);                                 // constant angle
    // A zero in an enabling flag means that its detail fields are missing from the file, so these
    // seven words stand side by side.
    f.i(0).i(0).i(0).i(0).i(0).i(0).i(0); // rel, noise, sky tip, repeat, HS, TPBL, Tmr flag
    f.i(0).f(0.0f).i(0).i(0).i(0).i(0).i(0).i(0).i(0); // recording
    f.i(0).i(0).i(0).i(0);                             // retrievals, boundary layer
    // Comparing the hand-made bytes with the host's file first keeps the decoder from passing
    // merely because it shares a layout mistake with the builder.
    EXPECT_EQ(f.bytes, mdftest::AsString(qrvhost::BuildMdfFile(ConstantAngleDefinition(90.0f))));
    writeMdf(1, f.bytes);
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_EQ(0, Mdf.ScanMode);
    EXPECT_EQ(600, Mdf.Duration);
    EXPECT_FLOAT_EQ(0.0f, Mdf.ConstantAzimuth);
    EXPECT_FLOAT_EQ(90.0f, Mdf.ConstantElevation);
}

TEST_F(MdfDecodeTest, PeriodCodeOutsideTheTableLeavesSkyTipPeriode) {
    auto d = ParseDefinition(mdftest::CONSTANT_ANGLE_FULL);
    // The code is set after parsing because the JSON gives the period in seconds and is refused
    // when no code exists for it. The builder writes the code as it stands, so 9 reaches the
    // decoder.
    d.SkyTipPeriodCode = 9;
    Mdf.SkyTipPeriode = 4321;
    writeMdf(1, d);
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_EQ(4321, Mdf.SkyTipPeriode);

    // Code 8 is still inside the table and stands for 86400 s, which also shows that the field is
    // written when the code is valid.
    d.SkyTipPeriodCode = 8;
    writeMdf(1, d);
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_EQ(86400, Mdf.SkyTipPeriode);
}

// The word holds the master's flag as 1 and the slave's as 2, so 3 means both. A 2 is therefore on
// for the slave and off for the master.
struct TwoInstrumentCase {
    const char* name;
    int hierarchy;
    int32_t word;
    int32_t flag;
};

class TwoInstrumentWordTest : public MdfDecodeTest,
                              public ::testing::WithParamInterface<TwoInstrumentCase> {};

TEST_P(TwoInstrumentWordTest, NoiseCalReceiver1IsTheInstrumentsOwnFlag) {
    auto d = ParseDefinition(mdftest::CONSTANT_ANGLE_FULL);
    // The sample has noise calibration enabled; without that the receiver words would not be in
    // the file and the record would keep its old flag.
    d.NoiseCalReceiver1 = GetParam().word;
    State.Hierarchy = GetParam().hierarchy;
    writeMdf(1, d);
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_EQ(GetParam().flag, Mdf.NoiseCalReceiver1);
}

INSTANTIATE_TEST_SUITE_P(Words, TwoInstrumentWordTest,
                         ::testing::Values(TwoInstrumentCase{"SlaveTwoIsOn", 1, 2, 1},
                                           TwoInstrumentCase{"SlaveOneIsOff", 1, 1, 0},
                                           TwoInstrumentCase{"MasterOneIsOn", 0, 1, 1},
                                           TwoInstrumentCase{"MasterTwoIsOff", 0, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MdfDecodeTest, SideEffectsOfTheDecoding) {
    auto d = ParseDefinition(mdftest::CONSTANT_ANGLE_FULL);
    // Without the motor drive, decoding copies the definition's ConstIrrElevation, 42.5 in this
    // sample, to the positioner. The -1 shows that the value came from the decoding.
    HwConfig.IrrMotorDrive = 0;
    Positioner.CurrentIrrAngle = -1.0f;
    writeMdf(1, d);
    ASSERT_EQ(1, DecodeMdf(1));
    // StoreData and AutonomousOperation share one word of the file; with both set it is 3, and
    // decoding splits it again.
    EXPECT_EQ(1, Mdf.StoreData); // storage word 3
    EXPECT_EQ(1, Mdf.AutonomousOperation);
    EXPECT_EQ(1, Mdf.Products[PRODUCT_LV0]);
    // The word in the file differs from the record's value: a reference of 1 is stored as 0, so a
    // plain copy would give 0 here.
    EXPECT_EQ(1, Mdf.SkyTipReference); // reference word 0
    EXPECT_FLOAT_EQ(42.5f, Positioner.CurrentIrrAngle);

    // With an IRR motor drive the mirror's angle is its own.
    HwConfig.IrrMotorDrive = 1;
    // The first decoding left 42.5 here, so the angle is reset before the same file is decoded
    // again.
    Positioner.CurrentIrrAngle = -1.0f;
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_FLOAT_EQ(-1.0f, Positioner.CurrentIrrAngle);
}

// Fields a definition leaves out keep what the previous one set.
TEST_F(MdfDecodeTest, AbsentFieldsKeepThePreviousValues) {
    writeMdf(1, ParseDefinition(mdftest::GENERAL_SCAN)); // local time, start and stop times
    writeMdf(2, ConstantAngleDefinition(90.0f));         // UTC, no start time, duration
    ASSERT_EQ(1, DecodeMdf(1));
    ASSERT_EQ(1, DecodeMdf(2));
    EXPECT_EQ(1, Mdf.UtcFlag);
    // Leftovers like this shift mean that a reader of Mdf has to look at the deciding flag first,
    // here UtcFlag, before it uses a conditional field. The same goes for ScanCount below, still 3
    // although the scan mode is now 0.
    EXPECT_EQ(3600, Mdf.LocalTimeShift);
    EXPECT_EQ(819270000, Mdf.StartTime);
    EXPECT_EQ(819280000, Mdf.StopTime);
    EXPECT_EQ(3, Mdf.ScanCount);
    EXPECT_EQ(600, Mdf.Duration);
}

TEST_F(MdfDecodeTest, MissingFileChangesNothingAndWritesNoLog) {
    // Logging is switched on so that the missing log is due to the missing file and not to logging
    // being off.
    State.LoggingEnabled = 1;
    Mdf.Duration = 77;
    EXPECT_EQ(0, DecodeMdf(3));
    EXPECT_EQ(77, Mdf.Duration);
    EXPECT_FALSE(sim.exists("QRV/QRVDATA/COM_READ.LOG"));
}

// Names are taken byte by byte; a name longer than its slot keeps 99 characters and the
// fields after the list still decode in place.
TEST_F(MdfDecodeTest, RetrievalNamesByteByByte) {
    auto d = ConstantAngleDefinition(90.0f);
    // The slot takes 100 bytes with the NUL, so the 150 characters must be cut to 99 while all of
    // them are still consumed from the file. The empty name checks that a lone NUL does not shift
    // the names after it.
    d.RetrievalNames = {"A", std::string(150, 'x'), "", "LAST"};
    d.BlTemperatureRetrieval = 1;
    d.BlScanAngles = {90.0f, 30.0f};
    writeMdf(1, d);
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_EQ(4, Mdf.RetrievalCount);
    EXPECT_STREQ("A", Mdf.RetrievalNames[0]);
    EXPECT_EQ(std::string(99, 'x'), Mdf.RetrievalNames[1]);
    EXPECT_STREQ("", Mdf.RetrievalNames[2]);
    EXPECT_STREQ("LAST", Mdf.RetrievalNames[3]);
    EXPECT_EQ(1, Mdf.BlTemperatureRetrieval);
    EXPECT_EQ(2, Mdf.BlScanAngleCount);
    EXPECT_FLOAT_EQ(30.0f, Mdf.BlScanAngles[1]);
}

TEST_F(MdfDecodeTest, ClearScanDefinitionArraysEmptiesTheGeneralScan) {
    writeMdf(1, ParseDefinition(mdftest::GENERAL_SCAN));
    ASSERT_EQ(1, DecodeMdf(1));
    // After decoding, the entries checked below held 90.0, 3 and 5, and the counts were 3 and 2,
    // so the zeros can come only from this call.
    ClearScanDefinitionArrays();
    EXPECT_EQ(0, Mdf.ScanCount);
    EXPECT_EQ(0, Mdf.FrameCount);
    EXPECT_FLOAT_EQ(0.0f, Mdf.ScanStartElevation[0]);
    EXPECT_EQ(0, Mdf.ScanSamples[1]);
    EXPECT_EQ(0, Mdf.FrameRepetitions[0]);
}

} // namespace
