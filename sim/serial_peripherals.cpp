#include "sim/serial_peripherals.h"
#include "sim/world.h"

namespace sim {

SerialPeripherals::SerialPeripherals(World& world)
    : gps(world.clock, world.scenario, world.uart(2), world.instrumentTime()),
      weatherStation(world.clock, world.scenario, world.uart(4)) {
    world.clock.addServiceHook([this] {
        gps.follow();
        weatherStation.follow();
    });
}

} // namespace sim
