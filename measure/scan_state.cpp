#include "measure/scan_state.h"

ScanState Scan;

void ClearScanState() {
    const int32_t blActive = Scan.BlActive;
    Scan = ScanState{};
    Scan.BlActive = blActive;
}
