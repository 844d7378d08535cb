#include "hostlink/sun_scan.h"
#include "acq/board.h"
#include "acq/integration.h"
#include "acq/voltage_integrations.h"
#include "astro/astronomy.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "devices/positioner.h"
#include "hostlink/host_poll.h"

SunScanState SunScan;

namespace {

float Wrap360(float degrees) {
    while (degrees < 0.0f)
        degrees += 360.0f;
    while (degrees >= 360.0f)
        degrees -= 360.0f;
    return degrees;
}

// Waits, with the once-a-second housekeeping going on, until the host has fetched the point or
// cancelled the scan; a key on the local keyboard ends the scan too (and stays for the main
// loop). 1 when the scan goes on.
int32_t WaitForHostToFetchPoint() {
    while (SunScan.SunScanReady && !SunScan.SunScanCancel && !KeyPressed()) {
        Tick();
        HostPoll();
    }
    if (!SunScan.SunScanReady) return 1;
    SunScan.SunScanCancel = 0;
    SunScan.SunScanReady = 0;
    return 0;
}

} // namespace

void RunSunScan(float range, int32_t points) {
    SunScan.SunScanReady = 0;
    SunScan.SunScanCancel = 0;
    SunScan.PointCount = points < 0                     ? 0
                         : points > SUN_SCAN_MAX_POINTS ? SUN_SCAN_MAX_POINTS
                                                        : points;
    const float step = points < 2 ? 0.1f : range / float(points - 1);
    SetSwitches(0, 0);
    DelayMs(100);
    float elevation = 0.0f, sunAzimuth = 0.0f;
    SunPosition(&elevation, &sunAzimuth);
    float azimuth = Wrap360(sunAzimuth - range / 2.0f);
    PointTo(azimuth, elevation);
    for (int32_t i = 0; i < SunScan.PointCount; ++i) {
        SunPosition(&elevation, &sunAzimuth);
        PointTo(azimuth, elevation);
        SunScan.SunAzimuth[i] = sunAzimuth;
        SunScan.PointElevation = elevation;
        SunScan.PointAzimuth = azimuth;
        IntegrateNormalizedVoltages(Integration.MonitorVoltages[0], Integration.MonitorVoltages[1]);
        SunScan.SunScanReady = 1;
        if (!WaitForHostToFetchPoint()) return;
        HostPoll();
        azimuth = Wrap360(azimuth + step);
    }
}
