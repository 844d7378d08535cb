// The weather station: probe at both speeds, configuration, data lines and the periodic poll.
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/azimuth.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "devices/weather_station.h"
#include "hostlink/housekeeping_report.h"
#include "hostlink/poll_message.h"
#include "hostlink/serial_port.h"
#include "hostlink/wire_values.h"
#include "measure/run_control.h"
#include "measure/run_records.h"
#include "sim/serial_peripherals.h"
#include "tests/peripherals/peripherals_support.h"
#include <gtest/gtest.h>

namespace test {
namespace {

const std::vector<std::string> CONFIGURATION = {
    "!S4", "!K12,A0", "!K13,A0", "!K2,A1", "!K3,A1", "!K5,A1", "!K8,A1", "!K9,A1", "!K11,A1", "!O0",
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ProbeCase {
    const char* name;
    const char* scenario;
    int pcVersion;
    const char* shown;
    int colour;
    // The commands the station took at 9600 baud or, when it runs at 19200, those at 19200.
    std::vector<std::string> commands;
};

TEST(WeatherStationStartUpTest, ProbeAtBothSpeeds) {
    const std::vector<std::string> wrongMode = {"!B6", "!S4", "!S4", "!S4", "!S4", "!S4", "!B6"};
    const std::vector<ProbeCase> cases = {
        {"at 9600", R"({"peripherals": {"weather_station": 1}})", 1, "PIV-3", COLOR_LIGHT_GREEN,
         Concat({"!B6"}, CONFIGURATION)},
        // At 19200 its first "!B6" follows what it made of the bytes sent at 9600, so the echo
        // is wrong and the probe sets its mode again.
        {"at 19200",
         R"({"peripherals": {"weather_station": 1}, "weather_station": {"baud": 19200}})", 1,
         "PIV-3", COLOR_LIGHT_GREEN,
         Concat(std::vector<std::string>(wrongMode.begin() + 1, wrongMode.end()), CONFIGURATION)},
        {"in another mode", R"({"peripherals": {"weather_station": 1},
                               "weather_station": {"power_on_mode": 0}})",
         1, "PIV-3", COLOR_LIGHT_GREEN, Concat(wrongMode, CONFIGURATION)},
        {"absent", "{}", 1, "-----", COLOR_LIGHT_RED, {}},
        {"silent",
         R"({"peripherals": {"weather_station": 1}, "weather_station": {"silent": 1}})",
         1,
         "-----",
         COLOR_LIGHT_RED,
         {"!B6"}}, // the probe at 19200 reaches it garbled
        {"echoing garbage",
         R"({"peripherals": {"weather_station": 1}, "weather_station": {"garbage": 1}})",
         1,
         "-----",
         COLOR_LIGHT_RED,
         {}},
        {"old computer",
         R"({"peripherals": {"weather_station": 1}})",
         0,
         "NONE",
         COLOR_LIGHT_RED,
         {}},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimInstrument qrv(c.scenario);
        WritePeripheralInstallation(qrv, 0, c.pcVersion);
        qrv.keyAfterStartUp(sim::NS_PER_MS, 'q');
        ASSERT_EQ(0, qrv.runMain());
        const std::string row = qrv.row(3);
        EXPECT_EQ("Weather Station: ", row.substr(39, 17));
        EXPECT_EQ(c.shown, row.substr(56, std::string(c.shown).size()));
        EXPECT_EQ(c.colour, qrv.colourAt(57, 3));
        const bool found = c.colour == COLOR_LIGHT_GREEN;
        EXPECT_EQ(found ? 1 : 0, State.WeatherStationPresent);
        EXPECT_EQ(found ? 3 : 0, DataFiles.SensorByte);
        // The standby loop polls a station it found once start-up is done.
        std::vector<std::string> taken = qrv.world().serialPeripherals().weatherStation.commands();
        if (found) {
            ASSERT_FALSE(taken.empty());
            EXPECT_EQ("?U", taken.back());
            taken.pop_back();
        }
        if (std::string(c.name) == "echoing garbage") {
            EXPECT_FALSE(taken.empty()); // it heard the probe and answered nonsense
        } else if (std::string(c.name) == "at 19200") {
            // What reached it at 9600 baud was garbled; at 19200 it took the probe and set-up.
            ASSERT_GE(taken.size(), c.commands.size());
            EXPECT_EQ(c.commands,
                      std::vector<std::string>(taken.end() - long(c.commands.size()), taken.end()));
        } else {
            EXPECT_EQ(c.commands, taken);
        }
    }
}

struct LineCase {
    const char* name;
    const char* line;
    int32_t taken;
};

TEST(WeatherStationDataTest, DataLinesSetTheValuesTheyCarry) {
    const std::vector<LineCase> cases = {
        {"six fields and a seventh", "TE+12.5, DR1013.2, FE45.0, WR350.0, WG3.2, XX7.0, CK99", 1},
        {"35 characters", "TE+12.5, DR1013.2, FE45.0, WR350.0,", 0},
        {"five commas", "TE+12.5, DR1013.2, FE45.0, WR350.0, WG3.2, XX7.0 CK99", 0},
        {"seven commas", "TE+12.5, DR1013.2, FE45.0, WR350.0, WG3.2, XX7.0, CK99,", 0},
        {"garbage of the right shape", ",,,,,,", 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sensors = SensorState{};
        EXPECT_EQ(c.taken, ParseStationData(c.line, 20.0f));
        if (c.taken) {
            EXPECT_NEAR(285.66f, Sensors.AirTemperature, 1e-3);
            EXPECT_NEAR(1013.2f, Sensors.MetPressure, 1e-3);
            EXPECT_NEAR(45.0f, Sensors.RelativeHumidity, 1e-4);
            EXPECT_NEAR(330.0f, Sensors.WindDirection, 1e-4);
            EXPECT_NEAR(3.2f, Sensors.WindSpeed, 1e-5);
        } else {
            EXPECT_EQ(290.0f, Sensors.AirTemperature);
            EXPECT_EQ(1000.0f, Sensors.MetPressure);
            EXPECT_EQ(0.0f, Sensors.WindDirection);
        }
    }
    // Directions wrap into [0, 360) either way; a field cut at the line's end is left out.
    ParseStationData("TE+12.5, DR1013.2, FE45.0, WR10.0, WG3.2, XX7.0, CK99", 20.0f);
    EXPECT_NEAR(350.0f, Sensors.WindDirection, 1e-4);
    ParseStationData("TE+12.5, DR1013.2, FE45.0, WR350.0, WG3.2, XX7.0, CK99", -20.0f);
    EXPECT_NEAR(10.0f, Sensors.WindDirection, 1e-4);
    EXPECT_EQ(1, ParseStationData("TE+12.5, DR1013.2, FE45.0, WR350.0, WG3.2, XX7.0,W", 0.0f));
}

class WeatherStationPollTest : public ::testing::Test {
  protected:
    WeatherStationPollTest()
        : qrv(R"({"peripherals": {"weather_station": 1},
                  "sensors": {"air_temperature": 283.16, "pressure": 990.5, "humidity": 71.0,
                              "wind_direction": 350.5, "wind_speed": 4.5}})") {
        InitSerialPort(4, 9600);
    }
    SimInstrument qrv;
};

