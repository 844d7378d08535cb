// Host control of the mirrors: H1, H2 (moves), H7 (referencing), FA (the IRR mirror), G2 and
// G3 (motion and positions). A move is started only when no drive it needs is already moving:
// these handlers run nested inside the waits of a move in progress.
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/motion_report.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_definition.h"

namespace {

// The int16 angle × 100 after letter and sub-command; false when it did not arrive.
bool AngleParameter(float* degrees) {
    if (HostLink.CommandLength < 4) return false;
    *degrees = float(GetInt16(HostLink.CommandBuffer, 2)) / 100.0f;
    return true;
}

bool ElevationOrIrrMoving() {
    return (Positioner.MotionFlags & (MOTION_ELEVATION | MOTION_IRR)) != 0 ||
           Positioner.ReferencingActive;
}

void MoveElevationForHost(float degrees) {
    if (!ElevationOrIrrMoving()) MoveElevationAndIrr(degrees, Mdf.IrrMirrorEnabled);
}

} // namespace

void CommandH1() {
    float degrees = 0.0f;
    if (!AngleParameter(&degrees)) return;
    if (!Radiometer.SecondMirrorAxis) {
        MoveElevationForHost(degrees);
    } else if (!(Positioner.MotionFlags & MOTION_EXTERNAL)) {
        Positioner.ExtReferenceAngle = degrees;
        MoveExtAxis(degrees);
    }
}

void CommandH2() {
    float degrees = 0.0f;
    if (AngleParameter(&degrees)) MoveElevationForHost(degrees);
}

void CommandH7() {
    if (!ElevationOrIrrMoving()) State.ElevationOk = ReferenceElevation();
}

void CommandFA() {
    float degrees = 0.0f;
    if (!AngleParameter(&degrees) || degrees < -90.1f || degrees > 180.1f) return;
    if (!(Positioner.MotionFlags & MOTION_IRR)) MoveIrrMirror(degrees);
}

void CommandG2() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutMotionReport(out, &p);
    SendFrame(out, p, 0);
}

void CommandG3() {
    if (HostLink.CommandLength < 3) return;
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutAxisPositions(out, &p, HostLink.CommandBuffer[2]);
    SendFrame(out, p, 0);
}
