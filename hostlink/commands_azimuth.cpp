// Host control of the azimuth positioner: HB (move), HD (state), HE (referencing), HH (the
// first step of referencing). Nothing is sent to a controller that was not found at start-up,
// and no second move is started while one runs.
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

namespace {
bool AzimuthIdle() {
    return State.AzimuthPresent && !(Positioner.MotionFlags & MOTION_AZIMUTH);
}
} // namespace

void CommandHB() {
    if (HostLink.CommandLength < 4 || !AzimuthIdle()) return;
    const float target = float(GetUint16(HostLink.CommandBuffer, 2)) / 100.0f;
    if (target > 365.0f) return; // beyond what a pointing request may ask of the drive
    Positioner.RequestedAzimuth = target;
    StartAzimuthMove(target);
    // Inside a mirror move the move's own end waits for the azimuth.
    if (!(Positioner.MotionFlags & (MOTION_ELEVATION | MOTION_IRR)))
        Positioner.AzimuthArrivalResult = WaitAzimuthArrival(target);
}

// Status byte, then the azimuth (float degrees), the actual position (int32 counts), the fault
// code (int32) and the result of the last wait for arrival (int32: 0 arrived, 1 timed out).
void CommandHD() {
    if (AzimuthIdle()) {
        ReadAzimuthStatus();
        Azimuth.FaultCode = ReadAzimuthRegister(0x70);
        ReadAzimuthPosition();
    }
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutUint8(out, &p, Azimuth.AzimuthStatus);
    PutFloat(out, &p, Azimuth.CurrentAzimuth);
    PutInt32(out, &p, Azimuth.PositionCounts);
    PutInt32(out, &p, Azimuth.FaultCode);
    PutInt32(out, &p, Positioner.AzimuthArrivalResult);
    SendFrame(out, p, 0);
}

void CommandHE() {
    if (AzimuthIdle()) ReferenceAzimuth();
}

void CommandHH() {
    if (AzimuthIdle() && !WriteAzimuthRegister(0x112, 0))
        ShowText(26, 14, COLOR_LIGHT_RED, "FAILED ");
}
