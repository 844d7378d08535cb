#include "hostlink/housekeeping_report.h"
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/sensors.h"
#include "hostlink/wire_values.h"

void PutHousekeepingReport(uint8_t* out, int32_t* p, int markSent) {
    uint8_t flags = 0;
    if (!Sensors.ReceiverTempsSent) flags |= HOUSEKEEPING_NEW_RECEIVER_TEMPS;
    if (!Sensors.MeteoValuesSent) flags |= HOUSEKEEPING_NEW_METEO;
    if (ReadRainFlag()) flags |= HOUSEKEEPING_RAIN;
    if (Azimuth.AzimuthEvent) flags |= HOUSEKEEPING_AZIMUTH_EVENT;
    PutUint8(out, p, flags);
    if (markSent) Azimuth.AzimuthEvent = 0;
    if (flags & HOUSEKEEPING_NEW_RECEIVER_TEMPS) {
        PutScaled(out, p, Sensors.ReceiverTemp1, 100);
        PutScaled(out, p, Sensors.ReceiverTemp2, 100);
        PutScaled(out, p, Sensors.TargetSensorTemp, 100);
        PutUint8(out, p, HwConfig.SecondAmbientSensor);
        if (HwConfig.SecondAmbientSensor) PutScaled(out, p, Sensors.TargetSensorTemp2, 100);
        PutScaled(out, p, Sensors.ReceiverTempDrift1, 1000);
        PutScaled(out, p, Sensors.ReceiverTempDrift2, 1000);
        PutInt32(out, p, static_cast<int32_t>(State.StatusWord));
        if (markSent) Sensors.ReceiverTempsSent = 1;
    }
    if (flags & HOUSEKEEPING_NEW_METEO) {
        PutScaled(out, p, Sensors.AirTemperatureMean, 100);
        PutScaled(out, p, Sensors.MetPressure, 50);
        PutScaled(out, p, Sensors.RelativeHumidityMean, 100);
        PutScaled(out, p, Sensors.WindSpeed, 100);
        PutScaled(out, p, Sensors.WindDirection, 100);
        PutInt32(out, p, State.FreeDiskSpace);
        if (markSent) Sensors.MeteoValuesSent = 1;
    }
}
