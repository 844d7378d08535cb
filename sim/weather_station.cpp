/*
 * Plays a serial weather station at the far end of a UART. Received bytes gather into a command
 * until a carriage return, which records the command and answers it at once through the UART's
 * receive line. Scenario values are looked up as they are needed, so a change shows in the next
 * answer, while the seed and the power-on mode are taken once at construction.
 */
#include "sim/weather_station.h"
#include "sim/scenario.h"
#include "sim/uart16550.h"
#include "sim/virtual_clock.h"
#include <cstdio>

namespace sim {

WeatherStationModel::WeatherStationModel(VirtualClock& clock, const Scenario& scenario,
                                         Uart16550& uart)
    : clock_(clock), scenario_(scenario), uart_(uart),
      random_(uint32_t(scenario.number("seed")) * 7 + 5) {
    uart_.setLineErrors(
        [this, version = uint64_t(0), p = 0.0]() mutable {
            // The UART asks for each byte; the scenario is searched again only after its version
            // changes.
            if (version != scenario_.version()) {
                version = scenario_.version();
                p = scenario_.number("weather_station.line_errors");
            }
            return p;
        },
        uint64_t(scenario.number("seed")) * 2 + 5);
    mode_ = int(scenario_.number("weather_station.power_on_mode"));
    follow();
}

WeatherStationModel::~WeatherStationModel() {
    if (attached_) uart_.attachFarEnd(nullptr);
}

void WeatherStationModel::follow() {
    const bool wanted = scenario_.number("peripherals.weather_station") != 0;
    if (wanted == attached_) return;
    attached_ = wanted;
    uart_.attachFarEnd(wanted ? this : nullptr);
}

double WeatherStationModel::farBaud() const {
    return scenario_.number("weather_station.baud");
}

void WeatherStationModel::byteFromUart(uint8_t byte, bool framingError, uint64_t) {
    // A framing error drops the partial command; what follows it starts a new one.
    if (framingError) {
        input_.clear();
        return;
    }
    if (byte == '\r') {
        // Recorded before answering, because the SN field is the number of commands so far: the
        // first gives SN0001, the 10000th SN0000.
        commands_.push_back(input_);
        answer(input_);
        input_.clear();
        return;
    }
    if (byte != '\n' && input_.size() < 200) input_.push_back(char(byte));
}

std::string WeatherStationModel::dataLine() const {
    char line[160];
    std::snprintf(line, sizeof line, "TE%+.1f, DR%.1f, FE%.1f, WR%.1f, WG%.1f, NI%d, SN%04d",
                  scenario_.number("sensors.air_temperature") - 273.16,
                  scenario_.number("sensors.pressure"), scenario_.number("sensors.humidity"),
                  scenario_.number("sensors.wind_direction"),
                  scenario_.number("sensors.wind_speed"), int(scenario_.number("sensors.rain")),
                  int(commands_.size() % 10000));
    return line;
}

void WeatherStationModel::send(const std::string& line) {
    const std::string text = line + "\r\n";
    uart_.sendToUart(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void WeatherStationModel::answer(const std::string& command) {
    if (scenario_.number("weather_station.silent") != 0 ||
        scenario_.number("faults.silent_peripherals") != 0)
        return;
    if (scenario_.number("weather_station.garbage") != 0) {
        std::string noise;
        const size_t n = 3 + random_() % 60;
        // Gives 3 to 62 characters from 0x20 to 0x7E, so the noise never contains a line end of
        // its own.
        for (size_t i = 0; i < n; ++i)
            noise.push_back(char(0x20 + random_() % 0x5F));
        send(noise);
        return;
    }
    // Switched before the mode check, so !S4 itself is echoed as <!S4> instead of getting ERR. A
    // silent or garbling station returns earlier and keeps its mode.
    if (command == "!S4") mode_ = 4;
    if (mode_ != 4) {
        send("ERR");
        return;
    }
    send("<" + command + ">");
    if (command == "?U") send(dataLine());
}

} // namespace sim
