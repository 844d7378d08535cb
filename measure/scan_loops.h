// The loops that measure a definition once its trigger has fired, by scan mode.
#pragma once

#include <cstdint>

// Points at the definition's start position before the trigger wait.
void PrepositionForScan();
// Runs the definition's loop until the definition or the whole run ends.
void RunScanLoop();

// Constant angle: the IRR mirror to its angle, then the antenna.
void PointConstantAngle();
// The loop of constant angle and satellite tracking.
void RunCommonLoop();

// The other scan modes.
void PrepositionGeneralScan();
void PrepositionAstroTracking();
void RunGeneralScan();
void RunAstroTracking();
// One step of satellite tracking before a cycle; 0 when the loop is to start over without
// measuring (a period ended, the track finished, or the run or definition ends).
int32_t SatelliteTrackingStep();
void BoundaryLayerStep();
// Astro tracking started by the Sun: waits in mode 14 until the object has risen; 0 when the
// run ends meanwhile.
int32_t WaitForAstroObject();
// Where astro tracking measures off-source beside an object at (elevation, azimuth).
void OffSourcePosition(float elevation, float azimuth, float offset, float* offElevation,
                       float* offAzimuth);
