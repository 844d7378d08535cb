// K6: the start parameters of the absolute calibration, and its start.
#include "calib/absolute_calibration.h"
#include "calib/calibrations.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

namespace {

// The parameters as they arrive; `ok` false when the frame ends early.
struct K6Fields {
    bool ok = true;
    int32_t coldSide = 0, n = 0, rx1 = 0, rx2 = 0;
    int32_t hotFromSensor = 1, hotCentiCelsius = 0;
    int32_t pressureGiven = 0, pressure50 = 0;
};

// Whether `bytes` more bytes follow at p; clears k.ok when not.
bool Need(K6Fields& k, int32_t p, int32_t bytes) {
    k.ok = k.ok && p + bytes <= HostLink.CommandLength;
    return k.ok;
}

K6Fields ReadK6Fields() {
    const uint8_t* b = HostLink.CommandBuffer;
    int32_t p = 2;
    K6Fields k;
    if (Need(k, p, 7)) {
        k.coldSide = b[p];
        k.n = GetInt32(b, p + 1);
        k.rx1 = b[p + 5];
        k.rx2 = b[p + 6];
        p += 7;
    }
    if (Radiometer.ManualTargetChange && Need(k, p, 1)) {
        k.hotFromSensor = b[p++];
        if (k.hotFromSensor == 0 && Need(k, p, 2)) {
            k.hotCentiCelsius = GetInt16(b, p);
            p += 2;
        }
    }
    if (Need(k, p, 1)) {
        k.pressureGiven = b[p++];
        // hPa x 50 exceeds int16 for every real pressure: the field is unsigned.
        if (k.pressureGiven == 1 && Need(k, p, 2)) k.pressure50 = GetUint16(b, p);
    }
    return k;
}

} // namespace

// A start that cannot run is refused without a reply: a frame that ends early, N outside
// 4..150 (the repetitions are kept for at most 45 rows and N = 0 would divide by zero), or an
// absolute calibration already running (its rows would change under it).
void CommandK6() {
    const K6Fields k = ReadK6Fields();
    if (!k.ok || k.n < MIN_INTEGRATIONS_PER_PHASE || k.n > MAX_INTEGRATIONS_PER_PHASE ||
        State.OperatingMode == MODE_ABSOLUTE_CALIBRATION) {
        ShowText(40, 13, COLOR_LIGHT_RED, "%-35s", "Absolute calibration refused.");
        return;
    }
    AbsoluteCalibrationParameters& a = AbsCalParams;
    a.ColdTargetSide = k.coldSide;
    a.IntegrationsPerPhase = k.n;
    a.CalibrateReceiver[0] = k.rx1;
    a.CalibrateReceiver[1] = k.rx2;
    ReadMeteoSensors();
    a.HotTempFromSensor = 1;
    if (Radiometer.ManualTargetChange) {
        a.HotTempFromSensor = k.hotFromSensor;
        a.HotLoadTemp = a.HotTempFromSensor == 1 ? Sensors.AirTemperature
                                                 : float(k.hotCentiCelsius) / 100.0f + 273.15f;
    } else {
        a.HotLoadTemp = ReadAmbientTarget();
    }
    a.HostPressureGiven = k.pressureGiven == 1 ? 1 : 0;
    a.HostPressure = a.HostPressureGiven ? float(k.pressure50) / 50.0f : 0.0f;
    a.LN2BoilingTemp =
        LiquidNitrogenBoilingTemp(a.HostPressureGiven ? a.HostPressure : Sensors.MetPressure);

    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutScaled(out, &p, a.LN2BoilingTemp, 100.0);
    PutScaled(out, &p, a.HotLoadTemp, 100.0);
    PutScaled(out, &p, Positioner.CurrentElevation, 100.0);
    if (SendFrame(out, p, 0) != 1) return;
    State.OperatingMode = MODE_ABSOLUTE_CALIBRATION;
    ShowOperatingMode();
}
