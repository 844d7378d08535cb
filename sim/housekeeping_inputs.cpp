/*
 * Turns the scenario's sensor values into converter counts by running the instrument's scaling
 * backwards. A cached copy of the scenario values feeds the noise-free voltage of an input, and a
 * conversion adds noise to that voltage before scaling it to counts. The noise generator is the
 * state that conversions advance, so their order decides which noise each one gets.
 */
#include "sim/housekeeping_inputs.h"
#include "sim/acq_board_lines.h"
#include "sim/scenario.h"
#include <algorithm>
#include <cmath>
#include <string>

namespace sim {

namespace {

// The instrument's default sensor scaling.
constexpr double TEMPERATURE_SCALE = 100.0;
constexpr double PRESSURE_SCALE = 227.0;
constexpr double HUMIDITY_H1 = 0.238, HUMIDITY_H2 = 0.0834, HUMIDITY_H3 = 293.0;
constexpr double IRR_OFFSET = -100.0, IRR_SCALE = 40.0;
// The infrared reading is corrected towards the mean air temperature by this share.
constexpr double IRR_AIR_SHARE = 0.007;
// Seeds of the housekeeping noise differ from the detectors'.
constexpr uint64_t SEED_SALT = 0x5EED0F40C5E75ull;

// The voltage an infrared radiometer gives for a reading in degrees Celsius.
double IrrVolts(double reading, double airCelsius) {
    // Solves reading = (1 - share) * a + share * air for a, then undoes a = volts * 40 - 100. A
    // reading of 20 in air of 20 gives a = 20 and (20 + 100) / 40 = 3 V.
    const double a = (reading - IRR_AIR_SHARE * airCelsius) / (1.0 - IRR_AIR_SHARE);
    return (a - IRR_OFFSET) / IRR_SCALE;
}

double HumidityVolts(double rh, int sensorType) {
    // Type 1 is linear in percent: 50 gives 0.238 + 0.0834 * 50 = 4.408 V. Any other type takes
    // the reciprocal form below, with humidity as a fraction, where 50 gives about 3.58 V.
    if (sensorType == 1) return HUMIDITY_H1 + HUMIDITY_H2 * rh;
    const double x = rh / 100.0 / (1.0 - 0.003 * (HUMIDITY_H3 - 293.16));
    return 1.0 / (HUMIDITY_H1 + HUMIDITY_H2 * x);
}

} // namespace

HousekeepingInputs::HousekeepingInputs(const Scenario& scenario) : scenario_(scenario) {}

const HousekeepingInputs::Settings& HousekeepingInputs::settings() const {
    // The version comparison spares a full lookup on every conversion. The new values are gathered
    // in a local and stored last, so a lookup that throws leaves the old settings and their
    // version in place.
    if (settings_.version == scenario_.version()) return settings_;
    const Scenario& s = scenario_;
    Settings n;
    n.version = s.version();
    for (size_t r = 0; r < 2; ++r) {
        n.receiverTemperature[r] = s.at("sensors.receiver_temperature")[r].get<double>();
        n.receiverDriftPerHour[r] =
            s.at("sensors.receiver_temperature_drift_per_hour")[r].get<double>();
        n.irrTemperature[r] = s.number("sensors.irr_temperature." + std::to_string(r));
    }
    n.airTemperature = s.number("sensors.air_temperature");
    n.pressure = s.number("sensors.pressure");
    n.secondIrr = s.number("sensors.second_irr") != 0.0;
    n.humidity = s.number("sensors.humidity");
    n.humiditySensorType = int(s.number("sensors.humidity_sensor_type"));
    n.rainReadout = int(s.number("sensors.rain_readout"));
    n.rain = s.number("sensors.rain") != 0.0;
    n.ambientTemperature = s.number("targets.ambient.temperature");
    n.ambientSensor2Offset = s.number("targets.ambient.sensor2_offset");
    n.seed = uint64_t(s.number("seed")) ^ SEED_SALT;
    n.voltageNoiseMv = s.number("sensors.voltage_noise_mv");
    n.receiverTemperatureNoise = s.number("sensors.receiver_temperature_noise");
    settings_ = n;
    return settings_;
}

bool HousekeepingInputs::raining() const {
    return settings().rain;
}

bool HousekeepingInputs::rainInputLine() const {
    const int readout = settings().rainReadout;
    if (readout == 2) return raining();
    // Readout 3 is active low, so its line is high when dry. Readout 1 shows up as a voltage on
    // input 7 instead, and leaves this line low.
    if (readout == 3) return !raining();
    return false;
}

double HousekeepingInputs::volts(int input, uint64_t now) const {
    const Settings& s = settings();
    // `now` is in nanoseconds and an hour has 3.6e12 of them: at 7.2e12 a drift of 0.5 per hour
    // has added 1.0.
    const double hours = double(now) / 3.6e12;
    auto receiver = [&](size_t r) {
        return s.receiverTemperature[r] + s.receiverDriftPerHour[r] * hours;
    };
    const double air = s.airTemperature;
    switch (input) {
    case 1:
        return s.pressure / PRESSURE_SCALE;
    case 2:
        return receiver(1) / TEMPERATURE_SCALE;
    case 3:
        // The air temperature is held in kelvin, but the infrared formula works in Celsius.
        if (s.secondIrr) return IrrVolts(s.irrTemperature[1], air - 273.15);
        return receiver(0) / TEMPERATURE_SCALE;
    case 4:
        return air / TEMPERATURE_SCALE;
    case 5:
        return HumidityVolts(s.humidity, s.humiditySensorType);
    case 6:
        return IrrVolts(s.irrTemperature[0], air - 273.15);
    case 7:
        if (s.rainReadout == 1) return raining() ? RAIN_WET_VOLTS : RAIN_DRY_VOLTS;
        return (s.ambientTemperature + s.ambientSensor2Offset) / TEMPERATURE_SCALE;
    case 8:
        return s.ambientTemperature / TEMPERATURE_SCALE;
    default:
        return 0.0;
    }
}

uint16_t HousekeepingInputs::convert(int input, uint64_t now) {
    const Settings& s = settings();
    // Reseeds on the first conversion and when the seed changes; other scenario edits let the
    // noise sequence run on.
    if (!seeded_ || s.seed != seed_) {
        noise_.reseed(s.seed);
        seed_ = s.seed;
        seeded_ = true;
    }
    double v = volts(input, now) + s.voltageNoiseMv / 1000.0 * noise_.normal();
    const bool receiverInput = input == 2 || (input == 3 && !s.secondIrr);
    // Receiver inputs draw a second noise value, so adding or dropping a draw shifts the noise of
    // later conversions too.
    if (receiverInput) v += s.receiverTemperatureNoise / TEMPERATURE_SCALE * noise_.normal();
    const double counts = std::nearbyint(v * acq::COUNTS_PER_VOLT);
    // Clamping comes before the cast because a negative or too large double has no defined
    // uint16_t value.
    return uint16_t(std::clamp(counts, 0.0, double(acq::MAX_COUNT)));
}

} // namespace sim
