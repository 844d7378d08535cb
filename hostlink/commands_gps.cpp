// GPS time (C9) and the position and satellites in view (CA).
#include "devices/gps.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

namespace {
// A CA reply is one frame: count, numbers, elevations, azimuths and the position result.
constexpr int32_t CA_MAX_SATELLITES = (MAX_FRAME_DATA - 2) / 5;
} // namespace

// Reply: year - 2000, month, day, hour, minute, second. Without a GPS time there is no reply.
void CommandC9() {
    if (ReadZda() != 1) return;
    const GpsTime& t = Gps.LastTime;
    const uint8_t reply[6] = {uint8_t(t.Yy),   uint8_t(t.Month),  uint8_t(t.Day),
                              uint8_t(t.Hour), uint8_t(t.Minute), uint8_t(t.Second)};
    SendFrame(reply, 6, 0);
}

void CommandCA() {
    const int32_t position = ReadGll();
    Gps.SatelliteCount =
        ReadSatellites(Gps.SatellitePrn, Gps.SatelliteElevation, Gps.SatelliteAzimuth);
    const int32_t n =
        Gps.SatelliteCount < CA_MAX_SATELLITES ? Gps.SatelliteCount : CA_MAX_SATELLITES;
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutUint8(out, &p, n);
    for (int32_t i = 0; i < n; ++i)
        PutUint8(out, &p, Gps.SatellitePrn[i]);
    for (int32_t i = 0; i < n; ++i)
        PutScaled(out, &p, Gps.SatelliteElevation[i], 50);
    for (int32_t i = 0; i < n; ++i)
        PutScaled(out, &p, Gps.SatelliteAzimuth[i], 50);
    PutUint8(out, &p, position);
    SendFrame(out, p, 0);
}
