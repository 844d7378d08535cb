// The data acquisition board: detectors, housekeeping inputs, switches, heater, rain, cycle.
#pragma once

#include <cstdint>

void InitBoard();
void SetSwitches(int sw0, int sw1);
void SetBlowerHeater(int on);
int32_t ReadRainFlag();
float ReadDetector(int receiver, int channel, int32_t* ok);
