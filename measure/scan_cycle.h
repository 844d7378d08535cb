// Steps the scan and tracking loops share.
#pragma once

#include <cstdint>

// Halt and stop handling, then the host poll and the tick until a new second begins. 0 when the
// run is to end (host stop or a key on the local keyboard).
int32_t WaitForNewSecond();
// One integration cycle into the run's brightness temperatures, with the noise diodes on when
// noiseOn is set.
void MeasureCycle(bool noiseOn, int shortIntegration);
