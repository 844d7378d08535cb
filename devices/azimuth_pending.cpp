// The azimuth positioner before it is driven: it never answers.
#include "devices/azimuth.h"

AzimuthState Azimuth;

void LoadAzimuthBaudRate() {}
void SaveAzimuthBaudRate() {}
int32_t AzimuthExchange(char*) {
    return 0;
}
int32_t ReadAzimuthRegister(int32_t) {
    return 0;
}
int32_t WriteAzimuthRegister(int32_t, int32_t) {
    return 0;
}
int32_t ConnectAzimuth() {
    return 0;
}
int32_t ProbeAzimuth() {
    return 0;
}
int32_t IsAzimuthReferenced() {
    return 0;
}
void ReadAzimuthStatus() {}
void EnableAzimuth() {}
void ReferenceAzimuth() {}
void ReadAzimuthScales() {}
// Returns the stored angle without measuring anything; as StartAzimuthMove does nothing, a
// requested move never shows up here.
float ReadAzimuthPosition() {
    return Azimuth.CurrentAzimuth;
}
void StartAzimuthMove(float) {}
// Answers 1 at once, so a caller waiting for arrival goes on without delay.
int32_t WaitAzimuthArrival(float) {
    return 1;
}
