// The elevation and IRR positioner before it is driven: nothing moves.
#include "devices/positioner.h"

PositionerState Positioner;

int32_t ReferenceElevation() {
    return 0;
}
void MoveElevationAndIrr(float, int) {}
int32_t ReferenceExtAxis() {
    return 0;
}
int32_t ReferenceIrr() {
    return 0;
}
int32_t ReadElevationEncoder() {
    return 0;
}
int32_t MoveElevationAndWait(int, int, int) {
    return 0;
}