TEST_F(WeatherStationPollTest, PollEveryTenSecondsOfTheClockEitherWay) {
    PollWeatherStation();
    EXPECT_NEAR(283.16f, Sensors.AirTemperature, 0.06f);
    EXPECT_NEAR(990.5f, Sensors.MetPressure, 0.06f);
    EXPECT_NEAR(71.0f, Sensors.RelativeHumidity, 0.06f);
    EXPECT_NEAR(350.5f, Sensors.WindDirection, 0.06f);
    EXPECT_NEAR(4.5f, Sensors.WindSpeed, 0.06f);
    const auto& taken = qrv.world().serialPeripherals().weatherStation.commands();
    EXPECT_EQ(std::vector<std::string>{"?U"}, taken);
    DelayMs(8000);
    PollWeatherStation();
    EXPECT_EQ(1u, taken.size());
    // The direction is reported against the positioner's azimuth.
    Azimuth.CurrentAzimuth = 20.0f;
    DelayMs(2500);
    PollWeatherStation();
    EXPECT_EQ(2u, taken.size());
    EXPECT_NEAR(330.5f, Sensors.WindDirection, 0.06f);
    // The clock set back by hours: the polls go on.
    int yy, month, day, hour, minute, second;
    ReadDateTime(&yy, &month, &day, &hour, &minute, &second);
    SetRtc(yy, month, day, hour - 3, minute, second);
    PollWeatherStation();
    EXPECT_EQ(3u, taken.size());
}

