// Integrations that produce mean detector voltages for the calibrations and the host's live
// display, and the monitor loop behind that display.
#pragma once

#include "core/state.h"
#include <cstdint>

struct VoltageMonitorState {
    int32_t MonitorActive = 0;
    // The noise switching the host asked for during the live display, receivers 1 and 2.
    int32_t NoiseRequest1 = 0;
    int32_t NoiseRequest2 = 0;
    // Per receiver: the next normalised integration stores its noise-diode steps as reference.
    int32_t NoiseReferenceCapture[2] = {};
    float NoiseReference[2][CHANNELS_PER_RECEIVER] = {};
};

extern VoltageMonitorState Monitor;

// Output arrays hold 7 volts per receiver by channel; channels without good conversions keep
// the caller's values unless stated.
void IntegrateCalibration(float* voff1, float* von1, float* voff2, float* von2, int noise);
void IntegrateVoltages(float* volts1, float* volts2);
// Noise-on minus noise-off voltage; a slot without good conversions in either state gives 0.0.
void IntegrateNoiseDifference(float* d1, float* d2);
void IntegrateTipVoltages(float* volts1, float* volts2);
void IntegrateNormalizedVoltages(float* volts1, float* volts2);
// Runs while Monitor.MonitorActive is set (the host's end command clears it through the
// integrations' host polls) and keeps Integration.MonitorVoltages up to date.
void MonitorLoop();
