// The records of one integration cycle: made from the current state, kept for the host's data
// poll and, while data are stored, appended to their files.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/azimuth.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/run_data_writers.h"
#include "measure/run_records.h"

namespace {

void MakeHousekeepingRecord() {
    HousekeepingRecord& r = RunRecords.Housekeeping;
    r.Time = NowSeconds();
    // Also refreshes the rain flag that the meteo, infrared and brightness records copy, one
    // reason why housekeeping is made first in a cycle.
    State.RainFlag = Radiometer.HasInternalTarget ? 0 : ReadRainFlag();
    ReadCalibrationSensors();
    r.Mask = DataFiles.HkdMask;
    r.Longitude = Gps.Longitude;
    r.Latitude = Gps.Latitude;
    r.HotLoadTemp1 = Sensors.TargetSensorTemp;
    // With one ambient sensor, both hot-load fields carry its temperature.
    r.HotLoadTemp2 =
        HwConfig.SecondAmbientSensor ? Sensors.TargetSensorTemp2 : Sensors.TargetSensorTemp;
    r.Receiver1Temp = Sensors.ReceiverTemp1;
    r.Receiver2Temp = Sensors.ReceiverTemp2;
    r.Receiver1Stability = Sensors.ReceiverTempDrift1;
    r.Receiver2Stability = Sensors.ReceiverTempDrift2;
    r.FreeDiskKB = FreeDiskKB();
    r.Status = State.StatusWord;
    if (Mdf.StoreData) AppendRunHousekeeping(r);
}

void MakeMeteoRecord() {
    MeteoRecord& r = RunRecords.Meteo;
    ReadMeteoSensors();
    r.SensorByte = DataFiles.SensorByte;
    r.Pressure = Sensors.MetPressure;
    // The definition chooses separately for temperature and humidity between the running mean and
    // the latest reading.
    r.AirTemperature = Mdf.SmoothingTS ? Sensors.AirTemperatureMean : Sensors.AirTemperature;
    r.Humidity = Mdf.SmoothingHS ? Sensors.RelativeHumidityMean : Sensors.RelativeHumidity;
    // Without a weather station the wind fields are 0, which the record itself does not tell apart
    // from calm.
    r.WindSpeed = State.WeatherStationPresent ? Sensors.WindSpeed : 0.0f;
    r.WindDirection = State.WeatherStationPresent ? Sensors.WindDirection : 0.0f;
    r.Time = State.CurrentTime;
    r.Rain = uint8_t(State.RainFlag != 0);
    if (Mdf.StoreData) AppendRunMeteo(r);
}

void MakeInfraredRecord() {
    InfraredRecord& r = RunRecords.Infrared;
    // Count tells how many of the two temperatures are real; the second is 0 when there is one
    // radiometer.
    r.Count = HwConfig.SecondIrr ? 2 : 1;
    r.Temperatures[0] = ReadIrrTemp1();
    r.Temperatures[1] = HwConfig.SecondIrr ? ReadIrrTemp2() : 0.0f;
    r.Angle = PackAngles(Positioner.CurrentIrrAngle, Azimuth.CurrentAzimuth);
    r.Time = State.CurrentTime;
    r.Rain = uint8_t(State.RainFlag != 0);
    if (Mdf.StoreData) AppendRunInfrared(r);
}

void MakeBrightnessRecord() {
    BrightnessRecord& r = RunRecords.Brightness;
    // Compact order is receiver 1's channels followed by receiver 2's: with 7 channels on receiver
    // 1, channel 2 of receiver 2 is at index 9.
    float compact[MAX_CHANNELS] = {};
    const int32_t n1 = State.ChannelCountRx1;
    const int32_t n2 = State.ChannelCountRx2;
    for (int32_t c = 0; c < n1 && c < CHANNELS_PER_RECEIVER; ++c)
        compact[c] = RunControl.Tb1[c];
    for (int32_t c = 0; c < n2 && c < CHANNELS_PER_RECEIVER && n1 + c < MAX_CHANNELS; ++c)
        compact[n1 + c] = RunControl.Tb2[c];
    for (int32_t i = 0; i < State.DistinctChannelCount && i < MAX_CHANNELS; ++i) {
        // Maps each data channel to its compact index. An index out of range gives 0 instead of a
        // read outside the array.
        const int32_t k = State.SortedChannelIndex[i];
        r.Tb[i] = k >= 0 && k < MAX_CHANNELS ? compact[k] : 0.0f;
    }
    const float elevation =
        Radiometer.SecondMirrorAxis ? Positioner.CurrentExtAngle : Positioner.CurrentElevation;
    r.Angle = PackAngles(elevation, Azimuth.CurrentAzimuth);
    r.Time = State.CurrentTime;
    r.Rain = uint8_t(State.RainFlag != 0);
    // The writer gets both orders, the compact array and the sorted record.
    if (Mdf.StoreData) AppendRunBrightness(compact, r);
}

} // namespace

// Makes the records of the products switched on, polling the host after each so that it is not
// kept waiting through the whole set. The mask is ORed in at the end, when the records are
// complete, and leaves a boundary-layer bit set earlier in the cycle in place.
void RecordCycleProducts(uint16_t mask) {
    if (Mdf.Products[PRODUCT_HKD] != 0) {
        MakeHousekeepingRecord();
        HostPoll();
    }
    if (Mdf.Products[PRODUCT_MET] == PRODUCT_ON) {
        MakeMeteoRecord();
        HostPoll();
    }
    if (Mdf.Products[PRODUCT_IRR] == PRODUCT_ON && State.IrrInstalled) {
        MakeInfraredRecord();
        HostPoll();
    }
    if (Mdf.Products[PRODUCT_BRT] == PRODUCT_ON) {
        MakeBrightnessRecord();
        HostPoll();
    }
    RunControl.NewRecordsMask |= mask;
}

// The single-record forms serve the boundary-layer scan: they neither poll the host nor touch
// NewRecordsMask, which RecordSample sets after them.
void RecordHousekeepingOnly() {
    MakeHousekeepingRecord();
}
void RecordMeteoOnly() {
    MakeMeteoRecord();
}
void RecordInfraredOnly() {
    // The same test as in RecordCycleProducts, needed here because RecordSample checks only the
    // product.
    if (State.IrrInstalled) MakeInfraredRecord();
}

// A local key ends the wait too: the run then stops as after any key.
void WaitForHost() {
    // Returns at once in autonomous operation, where a run must not depend on a host. Otherwise
    // the loop has no time limit: it lasts until the pending mask is cleared during a poll or the
    // mode becomes standby.
    while (State.OperatingMode != MODE_STANDBY && RunControl.HostPendingMask != 0 &&
           Mdf.AutonomousOperation == 0) {
        HostPoll();
        if (KeyPressed()) State.OperatingMode = MODE_STANDBY;
    }
}
