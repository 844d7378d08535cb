// Peripheral operations that start-up and the main loop call before the peripherals are driven:
// none of them answers; the sensors keep their initial values.
#include "devices/azimuth.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/sensors.h"

SensorState Sensors;
PositionerState Positioner;

int32_t CheckGps() { return 0; }
void SendGpsNormalOutput(int) {}
int32_t ReadZda() { return 0; }
void SetClockFromGps() {}

int32_t ProbeWeatherStation() { return 0; }
void PollWeatherStation() {}
float ReadAmbientTarget() { return Sensors.TargetSensorTemp; }
float ReadAmbientTarget2() { return Sensors.TargetSensorTemp2; }
float ReadAirTemperature() { return Sensors.AirTemperature; }
float ReadAirPressure() { return Sensors.MetPressure; }
float ReadHumidity() { return Sensors.RelativeHumidity; }
float ReadReceiverTemp1() { return Sensors.ReceiverTemp1; }
float ReadReceiverTemp2() { return Sensors.ReceiverTemp2; }
float ReadIrrTemp1() { return 0.0f; }
float ReadIrrTemp2() { return 0.0f; }
void ReadMeteoSensors() {}
void ReadCalibrationSensors() {}

void LoadAzimuthBaudRate() {}
int32_t ProbeAzimuth() { return 0; }

int32_t ReferenceElevation() { return 0; }
void MoveElevationAndIrr(float, int) {}
int32_t ReferenceExtAxis() { return 0; }
int32_t ReferenceIrr() { return 0; }
int32_t ReadElevationEncoder() { return 0; }
int32_t MoveElevationAndWait(int, int, int) { return 0; }

void ClearReceiverTempHistories() {}
void ClearSatelliteTracks() {}
