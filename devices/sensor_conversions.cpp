// Housekeeping voltages turned into physical values with the SENSOR.SCL coefficients.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/config/sensor_scaling.h"
#include "core/state.h"
#include "devices/sensors.h"
#include <cmath>

SensorState Sensors;

namespace {

// Housekeeping inputs of the acquisition board.
constexpr int INPUT_PRESSURE = 1;
constexpr int INPUT_IRR2 = 3;
constexpr int INPUT_AIR_TEMPERATURE = 4;
constexpr int INPUT_HUMIDITY = 5;
constexpr int INPUT_IRR1 = 6;
constexpr int INPUT_AMBIENT_TARGET2 = 7;
constexpr int INPUT_AMBIENT_TARGET = 8;

float Scaled(float volts, const LinearScale& s) {
    return (volts + s.Offset) * s.Scale;
}

// An infrared radiometer's reading in degrees C, pulled slightly toward the air temperature.
float IrrTemperature(int input, const LinearScale& s) {
    const float a = ReadHousekeepingVolts(input, 20) * s.Scale + s.Offset;
    return a + (Sensors.AirTemperatureMean - 273.15f - a) * 0.007f;
}

} // namespace

float ReadAmbientTarget() {
    const float t =
        Scaled(ReadHousekeepingVolts(INPUT_AMBIENT_TARGET, 20), SensorScale.AmbientTarget1);
    SetStatusBits(STATUS_TARGET_SENSOR_FAULT, t < 200.0f || t > 350.0f);
    if (HwConfig.SecondAmbientSensor) {
        Sensors.TargetSensorTemp2 =
            Scaled(ReadHousekeepingVolts(INPUT_AMBIENT_TARGET2, 20), SensorScale.AmbientTarget2);
        SetStatusBits(STATUS_TARGET_SENSOR_FAULT, std::fabs(t - Sensors.TargetSensorTemp2) > 0.5f);
    }
    return t;
}

// An implausible reading is replaced by the ambient target's temperature less its usual excess.
float ReadAirTemperature() {
    const float t =
        Scaled(ReadHousekeepingVolts(INPUT_AIR_TEMPERATURE, 20), SensorScale.AirTemperature);
    if (t >= 180.0f && t <= 350.0f) return t;
    return Sensors.TargetSensorTemp - 9.3f;
}

float ReadAirPressure() {
    return Scaled(ReadHousekeepingVolts(INPUT_PRESSURE, 10), SensorScale.AirPressure);
}

float ReadHumidity() {
    const float v = ReadHousekeepingVolts(INPUT_HUMIDITY, 10);
    const HumidityScale& h = SensorScale.Humidity;
    if (HwConfig.HumiditySensorType == 1) return (v - h.C1) / h.C2;
    if (v <= 0.5f) return 0.0f;
    const float x = (1.0f / v - h.C1) / h.C2;
    return (x + x * -0.003f * (h.C3 - 293.16f)) * 100.0f;
}

float ReadIrrTemp1() {
    return IrrTemperature(INPUT_IRR1, SensorScale.Irr1);
}
float ReadIrrTemp2() {
    return IrrTemperature(INPUT_IRR2, SensorScale.Irr2);
}
