// Calibration procedures called from the main loop and start-up.
#pragma once

#include <cstdint>

// The absolute calibration's start parameters, as the host's start command sets them.
struct AbsoluteCalibrationParameters {
    int32_t CalibrateReceiver[2] = {};
    int32_t HostPressureGiven = 0;
    float HostPressure = 0.0f;
    // The liquid-nitrogen boiling temperature of this calibration, K.
    float LN2BoilingTemp = 79.2f;
};

extern AbsoluteCalibrationParameters AbsCalParams;

void RunAbsoluteCalibration();
void LoadDefaultTmrCoefficients();
