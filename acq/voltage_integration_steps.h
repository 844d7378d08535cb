// Steps that the voltage integrations share.
#pragma once

#include "acq/phase_sampling.h"

// The level-0 hand-over of a voltage integration: the given voltages of the receivers'
// channels, elevation and azimuth, then RecordLevel0Sample(0, 0, 0, 0, 0); only while detector
// voltages are recorded.
void HandOverVoltages(const float* volts1, const float* volts2);
// Without DickeSwitching, the noise diode of each receiver that does not switch it is set on
// (noise != 0) or off for the whole integration.
void HoldUnswitchedDiodes(int noise);
// Ten phases with receiver 1's noise diode toggled (on in even phases) when its noise switching
// or DickeSwitching is on, receiver 2's when its noise switching is on without DickeSwitching.
// switched[r] says which receivers toggled.
void SampleSwitchedPhases(ChannelSums* phases, bool switched[2]);
