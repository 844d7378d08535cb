// Calibration procedures called from the main loop and start-up.
#pragma once

#include <cstdint>

// The absolute calibration's start parameters, as the host's start command sets them.
struct AbsoluteCalibrationParameters {
    int32_t CalibrateReceiver[2] = {};
    // 0: the cold target at elevation 0.0, otherwise at 180.0.
    int32_t ColdTargetSide = 0;
    // Integrations in each measurement phase (N).
    int32_t IntegrationsPerPhase = 0;
    // Hot-load temperature, K: preset by the start command, measured during the calibration by
    // the types without manual target change.
    float HotLoadTemp = 0.0f;
    // 0 when the host gave the hot-load temperature (manual-target-change types only).
    int32_t HotTempFromSensor = 1;
    int32_t HostPressureGiven = 0;
    float HostPressure = 0.0f;
    // The liquid-nitrogen boiling temperature of this calibration, K.
    float LN2BoilingTemp = 79.2f;
};

extern AbsoluteCalibrationParameters AbsCalParams;

void RunAbsoluteCalibration();
// Boiling temperature of liquid nitrogen at an air pressure in hPa, K.
float LiquidNitrogenBoilingTemp(float pressure);
void LoadDefaultTmrCoefficients();

// Which calibration procedure runs, as the host's data poll and the slave loop see it.
struct CalibrationActivityState {
    // 0 none, 1 relative, 2 noise-diode, 3 sky tipping; the slave loop runs the one it finds.
    int32_t CalibrationInProgress = 0;
    int32_t RelativeCalibrationActive = 0;
    int32_t NoiseCalibrationActive = 0;
    // Receiver 1 result + 256 x receiver 2 result of the latest sky tipping; 1 while it runs.
    int32_t SkyTipResult = 0;
};

extern CalibrationActivityState CalActivity;

// The calibrations interleaved with a measurement; each restores OperatingMode when it ends.
void RunRelativeCalibration();
void RunNoiseCalibration();
void RunSkyTipping();
void LoadSkyTipAverager();