TEST_F(WeatherStationPollTest, WindDirectionGoesAsItsLowSixteenBits) {
    PollWeatherStation();
    Sensors.MeteoValuesSent = 0;
    uint8_t out[256];
    int32_t p = 0;
    PutHousekeepingReport(out, &p, 0);
    ASSERT_TRUE(out[0] & HOUSEKEEPING_NEW_METEO);
    // flags, then air temperature, pressure, humidity, wind speed and direction.
    int32_t at = 1;
    if (out[0] & HOUSEKEEPING_NEW_RECEIVER_TEMPS) at += 2 * 3 + 1 + 2 * 2 + 4;
    EXPECT_EQ(450, GetInt16(out, at + 6));
    EXPECT_EQ(35050, GetUint16(out, at + 8));
}

TEST_F(WeatherStationPollTest, StationEchoingGarbageLeavesTheValues) {
    qrv.world().scenario.put("weather_station.garbage", 1);
    const uint64_t start = qrv.world().clock.now();
    PollWeatherStation();
    EXPECT_LT(qrv.world().clock.now() - start, 10 * sim::NS_PER_S);
    EXPECT_EQ(290.0f, Sensors.AirTemperature);
    EXPECT_EQ(0.0f, Sensors.WindDirection);
}

} // namespace
} // namespace test

namespace test {
namespace {

// After a start-up that found the station, the standby loop's poll brings its wind into the
// meteorological record the run writes and into that record's block of the host's data poll.
TEST(WeatherStationRecordTest, WindReachesTheMeteoRecordAndItsPollBlock) {
    SimInstrument qrv(R"({"peripherals": {"weather_station": 1},
                          "sensors": {"wind_direction": 341.5, "wind_speed": 6.5}})");
    WritePeripheralInstallation(qrv, 0, 1);
    qrv.keyAfterStartUp(100 * sim::NS_PER_MS, 'q');
    ASSERT_EQ(0, qrv.runMain());
    ASSERT_EQ(3, DataFiles.SensorByte);
    RecordMeteoOnly();
    EXPECT_EQ(3, RunRecords.Meteo.SensorByte);
    EXPECT_NEAR(341.5f, RunRecords.Meteo.WindDirection, 0.06f);
    EXPECT_NEAR(6.5f, RunRecords.Meteo.WindSpeed, 0.06f);
    uint8_t out[64];
    int32_t p = 0;
    PutDataBlocks(out, &p, RECORD_METEO, true);
    // Sensor byte, time, rain, pressure, air temperature, humidity, then the wind.
    ASSERT_EQ(1 + 4 + 1 + 3 * 2 + 2 * 2, p);
    EXPECT_EQ(3, out[0]);
    EXPECT_EQ(650, GetInt16(out, 12));  // x 100
    EXPECT_EQ(3415, GetInt16(out, 14)); // x 10
}

} // namespace
} // namespace test
