// Start-up with the simulated GPS receiver of each kind attached, absent or silent.
#include "core/config/hardware_config.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/gps.h"
#include "devices/rtc.h"
#include "hostlink/serial_port.h"
#include "sim/serial_peripherals.h"
#include "tests/peripherals/peripherals_support.h"
#include <gtest/gtest.h>

namespace test {
namespace {

// Runs the whole start-up on a simulated instrument whose scenario sets the kind of receiver and
// whether it is attached, silent or without a fix. A key queued for just after start-up ends the
// main loop; the tests then read the console row, the fields of State and the sentences the
// receiver took in. The clock tests give the receiver an offset from the simulated time, so that a
// clock set from it can be told from one left alone. The last test puts bit errors on the lines
// and asks only for bounded time and a definite answer.
struct StartUpCase {
    int gpsType;
    const char* attachment; // "attached", "absent", "silent", "nofix"
};

// Written as integers because the scenario takes 0 and 1. A silent receiver still counts as
// attached, and only "absent" removes it.
std::string ScenarioFor(const StartUpCase& c) {
    const int attached = std::string(c.attachment) != "absent";
    const int silent = std::string(c.attachment) == "silent";
    const int fix = std::string(c.attachment) != "nofix";
    return "{\"peripherals\": {\"gps\": " + std::to_string(attached) +
           "}, \"gps\": {\"type\": " + std::to_string(c.gpsType) +
           ", \"silent\": " + std::to_string(silent) + ", \"fix\": " + std::to_string(fix) + "}}";
}

// Indexed by GPS type. The order within a row matters, since the whole list is compared with what
// the receiver accepted.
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
    // The old GPS clock on the older computer (the shorter character time-out).
    WritePeripheralInstallation(qrv, c.gpsType, c.gpsType == 0 ? 0 : 1);
    // Without this key the main loop would keep running and runMain would not return.
    qrv.keyAfterStartUp(sim::NS_PER_MS, 'q');
    ASSERT_EQ(0, qrv.runMain());
    const sim::GpsReceiver& gps = qrv.world().serialPeripherals().gps;
    // Offsets in this row: the receiver's state at 11, the label "Date and Time: " at 39 and its
    // value at 54.
    const std::string row = qrv.row(5);
    EXPECT_EQ("GPS-Clock: ", row.substr(0, 11));
    EXPECT_EQ("Date and Time: ", row.substr(39, 15));
    const std::string attachment = c.attachment;
    if (attachment == "attached" || attachment == "nofix") {
        EXPECT_EQ("RESPONDING", row.substr(11, 10));
        EXPECT_EQ(COLOR_LIGHT_GREEN, qrv.colourAt(12, 5));
        EXPECT_EQ(START_UP_SENTENCES[c.gpsType], gps.acceptedCommands());
        // Equal sizes mean that the receiver refused none of the sentences it was sent.
        EXPECT_EQ(gps.acceptedCommands().size(), gps.commands().size());
        EXPECT_TRUE(gps.outputs("ZDA") && gps.outputs("GLL"));
        std::string recorded; // as the control channel reports it
        ASSERT_EQ("", qrv.world().scenario.get("gps.commands", &recorded));
        EXPECT_NE(std::string::npos, recorded.find(START_UP_SENTENCES[c.gpsType].back()));
    } else {
        EXPECT_EQ("NOT RESPONDING", row.substr(11, 14));
        EXPECT_EQ(COLOR_LIGHT_RED, qrv.colourAt(12, 5));
        EXPECT_EQ("NO GPS", row.substr(54, 6));
        EXPECT_EQ(COLOR_LIGHT_RED, qrv.colourAt(55, 5));
        EXPECT_EQ(0, State.GpsPresent);
        // Holds for the silent receiver as well: it has recorded no set-up sentence.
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

// Joins type and attachment, such as "Type2_nofix". The pairs in the list differ, so the names are
// unique.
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

namespace test {
namespace {

// The RTC starts hours off; start-up sets it from the receiver's time, either way.
TEST(GpsClockTest, StartUpSetsAClockThatIsHoursOff) {
    // Both signs, so the clock has to be moved forwards and backwards.
    for (int offset : {3 * 3600, -5 * 3600}) {
        SCOPED_TRACE(offset);
        SimInstrument qrv(R"({"peripherals": {"gps": 1}, "gps": {"type": 1, "time_offset_s": )" +
                          std::to_string(offset) + "}}");
        WritePeripheralInstallation(qrv, 1, 1);
        qrv.keyAfterStartUp(sim::NS_PER_MS, 'q');
        ASSERT_EQ(0, qrv.runMain());
        // The receiver's time runs on during start-up, so the simulated time spent is part of the
        // expected value.
        const double elapsed = double(qrv.world().clock.now()) / 1e9;
        EXPECT_NEAR(double(DEFAULT_START_TIME) + offset + elapsed, double(NowSeconds()), 2.0);
        EXPECT_EQ(1, State.GpsPresent);
        // The time shown is the receiver's.
        int year, month, day, hour, minute, second;
        SecondsToDate(NowSeconds(), &year, &month, &day, &hour, &minute, &second);
        char shown[32];
        // Fifteen characters, date and hour. Minutes and seconds are left out because the clock
        // runs on after the row is drawn.
        std::snprintf(shown, sizeof shown, "%02d|%02d|%04d  %02d:", day, month, year, hour);
        EXPECT_EQ(shown, qrv.row(5).substr(54, 15));
    }
}

// Every 1200 ticks the clock is set again from the receiver.
TEST(GpsClockTest, PeriodicResynchronisation) {
    SimInstrument qrv(R"({"peripherals": {"gps": 1}, "gps": {"type": 2}})");
    HwConfig.PcVersion = 1;
    HwConfig.GpsType = 2;
    InitSerialPort(2, 38400);
    State.GpsPresent = 1;
    // Start-up is not run here, so the receiver has to be told by hand to send its normal
    // sentences.
    SendGpsNormalOutput(1);
    // Puts the receiver 600 s ahead while the instrument's clock keeps its old time, so a
    // resynchronisation shows as a jump.
    qrv.world().scenario.put("gps.time_offset_s", 600);
    // The first Tick brings the counter to 1200, which does not trigger yet; the second makes it
    // 1201 and does.
    State.GpsResyncCounter = 1199;
    Tick(); // counter 1200: not yet
    const double elapsed0 = double(qrv.world().clock.now()) / 1e9;
    EXPECT_NEAR(double(DEFAULT_START_TIME) + elapsed0, double(NowSeconds()), 2.0);
    DelayMs(1000);
    Tick(); // 1201
    const double elapsed = double(qrv.world().clock.now()) / 1e9;
    EXPECT_NEAR(double(DEFAULT_START_TIME) + 600 + elapsed, double(NowSeconds()), 2.0);
    // The count starts again after a resynchronisation.
    EXPECT_EQ(0, State.GpsResyncCounter);
    // Without a receiver at start-up, no resynchronisation.
    State.GpsPresent = 0;
    // Takes the offset away again, so an unwanted resynchronisation would move the clock back by
    // 600 s.
    qrv.world().scenario.put("gps.time_offset_s", 0);
    State.GpsResyncCounter = 1201;
    DelayMs(1000);
    Tick();
    // The earlier 600 s must still be there; the 1 is the second of delay just above.
    EXPECT_NEAR(double(DEFAULT_START_TIME) + 600 + elapsed + 1, double(NowSeconds()), 2.0);
}

} // namespace
} // namespace test

namespace test {
namespace {

// Receivers and a station on lines that flip bits: start-up finishes within bounded time and
// shows what it found; nothing it read is taken as more than its buffers hold.
TEST(NoisyPeripheralsTest, StartUpIsBoundedOnNoisyLines) {
    // One rate that spoils some of the bytes and one that leaves few of them whole.
    for (double errors : {0.02, 0.3}) {
        SCOPED_TRACE(errors);
        const std::string p = std::to_string(errors);
        SimInstrument qrv(R"({"peripherals": {"gps": 1, "weather_station": 1},
                              "gps": {"type": 0, "line_errors": )" +
                          p + R"(}, "weather_station": {"line_errors": )" + p + "}}");
        WritePeripheralInstallation(qrv, 0, 1);
        qrv.keyAfterStartUp(sim::NS_PER_MS, 'q');
        ASSERT_EQ(0, qrv.runMain());
        // Zero would mean that start-up never reached its end.
        EXPECT_GT(qrv.startUpEnd(), 0u);
        // A limit in simulated time, not in the running time of the test.
        EXPECT_LT(qrv.startUpEnd(), 120 * sim::NS_PER_S);
        EXPECT_LE(Gps.SentenceLength, GPS_SENTENCE_CHARS);
        const std::string row = qrv.row(5);
        // At these error rates either answer is correct; a blank or garbled state is not.
        EXPECT_TRUE(row.substr(11, 10) == "RESPONDING" || row.substr(11, 14) == "NOT RESPONDING");
    }
}

} // namespace
} // namespace test
