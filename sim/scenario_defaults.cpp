#include "sim/scenario.h"

namespace sim {

// Every value the simulated world has, with the value of a plausible clear-sky station.
// Times are InstrumentTime (seconds since 2001-01-01 00:00:00 UTC); null means "not set".
const char* ScenarioDefaultsJson() {
    return R"json({
  "seed": 1,
  "start_time": null,
  "station": { "latitude": 50.91, "longitude": 6.41, "altitude": 92.0 },
  "scene": {
    "fixed_temperature": null,
    "cosmic_background": 2.73,
    "surface_temperature": 288.15,
    "mean_radiating_temperature": 275.0,
    "water_vapour_kg_m2": 15.0,
    "liquid_water_kg_m2": 0.0
  },
  "targets": {
    "ambient": { "temperature": 293.15, "sensor2_offset": 0.1 },
    "cold": 0,
    "cold_temperature": 77.3
  },
  "receivers": {
    "1": {
      "Gain": [0.0045, 0.0046, 0.0047, 0.0048, 0.0049, 0.0050, 0.0051],
      "Tsys": [480.0, 490.0, 500.0, 510.0, 520.0, 530.0, 540.0],
      "Alpha": [1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0],
      "Tn": [280.0, 285.0, 290.0, 295.0, 300.0, 305.0, 310.0],
      "dicke_offset": [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
      "bandwidth_mhz": [230.0, 230.0, 230.0, 230.0, 230.0, 230.0, 230.0],
      "gain_drift_per_hour": 0.001
    },
    "2": {
      "Gain": [0.0040, 0.0041, 0.0042, 0.0043, 0.0044, 0.0045, 0.0046],
      "Tsys": [600.0, 610.0, 620.0, 630.0, 640.0, 650.0, 660.0],
      "Alpha": [1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0],
      "Tn": [250.0, 255.0, 260.0, 265.0, 270.0, 275.0, 280.0],
      "dicke_offset": [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
      "bandwidth_mhz": [230.0, 230.0, 230.0, 230.0, 230.0, 230.0, 230.0],
      "gain_drift_per_hour": 0.001
    }
  },
  "noise": { "enabled": 1, "spike_probability": 0.0 },
  "sensors": {
    "rain": 0,
    "air_temperature": 288.15,
    "pressure": 1013.0,
    "humidity": 60.0,
    "receiver_temperature": [303.15, 303.15],
    "receiver_temperature_noise": 0.005,
    "irr_temperature": [-25.0, -25.0]
  },
  "mechanics": {
    "elevation_steps_per_second": 75,
    "fine_steps_per_second": 300,
    "elevation_encoder_zero": 1024,
    "aux_encoder_zero": 0
  },
  "peripherals": { "gps": 0, "azimuth": 0, "weather_station": 0 },
  "disk": { "free_kb": null },
  "faults": { "board_timeouts": 0, "line_errors": 0, "silent_peripherals": 0 }
})json";
}

} // namespace sim
