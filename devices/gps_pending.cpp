// The GPS receiver before it is driven: it never answers.
#include "devices/gps.h"

int32_t CheckGps() {
    return 0;
}
void SendGpsNormalOutput(int) {}
int32_t ReadZda() {
    return 0;
}
void SetClockFromGps() {}

void ClearSatelliteTracks() {}
