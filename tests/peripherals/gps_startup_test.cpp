// Start-up with the simulated GPS receiver of each kind attached, absent or silent.
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/gps.h"
#include "devices/rtc.h"
#include "sim/serial_peripherals.h"
#include "tests/peripherals/peripherals_support.h"
#include <gtest/gtest.h>

namespace test {
namespace {

struct StartUpCase {
    int gpsType;
    const char* attachment; // "attached", "absent", "silent", "nofix"
};

std::string ScenarioFor(const StartUpCase& c) {
    const int attached = std::string(c.attachment) != "absent";
    const int silent = std::string(c.attachment) == "silent";
    const int fix = std::string(c.attachment) != "nofix";
    return "{\"peripherals\": {\"gps\": " + std::to_string(attached) +
           "}, \"gps\": {\"type\": " + std::to_string(c.gpsType) +
           ", \"silent\": " + std::to_string(silent) + ", \"fix\": " + std::to_string(fix) + "}}";
}

const std::vector<std::string> START_UP_SENTENCES[3] = {
    {"$PFEC,GPint,RMC00,GSV00,GSA00,GLL01,GGA00,ZDA01,VTG00"},
    {"@NC01000010"},
    {"$PUBX,40,GLL,0,1,0,0,0,0", "$PUBX,40,ZDA,0,1,0,0,0,0", "$PUBX,40,RMC,0,0,0,0,0,0",
     "$PUBX,40,GSV,0,0,0,0,0,0", "$PUBX,40,VTG,0,0,0,0,0,0", "$PUBX,40,GSA,0,0,0,0,0,0",
     "$PUBX,40,GGA,0,0,0,0,0,0"},
};

class GpsStartUpTest : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(GpsStartUpTest, ConsoleRowAndSetUpSentences) {
    const StartUpCase c = GetParam();
    SimInstrument qrv(ScenarioFor(c));
    WritePeripheralInstallation(qrv, c.gpsType, 1);
    qrv.keyAfterStartUp(sim::NS_PER_MS, 'q');
    ASSERT_EQ(0, qrv.runMain());
    const sim::GpsReceiver& gps = qrv.world().serialPeripherals().gps;
    const std::string row = qrv.row(5);
    EXPECT_EQ("GPS-Clock: ", row.substr(0, 11));
    EXPECT_EQ("Date and Time: ", row.substr(39, 15));
    const std::string attachment = c.attachment;
    if (attachment == "attached" || attachment == "nofix") {
        EXPECT_EQ("RESPONDING", row.substr(11, 10));
        EXPECT_EQ(COLOR_LIGHT_GREEN, qrv.colourAt(12, 5));
        EXPECT_EQ(START_UP_SENTENCES[c.gpsType], gps.acceptedCommands());
        EXPECT_EQ(gps.acceptedCommands().size(), gps.commands().size());
        EXPECT_TRUE(gps.outputs("ZDA") && gps.outputs("GLL"));
    } else {
        EXPECT_EQ("NOT RESPONDING", row.substr(11, 14));
        EXPECT_EQ(COLOR_LIGHT_RED, qrv.colourAt(12, 5));
        EXPECT_EQ("NO GPS", row.substr(54, 6));
        EXPECT_EQ(COLOR_LIGHT_RED, qrv.colourAt(55, 5));
        EXPECT_EQ(0, State.GpsPresent);
        EXPECT_TRUE(gps.commands().empty());
    }
    if (attachment == "attached") {
        EXPECT_EQ(1, State.GpsPresent);
        EXPECT_EQ(COLOR_LIGHT_BLUE, qrv.colourAt(55, 5));
        EXPECT_NEAR(50.91, Gps.Latitude, 1e-4);
        EXPECT_NEAR(6.41, Gps.Longitude, 1e-4);
    }
    if (attachment == "nofix") {
        // Answering without a position or a time: nothing is shown and the clock stays.
        EXPECT_EQ(2, State.GpsPresent);
        EXPECT_EQ(std::string(20, ' '), row.substr(54, 20));
    }
}

std::string CaseName(const ::testing::TestParamInfo<StartUpCase>& info) {
    return "Type" + std::to_string(info.param.gpsType) + "_" + info.param.attachment;
}

INSTANTIATE_TEST_SUITE_P(EachKind, GpsStartUpTest,
                         ::testing::Values(StartUpCase{0, "attached"}, StartUpCase{1, "attached"},
                                           StartUpCase{2, "attached"}, StartUpCase{0, "absent"},
                                           StartUpCase{1, "absent"}, StartUpCase{2, "absent"},
                                           StartUpCase{0, "silent"}, StartUpCase{1, "silent"},
                                           StartUpCase{2, "silent"}, StartUpCase{0, "nofix"},
                                           StartUpCase{1, "nofix"}, StartUpCase{2, "nofix"}),
                         CaseName);

} // namespace
} // namespace test
