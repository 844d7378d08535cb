// The decoded measurement definition of the running (or last) MDF.
#pragma once

#include <cstdint>

struct MeasurementDefinition {
    int32_t UtcFlag = 1;
    int32_t LocalTimeShift = 0;
    float HumidityThreshold = 70.0f;  // "Feuchteschwellwert"
    int32_t BlowerAlwaysOn = 0;
};

extern MeasurementDefinition Mdf;

// Clears the scan-definition arrays of the definition (start-up).
void ClearScanDefinitionArrays();
