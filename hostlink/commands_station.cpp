// The station position (O7) and the satellite list from the host (L7).
#include "devices/gps.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include "measure/run_control.h"

void CommandO7() {
    if (HostLink.CommandLength < 2 + 8) return;
    Gps.Longitude = GetFloat(HostLink.CommandBuffer, 2);
    Gps.Latitude = GetFloat(HostLink.CommandBuffer, 6);
}

// One frame: n, n satellite numbers, n elevations and n azimuths (int16 = degrees x 50). A
// frame that does not hold all that its count announces changes nothing and releases no run.
void CommandL7() {
    int32_t length = 0;
    int32_t kind = 0;
    const uint8_t* in = HostLink.FrameBuffer;
    if (!ReceiveFrame(HostLink.FrameBuffer, &length, &kind) || length < 1) return;
    int32_t n = in[0];
    if (n > MAX_SATELLITES) n = MAX_SATELLITES;
    if (length < 1 + 5 * n) return;
    const int32_t elevations = 1 + n;
    const int32_t azimuths = elevations + 2 * n;
    for (int32_t i = 0; i < n; ++i) {
        Gps.SatellitePrn[i] = in[1 + i];
        Gps.SatelliteElevation[i] = GetInt16(in, elevations + 2 * i) / 50.0f;
        Gps.SatelliteAzimuth[i] = GetInt16(in, azimuths + 2 * i) / 50.0f;
    }
    Gps.SatelliteCount = n;
    RunControl.TriggerWait = 0;
}
