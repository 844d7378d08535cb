// Meteorological, target and receiver sensors, and the external weather station.
#pragma once

#include <cstdint>

struct SensorState {
    float AirTemperature = 290.0f;
    float AirTemperatureMean = 290.0f;
    float MetPressure = 1000.0f;
    float RelativeHumidity = 80.0f;
    float RelativeHumidityMean = 80.0f;
    float WindDirection = 0.0f;
    float WindSpeed = 0.0f;
    float TargetSensorTemp = 0.0f;
    float TargetSensorTemp2 = 0.0f;
    float ReceiverTemp1 = 0.0f;
    float ReceiverTemp2 = 0.0f;
};

extern SensorState Sensors;

int32_t ProbeWeatherStation();
void PollWeatherStation();
float ReadAmbientTarget();
float ReadAmbientTarget2();
float ReadAirTemperature();
float ReadAirPressure();
float ReadHumidity();
float ReadReceiverTemp1();
float ReadReceiverTemp2();
float ReadIrrTemp1();
float ReadIrrTemp2();
void ReadMeteoSensors();
void ReadCalibrationSensors();

// Empties the receiver temperature histories (start-up).
void ClearReceiverTempHistories();
