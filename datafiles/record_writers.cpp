// The records of the six data file kinds, appended at the end of their images.
#include "acq/calibration.h"
#include "acq/integration.h"
#include "acq/level0_sample.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/data_file_images.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "devices/gps.h"
#include "devices/sensors.h"

namespace {

void Track(DataFileImageState& f, int32_t i, float v) {
    if (v < f.Minimum[i]) f.Minimum[i] = v;
    if (v > f.Maximum[i]) f.Maximum[i] = v;
}

// Ends a record: counts it when it fit, otherwise leaves the image as it was.
int32_t Complete(int32_t kind, const ImageWriter& w) {
    if (w.full) {
        DataFiles.Images[kind].DroppedRecords += 1;
        return 0;
    }
    CountRecord(kind, w.position);
    return 1;
}

// The compact index that delivers data channel i, within the channels of the file.
int32_t SortedChannel(int32_t i, int32_t channels) {
    const int32_t c = State.SortedChannelIndex[i];
    return c >= 0 && c < channels ? c : -1;
}

void PutChannels(ImageWriter& w, const float* perSlot, int32_t rx1, int32_t rx2) {
    for (int32_t c = 0; c < rx1; ++c)
        w.real(perSlot[c]);
    for (int32_t c = 0; c < rx2; ++c)
        w.real(perSlot[CHANNELS_PER_RECEIVER + c]);
}

} // namespace

int32_t AppendLv0Record() {
    const DataFileImageState& f = DataFiles.Images[DATA_KIND_LV0];
    if (!f.Open) return 0;
    SpillLv0IfFull();
    ImageWriter w = DataFileWriter(DATA_KIND_LV0);
    w.int32(Integration.Level0Time);
    for (int32_t c = 0; c < f.ChannelsRx1; ++c)
        w.real(Integration.Level0Voltages[0][c]);
    for (int32_t c = 0; c < f.ChannelsRx2; ++c)
        w.real(Integration.Level0Voltages[1][c]);
    w.real(Integration.Level0Elevation);
    w.real(Integration.Level0Azimuth);
    w.real(Sensors.TargetSensorTemp);
    w.int32(int32_t(State.StatusWord));
    PutChannels(w, Calibration.Gain, f.ChannelsRx1, f.ChannelsRx2);
    PutChannels(w, Calibration.Tsys, f.ChannelsRx1, f.ChannelsRx2);
    PutChannels(w, Calibration.Tn, f.ChannelsRx1, f.ChannelsRx2);
    w.real(Sensors.AirTemperature);
    w.real(Sensors.MetPressure);
    w.real(Sensors.RelativeHumidity);
    for (int32_t i = 0; i < f.Angles; ++i)
        w.real(Integration.Level0IrrTemps[i]);
    return Complete(DATA_KIND_LV0, w);
}

// The integration's level-0 hand-over ends here.
int32_t AppendLevel0Record() {
    return AppendLv0Record();
}

int32_t AppendHkdRecord(InstrumentTime time) {
    const DataFileImageState& f = DataFiles.Images[DATA_KIND_HKD];
    if (!f.Open) return 0;
    const int32_t mask = f.Values;
    ImageWriter w = DataFileWriter(DATA_KIND_HKD);
    w.int32(time);
    w.byte(0);
    if (mask & HKD_POSITION) w.real(Gps.Longitude), w.real(Gps.Latitude);
    if (mask & HKD_TEMPERATURES) {
        w.real(Sensors.TargetSensorTemp);
        w.real(Sensors.TargetSensorTemp2);
        w.real(Sensors.ReceiverTemp1);
        w.real(Sensors.ReceiverTemp2);
    }
    if (mask & HKD_STABILITY)
        w.real(Sensors.ReceiverTempDrift1), w.real(Sensors.ReceiverTempDrift2);
    if (mask & HKD_DISK) w.int32(FreeDiskKB());
    if (mask & HKD_RESERVED) w.int32(0);
    if (mask & HKD_STATUS) w.int32(int32_t(State.StatusWord));
    return Complete(DATA_KIND_HKD, w);
}

int32_t AppendMetRecord(const float* values, InstrumentTime time, int32_t rainFlag) {
    DataFileImageState& f = DataFiles.Images[DATA_KIND_MET];
    if (!f.Open) return 0;
    ImageWriter w = DataFileWriter(DATA_KIND_MET);
    w.int32(time);
    w.byte(rainFlag);
    for (int32_t i = 0; i < f.Values; ++i)
        w.real(values[i]);
    if (!Complete(DATA_KIND_MET, w)) return 0;
    for (int32_t i = 0; i < f.Values; ++i)
        Track(f, i, values[i]);
    return 1;
}

int32_t AppendBrtRecord(const float* values, InstrumentTime time, int32_t rainFlag) {
    DataFileImageState& f = DataFiles.Images[DATA_KIND_BRT];
    if (!f.Open) return 0;
    const int32_t channels = f.ChannelsRx1 + f.ChannelsRx2;
    ImageWriter w = DataFileWriter(DATA_KIND_BRT);
    w.int32(time);
    w.byte(rainFlag);
    for (int32_t i = 0; i < f.Values; ++i) {
        const int32_t c = SortedChannel(i, channels);
        w.real(c >= 0 ? values[c] : 0.0f);
    }
    w.real(values[channels]);
    if (!Complete(DATA_KIND_BRT, w)) return 0;
    for (int32_t i = 0; i < f.Values; ++i) {
        const int32_t c = SortedChannel(i, channels);
        Track(f, i, c >= 0 ? values[c] : 0.0f);
    }
    return 1;
}

int32_t AppendBlbRecord(const float* values, InstrumentTime time, int32_t flags) {
    DataFileImageState& f = DataFiles.Images[DATA_KIND_BLB];
    if (!f.Open) return 0;
    const int32_t channels = f.ChannelsRx1 + f.ChannelsRx2;
    const int32_t block = f.Angles + 1;
    auto value = [&](int32_t i, int32_t k) {
        const int32_t c = SortedChannel(i, channels);
        const int32_t at = c * block + k;
        return c >= 0 && at < BLB_DATA_VALUES ? values[at] : 0.0f;
    };
    ImageWriter w = DataFileWriter(DATA_KIND_BLB);
    w.int32(time);
    w.byte(flags);
    for (int32_t i = 0; i < f.Values; ++i)
        for (int32_t k = 0; k < block; ++k)
            w.real(value(i, k));
    if (!Complete(DATA_KIND_BLB, w)) return 0;
    for (int32_t i = 0; i < f.Values; ++i)
        for (int32_t k = 0; k < block; ++k)
            Track(f, i, value(i, k));
    return 1;
}

int32_t AppendIrtRecord(const float* values, InstrumentTime time, int32_t rainFlag) {
    DataFileImageState& f = DataFiles.Images[DATA_KIND_IRT];
    if (!f.Open) return 0;
    ImageWriter w = DataFileWriter(DATA_KIND_IRT);
    w.int32(time);
    w.byte(rainFlag);
    for (int32_t i = 0; i < f.Values; ++i)
        w.real(values[i]);
    w.real(values[f.Values]);
    if (!Complete(DATA_KIND_IRT, w)) return 0;
    for (int32_t i = 0; i < f.Values; ++i)
        Track(f, 0, values[i]);
    return 1;
}
