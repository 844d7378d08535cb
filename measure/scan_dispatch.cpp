// The scan mode decides how the antenna is pre-positioned and which loop measures.
#include "measure/measurement_definition.h"
#include "measure/scan_loops.h"

void PrepositionForScan() {
    switch (Mdf.ScanMode) {
    case SCAN_CONSTANT_ANGLE:
        PointConstantAngle();
        break;
    case SCAN_GENERAL:
        PrepositionGeneralScan();
        break;
    case SCAN_ASTRO:
        PrepositionAstroTracking();
        break;
    default:
        break;
    }
}

void RunScanLoop() {
    switch (Mdf.ScanMode) {
    case SCAN_GENERAL:
        RunGeneralScan();
        break;
    case SCAN_ASTRO:
        RunAstroTracking();
        break;
    default:
        RunCommonLoop();
        break;
    }
}
