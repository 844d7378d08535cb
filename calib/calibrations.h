// Calibration procedures called from the main loop and start-up.
#pragma once

void RunAbsoluteCalibration();
void LoadDefaultTmrCoefficients();
