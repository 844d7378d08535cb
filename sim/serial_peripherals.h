// The peripherals on the serial ports COM2 (GPS receiver) and COM4 (weather station), attached
// and detached as the scenario says.
#pragma once

#include "sim/gps_receiver.h"
#include "sim/weather_station.h"

namespace sim {

class World;

class SerialPeripherals {
  public:
    explicit SerialPeripherals(World& world);
    GpsReceiver gps;
    WeatherStationModel weatherStation;
};

} // namespace sim
