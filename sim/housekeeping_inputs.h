// The housekeeping inputs 1..8 of the board's multiplexed converter and the rain sensor. The
// voltages are those that the instrument's default sensor scaling turns back into the
// scenario's values:
//   1 pressure P / 227; 2 and 3 receiver temperatures T / 100 (with their drift and noise) (3
//   carries IRR 2 when a second infrared radiometer is fitted); 4 air temperature T / 100; 5
//   humidity (capacitive sensor: 1 / (0.238 + 0.0834 x), voltage-output sensor: 0.238 + 0.0834 RH);
//   6 IRR 1 (a + 100) / 40; 7 second ambient sensor T / 100, or the analogue rain sensor; 8 ambient
//   target T / 100.
#pragma once

#include "sim/noise_source.h"
#include <cstdint>

namespace sim {

class Scenario;

class HousekeepingInputs {
  public:
    // The analogue rain sensor's output when wet and when dry.
    static constexpr double RAIN_WET_VOLTS = 3.0;
    static constexpr double RAIN_DRY_VOLTS = 0.2;

    explicit HousekeepingInputs(const Scenario& scenario);

    // Noise-free voltage of an input 1..8 (0 for any other) at a time.
    double volts(int input, uint64_t now) const;
    // One conversion, noise included.
    uint16_t convert(int input, uint64_t now);

    bool raining() const;
    // The digital rain input line (status bit 1): the direct-readout sensor (readout 2) drives
    // it high in rain, the other sensor kind (readout 3) low.
    bool rainInputLine() const;

  private:
    // The scenario values the inputs use, read again when the scenario changes.
    struct Settings {
        uint64_t version = 0;
        double receiverTemperature[2] = {};
        double receiverDriftPerHour[2] = {};
        double airTemperature = 0;
        double pressure = 0;
        bool secondIrr = false;
        double irrTemperature[2] = {};
        double humidity = 0;
        int humiditySensorType = 0;
        int rainReadout = 0;
        bool rain = false;
        double ambientTemperature = 0;
        double ambientSensor2Offset = 0;
        uint64_t seed = 0;
        double voltageNoiseMv = 0;
        double receiverTemperatureNoise = 0;
    };
    const Settings& settings() const;

    const Scenario& scenario_;
    mutable Settings settings_;
    NoiseSource noise_;
    uint64_t seed_ = 0;
    bool seeded_ = false;
};

} // namespace sim
