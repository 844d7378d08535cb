// The azimuth positioner before it is driven: it never answers.
#include "devices/azimuth.h"

void LoadAzimuthBaudRate() {}
int32_t ProbeAzimuth() {
    return 0;
}
