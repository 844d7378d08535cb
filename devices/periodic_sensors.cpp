// The sensor readings of the once-per-second housekeeping, each on its own 10-second timer.
#include "core/state.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"

namespace {

// Due when the clock has moved more than the period from the last run, either way (a clock set
// backwards must not stop the readings).
bool Due(InstrumentTime last, InstrumentTime now) {
    const int64_t d = int64_t(now) - int64_t(last);
    return d > SENSOR_PERIOD_S || d < -SENSOR_PERIOD_S;
}

} // namespace

void ReadMeteoValues() {
    if (State.WeatherStationPresent) {
        PollWeatherStation();
        return;
    }
    Sensors.AirTemperature = ReadAirTemperature();
    Sensors.MetPressure = ReadAirPressure();
    Sensors.RelativeHumidity = ReadHumidity();
}

void ReadReceiverAndTargetTemps() {
    Sensors.ReceiverTemp1 = ReadReceiverTemp1();
    Sensors.ReceiverTemp2 = ReadReceiverTemp2();
    Sensors.TargetSensorTemp = ReadAmbientTarget();
    FeedStabilityWindow(1, Sensors.ReceiverTemp1);
    FeedStabilityWindow(2, Sensors.ReceiverTemp2);
    Sensors.ReceiverTempsSent = 0;
}

int32_t ReadMeteoSensors() {
    const InstrumentTime now = NowSeconds();
    if (!Due(Sensors.LastMeteoReading, now)) return 0;
    ReadMeteoValues();
    FeedRunningMean(&Sensors.AirTemperatureHistory, Sensors.AirTemperature,
                    &Sensors.AirTemperatureMean);
    FeedRunningMean(&Sensors.HumidityHistory, Sensors.RelativeHumidity,
                    &Sensors.RelativeHumidityMean);
    Sensors.MeteoValuesSent = 0;
    Sensors.LastMeteoReading = now;
    HostPoll();
    return 1;
}

int32_t ReadCalibrationSensors() {
    const InstrumentTime now = NowSeconds();
    if (!Due(Sensors.LastCalibrationReading, now)) return 0;
    ReadReceiverAndTargetTemps();
    Sensors.LastCalibrationReading = now;
    HostPoll();
    return 1;
}
