// A constant-angle run with the weather station attached: its wind reaches the host in the
// meteorological blocks of the data poll, the poll's meteorological values and the MET file's
// records.
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "tests/support/run_bench.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace runtest;

// The demo installation on the newer computer, which has the weather station's port.
void UseNewerComputer(test::SimInstrument& qrv) {
    std::istringstream in(qrv.readFile("QRV/QRV.CFG"));
    std::string line, cfg;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n == 22) line[0] = '1';
        cfg += line + "\n";
    }
    qrv.writeFile("QRV/QRV.CFG", cfg);
}

TEST(WeatherStationRun, WindTravelsInTheMeteoBlocksAndValues) {
    RunBench bench(R"({"scene": {"fixed_temperature": 150.0},
                       "peripherals": {"weather_station": 1},
                       "sensors": {"wind_direction": 341.5, "wind_speed": 7.5}})");
    UseNewerComputer(bench.qrv);
    bench.uploadAndStart(MakeBatch({ConstantAngleDefinition(15)}));
    bench.pollEverySecond(true);
    bool running = false;
    EXPECT_EQ(0, bench.run(
                     [&](const Received& r) {
                         if (r.poll.operatingMode == 1) running = true;
                         return running && r.poll.operatingMode == 0;
                     },
                     200 * S));
    EXPECT_TRUE(bench.decodeErrors.empty()) << bench.decodeErrors.front();
    int blocks = 0, values = 0;
    for (const Received& r : bench.polls) {
        if (r.poll.meteoBlock) {
            ++blocks;
            EXPECT_EQ(3, r.poll.meteoBlock->sensorByte);
            ASSERT_TRUE(r.poll.meteoBlock->windSpeed && r.poll.meteoBlock->windDirection);
            EXPECT_NEAR(7.5, *r.poll.meteoBlock->windSpeed, 0.011);
            EXPECT_NEAR(341.5, *r.poll.meteoBlock->windDirection, 0.11);
        }
        if (r.poll.meteo) {
            ++values;
            EXPECT_NEAR(7.5, r.poll.meteo->windSpeed, 0.011);
            EXPECT_NEAR(341.5, r.poll.meteo->windDirection, 0.011);
        }
    }
    EXPECT_GE(blocks, 5);
    EXPECT_GE(values, 1);
    EXPECT_NE(std::string::npos, bench.qrv.row(3).find("PIV-3"));
    // The MET file's records: pressure, air temperature, humidity, wind speed and direction;
    // every one of them carries the station's wind.
    const DataFileImageState& met = DataFiles.Images[DATA_KIND_MET];
    EXPECT_EQ(5, met.Values);
    EXPECT_GE(met.Samples, 5);
    EXPECT_NEAR(7.5f, met.Minimum[3], 0.01f);
    EXPECT_NEAR(7.5f, met.Maximum[3], 0.01f);
    EXPECT_NEAR(341.5f, met.Minimum[4], 0.01f);
    EXPECT_NEAR(341.5f, met.Maximum[4], 0.01f);
}

} // namespace
