// Model of the serial weather station: it answers each command line (ended by CR) with an echo
// "<" + command + ">", and "?U" with the echo and a data line of coded fields taken from the
// scenario's meteorological values. Until it gets "!S4" a station whose power-on mode is not 4
// answers every other command with "ERR". Every command line is recorded.
//
// Scenario: peripherals.weather_station (attached), weather_station.baud,
// weather_station.power_on_mode, weather_station.garbage (answers random characters),
// weather_station.silent or faults.silent_peripherals (answers nothing),
// weather_station.line_errors, sensors.air_temperature / pressure / humidity /
// wind_direction / wind_speed.
#pragma once

#include "sim/serial_far_end.h"
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sim {

class Scenario;
class Uart16550;
class VirtualClock;

class WeatherStationModel : public SerialFarEnd {
  public:
    WeatherStationModel(VirtualClock& clock, const Scenario& scenario, Uart16550& uart);
    ~WeatherStationModel() override;

    void follow();

    void byteFromUart(uint8_t byte, bool framingError, uint64_t ns) override;
    double farBaud() const override;

    const std::vector<std::string>& commands() const { return commands_; }
    int mode() const { return mode_; }
    // The data line the station sends now.
    std::string dataLine() const;

  private:
    void answer(const std::string& command);
    void send(const std::string& line);

    VirtualClock& clock_;
    const Scenario& scenario_;
    Uart16550& uart_;
    bool attached_ = false;
    int mode_ = 4;
    std::string input_;
    std::vector<std::string> commands_;
    std::mt19937 random_;
};

} // namespace sim
