// Identity and hardware configuration files of the installation directory C:\QRV\.
#pragma once

#include <cstdint>

// RAD.ID: the radiometer type number; -1 when the file cannot be opened.
int32_t ReadRadiometerId();
// RAD.NAM into State.RadiometerName; a missing file is created holding one space.
void ReadRadiometerName();
// QRV.CFG into HwConfig; 0 when the file cannot be opened (fields unchanged), 1 otherwise.
int32_t ReadHardwareConfig();
// Rewrites QRV.CFG from HwConfig; 1 when written in full, 0 otherwise.
int32_t WriteHardwareConfig();
// WaveLen.IRR into State.IrrCount and State.IrrWavelengths, or the defaults when missing.
void ReadIrrWavelengths();
// SENSOR.SCL into SensorScale; 1 when read, 0 when missing or of an unknown layout.
int32_t ReadSensorScaling();
// Writes SENSOR.SCL from SensorScale in the 12-flag layout; 1 when written in full, 0 otherwise.
int32_t WriteSensorScaling();
