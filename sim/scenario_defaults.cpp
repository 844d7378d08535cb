/*
 * Hands out one JSON document that holds a complete starting set for the simulated world, from
 * station and sky through receivers and sensors to drives, serial devices and faults. The text is
 * a string literal, so the pointer stays valid for the whole run and the caller must not free it.
 * Nothing is parsed or checked here: a misplaced comma still compiles and shows up only when
 * something parses the text. Switches are written as 0 and 1, not as JSON booleans, and a value
 * without a setting is null, so a zero is a real value and not a gap.
 */
#include "sim/scenario.h"

namespace sim {

// Every value the simulated world has, with the value of a plausible clear-sky station.
// Times are InstrumentTime (seconds since 2001-01-01 00:00:00 UTC); null means "not set".
const char* ScenarioDefaultsJson() {
    // The raw string runs to the closing json mark, so quotes need no escaping, but a C++ comment
    // placed inside would become part of the text. Both receivers have the same keys, with seven
    // entries in each array. By the formula of SunContribution, a diameter of 0.53 and a beam
    // width of 3.0 give a squared width of 9.0 + 0.2809 / 2 = 9.14 and a dilution of 0.031, so a
    // 10000 K disc on the axis would add about 307 K, while the temperature of 0.0 adds nothing.
    return R"json({
  "seed": 1,
  "start_time": null,
  "radiometer": { "type": 3, "dicke": 0 },
  "board": { "conversion_us": 26.0, "housekeeping_conversion_us": 26.0 },
  "station": { "latitude": 50.91, "longitude": 6.41, "altitude": 92.0 },
  "scene": {
    "fixed_temperature": null,
    "cosmic_background": 2.73,
    "surface_temperature": 288.15,
    "mean_radiating_temperature": 275.0,
    "water_vapour_kg_m2": 15.0,
    "liquid_water_kg_m2": 0.0,
    "sun": { "temperature": 0.0, "diameter_deg": 0.53, "beam_width_deg": 3.0 },
    "clouds": { "amplitude_kg_m2": 0.0, "period_s": 600.0 }
  },
  "targets": {
    "ambient": { "temperature": 293.15, "sensor2_offset": 0.1 },
    "cold": 0,
    "cold_temperature": null,
    "cold_side": 0,
    "manual": 0
  },
  "receivers": {
    "1": {
      "Gain": [0.0039, 0.0038, 0.0038, 0.0037, 0.0037, 0.0036, 0.0036],
      "Tsys": [480.0, 490.0, 500.0, 510.0, 520.0, 530.0, 540.0],
      "Alpha": [1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0],
      "Tn": [280.0, 285.0, 290.0, 295.0, 300.0, 305.0, 310.0],
      "dicke_offset": [2.1, 2.3, 1.8, 2.6, 2.0, 2.4, 1.9],
      "bandwidth_mhz": [230.0, 230.0, 230.0, 230.0, 230.0, 230.0, 230.0],
      "beam_width_deg": [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
      "gain_drift_per_hour": 0.001,
      "gain_drift_period_hours": 6.0,
      "tn_drift_per_hour": 0.0
    },
    "2": {
      "Gain": [0.0036, 0.0036, 0.0035, 0.0035, 0.0034, 0.0034, 0.0034],
      "Tsys": [600.0, 610.0, 620.0, 630.0, 640.0, 650.0, 660.0],
      "Alpha": [1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0],
      "Tn": [250.0, 255.0, 260.0, 265.0, 270.0, 275.0, 280.0],
      "dicke_offset": [1.7, 2.2, 2.0, 2.5, 1.9, 2.3, 2.1],
      "bandwidth_mhz": [230.0, 230.0, 230.0, 230.0, 230.0, 230.0, 230.0],
      "beam_width_deg": [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
      "gain_drift_per_hour": 0.001,
      "gain_drift_period_hours": 6.0,
      "tn_drift_per_hour": 0.0
    }
  },
  "noise": {
    "enabled": 1,
    "time_constant_ms": 1.0,
    "spike_probability": 0.0,
    "spike_counts": 3000.0
  },
  "sensors": {
    "rain": 0,
    "air_temperature": 288.15,
    "pressure": 1013.0,
    "humidity": 60.0,
    "receiver_temperature": [303.15, 303.15],
    "receiver_temperature_noise": 0.005,
    "receiver_temperature_drift_per_hour": [0.0, 0.0],
    "irr_temperature": [-25.0, -25.0],
    "rain_readout": 0,
    "humidity_sensor_type": 0,
    "second_irr": 0,
    "voltage_noise_mv": 0.3,
    "wind_direction": 225.0,
    "wind_speed": 3.5
  },
  "mechanics": {
    "elevation_steps_per_second": 75,
    "fine_steps_per_second": 300,
    "aux_steps_per_second": 75,
    "elevation_encoder_zero": 24,
    "aux_encoder_zero": 100,
    "elevation_start": 12.0,
    "irr_start": 0.0,
    "ext_start": 0.0
  },
  "peripherals": { "gps": 0, "azimuth": 0, "weather_station": 0 },
  "gps": {
    "type": 2,
    "fix": 1,
    "time_offset_s": 0,
    "replay": "",
    "replay_speed": 1.0,
    "silent": 0,
    "line_errors": 0
  },
  "weather_station": {
    "baud": 9600,
    "power_on_mode": 4,
    "garbage": 0,
    "silent": 0,
    "line_errors": 0
  },
  "disk": { "free_kb": null },
  "watchdog": { "timeout_s": null },
  "faults": {
    "board_timeouts": 0,
    "board_readback_errors": 0,
    "board_result_errors": 0,
    "line_errors": 0,
    "silent_peripherals": 0,
    "elevation_drive_jammed": 0,
    "aux_drive_jammed": 0
  },
  "azimuth": {
    "baud": 9600,
    "start_angle": 37.5,
    "home_angle": 0.0,
    "reference_speed": 10.0,
    "silent": 0,
    "line_errors": 0,
    "drive_fault": 0
  }
})json";
}

} // namespace sim
