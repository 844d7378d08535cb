/*
 * Holds the shared definition Mdf, clears its scan and frame tables, and decides from a product's
 * selector whether an integration time follows in the file.
 */
#include "measure/measurement_definition.h"
#include <algorithm>
#include <iterator>

MeasurementDefinition Mdf;

void ClearScanDefinitionArrays() {
    Mdf.ScanCount = 0;
    Mdf.FrameCount = 0;
    for (float* table : {Mdf.ScanStartElevation, Mdf.ScanStopElevation, Mdf.ScanElevationStep,
                         Mdf.ScanStartAzimuth, Mdf.ScanStopAzimuth, Mdf.ScanAzimuthStep})
        std::fill(table, table + MDF_MAX_SCANS, 0.0f);
    std::fill(std::begin(Mdf.ScanSamples), std::end(Mdf.ScanSamples), 0);
    for (int32_t* table : {Mdf.FrameStartScan, Mdf.FrameStopScan, Mdf.FrameRepetitions})
        std::fill(table, table + MDF_MAX_FRAMES, 0);
}

// A wrong answer would shift the reading of the later fields by four bytes.
bool HasIntegrationTime(int i, int32_t selector) {
    switch (i) {
    case PRODUCT_ATN:
    case PRODUCT_TPB:
    case PRODUCT_BLB:
        // PRODUCT_ON is 3, so a selector of 4 counts here but not in the default case, which needs
        // exactly 3.
        return selector >= PRODUCT_ON;
    case PRODUCT_HKD:
        return selector != 0;
    case 5:
        return false;
    default:
        return selector == PRODUCT_ON;
    }
}
