// Coefficients that turn the housekeeping voltages into physical values, kept in SENSOR.SCL.
#pragma once

#include <cstdint>

constexpr int SENSOR_SCALING_FLAGS = 12; // F0..F11; F0..F8 select blocks 0..8, F9..F11 are spare
constexpr int SENSOR_SCALING_BLOCKS = 9;

// value = (voltage + Offset) x Scale (infrared radiometers: voltage x Scale + Offset).
struct LinearScale {
    float Offset;
    float Scale;
};

// Humidity sensor: C1..C3 enter the conversion; C4 is only stored and transferred.
struct HumidityScale {
    float C1;
    float C2;
    float C3;
    int32_t C4;
};

// Blocks in file order: 0 ambient target 1, 1 air temperature, 2 receiver 1, 3 receiver 2,
// 4 air pressure, 5 humidity, 6 ambient target 2, 7 IRR 1, 8 IRR 2.
struct SensorScaling {
    int32_t Flags[SENSOR_SCALING_FLAGS] = {};
    LinearScale AmbientTarget1 = {0.0f, 100.0f};
    LinearScale AirTemperature = {0.0f, 100.0f};
    LinearScale Receiver1Temp = {0.0f, 100.0f};
    LinearScale Receiver2Temp = {0.0f, 100.0f};
    LinearScale AirPressure = {0.0f, 227.0f};
    HumidityScale Humidity = {0.238f, 0.0834f, 293.0f, 0};
    LinearScale AmbientTarget2 = {0.0f, 100.0f};
    LinearScale Irr1 = {-100.0f, 40.0f};
    LinearScale Irr2 = {-100.0f, 40.0f};
};

extern SensorScaling SensorScale;
