#include "measure/scan_state.h"
#include "measure/boundary_layer.h"

ScanState Scan;

void ClearScanState() {
    const int32_t blActive = Scan.BlActive;
    Scan = ScanState{};
    Scan.BlActive = blActive;
    // Each definition begins with a boundary-layer scan and judges its angles afresh.
    BoundaryLayer.BlFirst = 1;
    BoundaryLayer.Refused = 0;
}
