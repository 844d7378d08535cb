// Sun scan commands: O2 runs the scan inside the handler, O3 hands the host each measured point,
// O4 the Sun's azimuth at every point, O6 cancels.
#include "acq/integration.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/sun_scan.h"
#include "hostlink/wire_values.h"

namespace {

constexpr double ANGLE_FACTOR = 10.0;
constexpr double VOLTS_FACTOR = 10000.0;

int32_t CountOf(int32_t n) {
    return n < 0 ? 0 : n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

} // namespace

void CommandO2() {
    if (HostLink.CommandLength < 10) return;
    RunSunScan(GetFloat(HostLink.CommandBuffer, 2), GetInt32(HostLink.CommandBuffer, 6));
}

void CommandO3() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    const int32_t ready = SunScan.SunScanReady;
    PutUint8(out, &p, ready);
    PutScaled(out, &p, SunScan.PointElevation, ANGLE_FACTOR);
    PutScaled(out, &p, SunScan.PointAzimuth, ANGLE_FACTOR);
    if (ready) {
        for (int r = 0; r < 2; ++r) {
            const int32_t n = CountOf(r == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2);
            for (int32_t c = 0; c < n; ++c)
                PutScaled(out, &p, Integration.MonitorVoltages[r][c], VOLTS_FACTOR);
        }
    }
    // A point whose reply did not reach the host stays ready for the next O3.
    if (SendFrame(out, p, 0)) SunScan.SunScanReady = 0;
}

void CommandO4() {
    uint8_t* out = HostLink.LongBuffer;
    int32_t p = 0;
    for (int32_t i = 0; i < SunScan.PointCount; ++i)
        PutScaled(out, &p, SunScan.SunAzimuth[i], ANGLE_FACTOR);
    SendSegmented(p);
}

void CommandO6() {
    SunScan.SunScanCancel = 1;
}
