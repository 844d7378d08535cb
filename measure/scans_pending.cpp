// The scan modes beyond constant angle before they are built: a general scan or an astro
// tracking definition ends at once, satellite tracking measures where the antenna points, and
// no boundary-layer scan is made.
#include "core/state.h"
#include "measure/run_control.h"
#include "measure/scan_loops.h"

void PrepositionGeneralScan() {}
void PrepositionAstroTracking() {}
void RunGeneralScan() {}
void RunAstroTracking() {}
void SatelliteTrackingStep() {}
void BoundaryLayerStep() {}

int32_t WaitForAstroObject() {
    RunControl.StartTime = State.CurrentTime;
    RunControl.Started = 1;
    return 1;
}
