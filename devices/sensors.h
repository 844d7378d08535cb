// Meteorological, target and receiver sensors, and the external weather station.
#pragma once

#include "core/state.h"
#include <cstdint>

constexpr int RUNNING_MEAN_SAMPLES = 30;
constexpr int STABILITY_WINDOW_SAMPLES = 60;
constexpr int STABILITY_HALF_WINDOW = STABILITY_WINDOW_SAMPLES / 2;
// Difference of the half-window means above which a receiver temperature counts as unstable.
constexpr float RECEIVER_DRIFT_LIMIT = 0.05f;
// Seconds between two periodic sensor readings: they run when the clock moved by more.
constexpr int32_t SENSOR_PERIOD_S = 9;

// Running mean over the latest 30 samples.
struct RunningMean {
    float Samples[RUNNING_MEAN_SAMPLES] = {};
    double Sum = 0.0;
    int32_t Position = 0;
    int32_t Filling = 1;
};

// The latest 60 receiver temperatures as an older and a newer half.
struct StabilityWindow {
    float Samples[STABILITY_WINDOW_SAMPLES] = {};
    double OlderSum = 0.0;
    double NewerSum = 0.0;
    int32_t Position = 0;
    int32_t Filling = 1;
};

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
    float ReceiverTempDrift1 = 0.0f;
    float ReceiverTempDrift2 = 0.0f;

    RunningMean AirTemperatureHistory;
    RunningMean HumidityHistory;
    StabilityWindow Receiver1History;
    StabilityWindow Receiver2History;
    InstrumentTime LastMeteoReading = 0;
    InstrumentTime LastCalibrationReading = 0;
    // Whether the host's data poll has sent the latest receiver and target temperatures and the
    // latest meteorological values; the periodic readings clear them.
    int32_t ReceiverTempsSent = 0;
    int32_t MeteoValuesSent = 0;
};

extern SensorState Sensors;

int32_t ProbeWeatherStation();
void PollWeatherStation();
float ReadAmbientTarget();
float ReadAirTemperature();
float ReadAirPressure();
float ReadHumidity();
float ReadReceiverTemp1();
float ReadReceiverTemp2();
// Voltage of receiver 1's or 2's temperature input: `samples` housekeeping conversions when it
// is read through the acquisition board, 200 detector conversions through the video/ADC unit.
float ReadReceiverTempVolts(int receiver, int samples);
float ReadIrrTemp1();
float ReadIrrTemp2();
// Every 10 s of the clock: 1 when the reading ran, 0 otherwise.
int32_t ReadMeteoSensors();
int32_t ReadCalibrationSensors();
// The same readings at once, without the timers and the running means (host queries).
void ReadMeteoValues();
void ReadReceiverAndTargetTemps();

void FeedRunningMean(RunningMean* history, float x, float* mean);
// Feeds receiver r's stability window and sets its status bits (24/25 or 26/27).
void FeedStabilityWindow(int receiver, float x);

// Empties the receiver temperature histories (start-up).
void ClearReceiverTempHistories();
