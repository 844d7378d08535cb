// The stored calibration data set and its side files.
#pragma once

#include <cstdint>

int32_t LoadCalibration();
void ResetCalibrationAverages(int receiver1, int receiver2);
void ReadGainFile();
void ReadTsysFile();
void ReadDelTFile();
void ReadFrequencyOffsets();
