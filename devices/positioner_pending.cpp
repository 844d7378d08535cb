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
int32_t ReadAuxEncoder() {
    return 0;
}
float ElevationEncoderAngle(int32_t) {
    return 0.0f;
}
float IrrEncoderAngle(int32_t) {
    return 0.0f;
}
float ExtEncoderAngle(int32_t) {
    return 0.0f;
}
int32_t MoveElevationAndWait(int, int, int) {
    return 0;
}
int32_t MoveAuxAndWait(int, int, int) {
    return 0;
}
void MoveExtAxis(float) {}
void PointTo(float, float) {}
void SetElevationFromSteps() {}
