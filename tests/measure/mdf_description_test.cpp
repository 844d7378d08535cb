// The host's reading of definitions: the JSON description, its checks, and the messages it
// makes of a batch.
#include "host/lib/instrument_settings.h"
#include "host/lib/mdf_upload_client.h"
#include "host/link_error.h"
#include "tests/measure/mdf_samples.h"
#include "tests/measure/mdf_test_support.h"

namespace {

using mdftest::ParseDefinition;

// The last member is text that the error message must contain: the name of the field or product at
// fault.
struct RefusedCase {
    const char* name;
    const char* json;
    const char* mentions;
};

class RefusedDescription : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedDescription, NamesTheFieldAtFault) {
    // The exception is caught by hand because its message is examined. Any other exception type,
    // such as a JSON syntax error, escapes the handler and fails the test.
    try {
        ParseDefinition(GetParam().json);
        FAIL() << "accepted";
    } catch (const qrvhost::MdfDescriptionError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find(GetParam().mentions)) << e.what();
    }
}

// Each description breaks one rule. BRT gets a time although no product is selected;
// ScanStopElevation has one entry where the start table has two; 900 s has no period code. The Tmr
// table needs one offset per frequency and angle, 2 * 1 = 2, but gets one. StoreData is a flag, so
// 2 is refused.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, RefusedDescription,
    ::testing::Values(
        RefusedCase{"UnknownField", R"({"Duraton": 600})", "Duraton"},
        RefusedCase{"TimeOfAnUnselectedProduct", R"({"IntegrationTimes": {"BRT": 1}})", "BRT"},
        RefusedCase{"ScanTablesOfDifferentLengths",
                    R"({"ScanMode": 1, "ScanStartElevation": [1, 2], "ScanStopElevation": [1],
                        "ScanElevationStep": [1, 1], "ScanStartAzimuth": [0, 0],
                        "ScanStopAzimuth": [0, 0], "ScanAzimuthStep": [0, 0],
                        "ScanSamples": [1, 1], "FrameStartScan": [1], "FrameStopScan": [1],
                        "FrameRepetitions": [1]})",
                    "ScanStopElevation"},
        RefusedCase{"PeriodTheFileCannotCode", R"({"SkyTipPeriode": 900})", "SkyTipPeriode"},
        RefusedCase{"TooManySkyTipAngles",
                    R"({"SkyTipAngles": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21]})",
                    "SkyTipAngles"},
        RefusedCase{"TmrTableOfTheWrongSize",
                    R"({"Tmr": {"FTmr": [22.2, 23.0], "AngsTmr": [90], "OffsetTmr": [1],
                        "SensorLTmr": [[1, 2], [1, 2], [1, 2]]}})",
                    "OffsetTmr"},
        RefusedCase{
            "LongDataFileName",
            R"({"DataFileName": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})",
            "DataFileName"},
        RefusedCase{"StorageWordOutOfRange", R"({"StoreData": 2})", "StoreData"}),
    [](const auto& info) { return std::string(info.param.name); });

// The boundary-layer frame carries 3 bytes and the angles: at most 62 of the 80 a file holds.
TEST(MdfDescription, MoreBoundaryLayerAnglesThanOneFrameCarriesAreRefusedForTheUpload) {
    auto d = mdftest::ConstantAngleDefinition(90.0f);
    d.BlScanAngles.assign(62, 10.0f);
    qrvhost::MdfBatchDescription batch;
    batch.Definitions = {d};
    EXPECT_NO_THROW(qrvhost::BuildJ7Upload(batch));
    // Only the count changes, from the largest accepted to the first refused, so the exception can
    // be put down to the frame's limit.
    batch.Definitions[0].BlScanAngles.assign(63, 10.0f);
    EXPECT_THROW(qrvhost::BuildJ7Upload(batch), qrvhost::MdfDescriptionError);
    // The same 63 angles still make a file, so the limit belongs to the upload and not to the
    // description.
    EXPECT_NO_THROW(qrvhost::BuildMdfFile(batch.Definitions[0]));
}

TEST(MdfDescription, BatchNamesAndTheirListing) {
    qrvhost::MdfBatchDescription batch;
    // The second definition stays unnamed, so its name is made from its position counted from 1:
    // MDF2.
    batch.Definitions.resize(2);
    batch.Definitions[0].Name = "a.mdf";
    const auto names = qrvhost::BuildBatchNames(batch);
    // The layout is one count byte followed by the names, each ended by a NUL.
    EXPECT_EQ((qrvhost::Bytes{2, 'a', '.', 'm', 'd', 'f', 0, 'M', 'D', 'F', '2', 0}), names);
    qrvhost::Bytes reply = names;
    // A listing reply is the names message with the batch file's own name appended, again ended by
    // a NUL.
    reply.insert(reply.end(), {'b', 0});
    const auto listing = qrvhost::DecodeBatchListing(reply);
    EXPECT_EQ((std::vector<std::string>{"a.mdf", "MDF2"}), listing.Names);
    EXPECT_EQ("b", listing.BatchFileName);
    // Without its last NUL the batch file name is unfinished, and the reply is refused instead of
    // being read as "b".
    reply.pop_back();
    EXPECT_THROW(qrvhost::DecodeBatchListing(reply), qrvhost::DecodeError);
}

TEST(InstrumentSettings, NamedSettingsAndTheirChecks) {
    std::array<uint8_t, qrvhost::HARDWARE_CONFIG_SIZE> settings{};
    qrvhost::SetHardwareConfigField(settings, "PcVersion=1");
    EXPECT_EQ(1, settings[20]);
    // The setting is a single byte, so 256 is refused rather than wrapped to 0. The next line
    // shows that names are case-sensitive.
    EXPECT_THROW(qrvhost::SetHardwareConfigField(settings, "PcVersion=256"), qrvhost::SettingError);
    EXPECT_THROW(qrvhost::SetHardwareConfigField(settings, "Pcversion=1"), qrvhost::SettingError);

    qrvhost::SensorScalingSettings scaling;
    qrvhost::SetSensorScalingField(scaling, "F11=1");
    qrvhost::SetSensorScalingField(scaling, "Humidity.C4=7");
    qrvhost::SetSensorScalingField(scaling, "Irr2.Scale=-2.5");
    const auto frame = qrvhost::EncodeSensorScalingFrame(scaling);
    // The frame has 32 entries of 4 bytes. F11 is entry 11 and starts at byte 44; Humidity.C4 is
    // entry 12 + 15 = 27 and starts at byte 108. Both are whole numbers with the low byte first,
    // so a small value shows in the first byte.
    ASSERT_EQ(4u * 32, frame.size());
    EXPECT_EQ(1, frame[44]);
    EXPECT_EQ(7, frame[4 * (12 + 15)]);
    // F11 is the last of its row, and there is no third Irr group, so both names are unknown.
    EXPECT_THROW(qrvhost::SetSensorScalingField(scaling, "F12=1"), qrvhost::SettingError);
    EXPECT_THROW(qrvhost::SetSensorScalingField(scaling, "Irr3.Scale=1"), qrvhost::SettingError);
}

} // namespace
