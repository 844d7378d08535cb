// Steps that the brightness-temperature integrations share.
#pragma once

#include "acq/noise_diodes.h"

// The receiver's noise switching setting is on (1).
bool NoiseSwitchingOn(int receiver);
// Elevation and azimuth into the level-0 sample; the sample is handed over when detector
// voltages are recorded.
void FinishLevel0Sample();
// StatusWord bits 22 and 23 from the marks, for receivers that have channels.
void SetNoiseDiodeBits(const NoiseDiodeMarks& marks);
