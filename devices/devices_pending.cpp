// Peripheral operations that start-up and the main loop call before the peripherals are driven:
// none of them answers.
#include "devices/azimuth.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/sensors.h"

PositionerState Positioner;

int32_t CheckGps() { return 0; }
void SendGpsNormalOutput(int) {}
int32_t ReadZda() { return 0; }
void SetClockFromGps() {}

int32_t ProbeWeatherStation() { return 0; }
void PollWeatherStation() {}

void LoadAzimuthBaudRate() {}
int32_t ProbeAzimuth() { return 0; }

int32_t ReferenceElevation() { return 0; }
void MoveElevationAndIrr(float, int) {}
int32_t ReferenceExtAxis() { return 0; }
int32_t ReferenceIrr() { return 0; }
int32_t ReadElevationEncoder() { return 0; }
int32_t MoveElevationAndWait(int, int, int) { return 0; }

void ClearSatelliteTracks() {}
