// The housekeeping inputs: their voltages turn back into the scenario's values through the
// instrument's default sensor scaling, for both humidity sensor kinds and every input.
#include "board_port_driver.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using test::BoardPortDriver;

// Reads housekeeping inputs as raw counts, averages them, converts them to volts and applies a
// sensor formula to get back the value set in the scenario. The table runs one formula per sensor
// through Volts, and the later tests look at noise, live changes and drift. This factor links
// counts to volts throughout, so a full 16-bit reading is just under 5 V.
constexpr double COUNTS_PER_VOLT = 13107.2;

// Mean voltage of n conversions of an input, as the instrument's averaging reads it.
double Volts(BoardPortDriver& d, int input, int n = 20) {
    // Averaging lowers the noise: the 0.3 mV measured further down shrinks to about 0.07 mV over
    // 20 conversions, or 0.007 K at 100 K per volt, which fits the 0.02 K tolerances.
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += d.housekeeping(input);
    return sum / n / COUNTS_PER_VOLT;
}

// The expected value and tolerance are in the unit that convert returns, not in volts.
struct SensorCase {
    const char* name;
    const char* scenario;
    int input;
    std::function<double(double)> convert; // the default conversion of the volts
    double expected;
    double tolerance;
};

std::ostream& operator<<(std::ostream& os, const SensorCase& c) {
    return os << c.name;
}

class DefaultConversions : public ::testing::TestWithParam<SensorCase> {};

TEST_P(DefaultConversions, RecoverTheScenarioValue) {
    const SensorCase& c = GetParam();
    BoardPortDriver d(c.scenario);
    EXPECT_NEAR(c.convert(Volts(d, c.input)), c.expected, c.tolerance);
}

double Times100(double v) {
    return v * 100.0;
}
// The reciprocal makes the voltage fall as humidity rises: 72 % corresponds to about 3.355 V. The
// early return also keeps a zero voltage out of the division. The temperature term is fixed at
// 293.0 K and changes the result by a factor of only 1.00048.
double Capacitive(double v) {
    if (v <= 0.5) return 0.0;
    const double x = (1.0 / v - 0.238) / 0.0834;
    return (x + x * (-0.003) * (293.0 - 293.16)) * 100.0;
}
// 2.5 V stands for 0 degrees before the correction, which then moves the value 0.7 % of the way
// towards the air temperature of 8 degrees. That temperature is fixed here, so a case using this
// formula must set air_temperature to 281.15.
double Irr(double v) {
    const double a = v * 40.0 - 100.0;
    return a + (281.15 - 273.15 - a) * 0.007; // mean air temperature 281.15 K
}

// Some inputs change meaning with the scenario: input 3 carries receiver 1 or the second IRR, and
// input 7 the second ambient sensor or the analogue rain signal. Receiver 2 is on input 2 and
// receiver 1 on input 3, the reverse of the array order. The rain cases can use zero tolerance
// because their conversion returns exactly 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DefaultConversions,
    ::testing::Values(
        SensorCase{"Pressure", R"({"sensors": {"pressure": 987.5}})", 1,
                   [](double v) { return v * 227.0; }, 987.5, 0.1},
        SensorCase{"Receiver2Temperature",
                   R"({"sensors": {"receiver_temperature": [301.0, 299.5]}})", 2, Times100, 299.5,
                   0.02},
        SensorCase{"Receiver1Temperature",
                   R"({"sensors": {"receiver_temperature": [301.0, 299.5]}})", 3, Times100, 301.0,
                   0.02},
        SensorCase{"AirTemperature", R"({"sensors": {"air_temperature": 268.4}})", 4, Times100,
                   268.4, 0.02},
        SensorCase{"HumidityCapacitive", R"({"sensors": {"humidity": 72.0}})", 5, Capacitive, 72.0,
                   0.1},
        SensorCase{"HumidityVoltageOutput",
                   R"({"sensors": {"humidity": 40.0, "humidity_sensor_type": 1}})", 5,
                   [](double v) { return (v - 0.238) / 0.0834; }, 40.0, 0.05},
        SensorCase{"Irr1",
                   R"({"sensors": {"air_temperature": 281.15, "irr_temperature": [-31.5, 0.0]}})",
                   6, Irr, -31.5, 0.02},
        SensorCase{"Irr2OnInputThree",
                   R"({"sensors": {"air_temperature": 281.15, "second_irr": 1,
                                   "irr_temperature": [0.0, -12.25]}})",
                   3, Irr, -12.25, 0.02},
        SensorCase{"SecondAmbientSensor",
                   R"({"targets": {"ambient": {"temperature": 295.0, "sensor2_offset": 0.3}}})", 7,
                   Times100, 295.3, 0.02},
        SensorCase{"AmbientTarget", R"({"targets": {"ambient": {"temperature": 295.0}}})", 8,
                   Times100, 295.0, 0.02},
        SensorCase{"AnalogueRainWet", R"({"sensors": {"rain_readout": 1, "rain": 1}})", 7,
                   [](double v) { return v > 1.5 ? 1.0 : 0.0; }, 1.0, 0.0},
        SensorCase{"AnalogueRainDry", R"({"sensors": {"rain_readout": 1, "rain": 0}})", 7,
                   [](double v) { return v > 1.5 ? 1.0 : 0.0; }, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HousekeepingNoise, IsSmallAndSeeded) {
    BoardPortDriver d;
    double sum = 0, sum2 = 0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const double c = d.housekeeping(8);
        sum += c;
        sum2 += c * c;
    }
    // Standard deviation from the sum of squares. The expected 0.3 mV is about 3.9 counts, and the
    // sums stay small enough for a double to hold them exactly.
    const double mean = sum / n, sd = std::sqrt(sum2 / n - mean * mean);
    EXPECT_NEAR(sd, 0.3e-3 * COUNTS_PER_VOLT, 0.5);
    EXPECT_NEAR(mean / COUNTS_PER_VOLT * 100.0, 293.15, 0.01);
}

// The change is made on a running world, and the next conversions must already show it, here as
// about 3.965 V.
TEST(HousekeepingInputs, FollowScenarioChangesAtOnce) {
    BoardPortDriver d;
    EXPECT_EQ(d.scenario().set("sensors.pressure", "900"), "");
    EXPECT_NEAR(Volts(d, 1) * 227.0, 900.0, 0.1);
}

} // namespace

namespace {

TEST(ReceiverTemperature, DriftsAtTheGivenRateOnBothReadouts) {
    BoardPortDriver d(R"({"sensors": {"receiver_temperature": [303.0, 300.0],
                                      "receiver_temperature_drift_per_hour": [0.6, -0.3],
                                      "receiver_temperature_noise": 0.0}})");
    // Half an hour gives 303.0 + 0.6 / 2 = 303.3 and 300.0 - 0.3 / 2 = 299.85. The readings also
    // take virtual time, but it would need a full minute to drift by the 0.01 K tolerance.
    d.world().clock.advance(30 * 60 * sim::NS_PER_S);
    EXPECT_NEAR(Volts(d, 3) * 100.0, 303.3, 0.01);
    EXPECT_NEAR(Volts(d, 2) * 100.0, 299.85, 0.01);
    double sum = 0.0;
    for (int i = 0; i < 50; ++i)
        sum += d.detector(14); // receiver 1's spare detector input
    // The detector path must show the same drifted temperature, with the same counts per volt and
    // 100 K per volt as the housekeeping path.
    EXPECT_NEAR(sum / 50 / COUNTS_PER_VOLT * 100.0, 303.3, 0.01);
}

} // namespace
