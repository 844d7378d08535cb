/*
 * Builds the two device models on their UARTs, has the clock's service hook run follow() on both,
 * and publishes the commands each was sent as live JSON text.
 */
#include "sim/serial_peripherals.h"
#include "sim/world.h"
#include <nlohmann/json.hpp>

namespace sim {

SerialPeripherals::SerialPeripherals(World& world)
    : gps(world.clock, world.scenario, world.uart(2), world.instrumentTime()),
      weatherStation(world.clock, world.scenario, world.uart(4)) {
    // The lambdas capture this, so the object must stay in place while clock or scenario can call
    // them.
    world.clock.addServiceHook([this] {
        gps.follow();
        weatherStation.follow();
    });
    // What each device was sent, one JSON array of lines (read-only).
    world.scenario.addLive("gps.commands", [this] {
        nlohmann::json lines = nlohmann::json::array();
        for (const GpsReceiver::Command& c : gps.commands())
            lines.push_back({{"line", c.line}, {"accepted", c.accepted}});
        return lines.dump();
    });
    world.scenario.addLive("weather_station.commands",
                           [this] { return nlohmann::json(weatherStation.commands()).dump(); });
}

} // namespace sim
