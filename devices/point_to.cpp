// Combined pointing: the azimuth move is started, the elevation (or the second axis) moved,
// then the azimuth's arrival and, when the host asked for it, its acknowledgement awaited.
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "devices/positioner_waits.h"
#include <cmath>

void PointTo(float azimuth, float elevation) {
    if (Radiometer.HasInternalTarget) return;
    Positioner.AckWait = 0;
    Positioner.RequestedElevation = elevation;
    Positioner.RequestedAzimuth = azimuth;
    const bool azimuthMoves = std::fabs(azimuth - Azimuth.CurrentAzimuth) >= 0.04f &&
                              azimuth >= -5.0f && azimuth <= 365.0f;
    const bool elevationMoves =
        std::fabs(elevation - Positioner.CurrentElevation) >= Positioner.ElevationStepDeg / 2.0f &&
        elevation >= -90.5f && elevation <= 180.5f;
    if (azimuthMoves || elevationMoves)
        Positioner.AckWait =
            (State.SlavePresent || (azimuthMoves && Positioner.HostAckAzimuth)) ? 1 : 0;

    if (azimuthMoves) {
        if (Positioner.HostAckAzimuth) Positioner.MotionFlags |= MOTION_AZIMUTH_ACK;
        if (State.AzimuthPresent) StartAzimuthMove(azimuth);
    }
    if (elevationMoves) {
        if (State.RadiometerType == 10) {
            MoveElevationAndIrr(90.0f, 0);
            Positioner.ExtReferenceAngle = elevation;
            MoveExtAxis(elevation);
        } else {
            MoveElevationAndIrr(elevation, 1);
        }
    }
    if (azimuthMoves) {
        if (Positioner.HostAckAzimuth) {
            while ((Positioner.MotionFlags & MOTION_AZIMUTH_ACK) &&
                   State.OperatingMode != MODE_STANDBY)
                ServeWhileMoving();
        }
        // A request below 0 degrees does not wait for the azimuth.
        if (State.AzimuthPresent && azimuth >= 0.0f && (Positioner.MotionFlags & MOTION_AZIMUTH))
            Positioner.AzimuthArrivalResult = WaitAzimuthArrival(azimuth);
    }
    Positioner.AckWait = 0;
}
