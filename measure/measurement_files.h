// Measurement definition files, the batch list and the progress file.
#pragma once

#include <cstdint>

int32_t ReadMeasurementParameters();
void ReadMdfNames();
int32_t MdfExists(int n);
