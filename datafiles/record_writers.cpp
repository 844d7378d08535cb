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

// A NaN fails both comparisons, so it leaves the range of slot i unchanged.
void Track(DataFileImageState& f, int32_t i, float v) {
    if (v < f.Minimum[i]) f.Minimum[i] = v;
    if (v > f.Maximum[i]) f.Maximum[i] = v;
}

// Ends a record: counts it when it fit, otherwise leaves the image as it was.
int32_t Complete(int32_t kind, const ImageWriter& w) {
    // The writer carries its own position, so fields stored before the room ran out are never
    // counted: only CountRecord is given the new end. Because `full` stays set once a field fails,
    // a later, shorter field cannot slip in behind a gap.
    if (w.full) {
        DataFiles.Images[kind].DroppedRecords += 1;
        return 0;
    }
    CountRecord(kind, w.position);
    return 1;
}

// The compact index that delivers data channel i, within the channels of the file.
int32_t SortedChannel(int32_t i, int32_t channels) {
    // An entry outside 0..channels-1 becomes -1, which the callers turn into a value of 0.0 so
    // that the record keeps its length.
    const int32_t c = State.SortedChannelIndex[i];
    return c >= 0 && c < channels ? c : -1;
}

// Value k of the scan block of compact channel c, within the scan matrix.
float BlbValue(const float* values, int32_t count, int32_t c, int32_t block, int32_t k) {
    // The matrix holds one block per compact channel: with 10 angles a block is 11 values, so
    // channel 2, value 3 lies at 2 * 11 + 3 = 25. A channel of -1 can give a negative index, hence
    // the test of c before the read.
    const int32_t at = c * block + k;
    return c >= 0 && at < count ? values[at] : 0.0f;
}

// In perSlot the second receiver starts at CHANNELS_PER_RECEIVER, however few channels the first
// one has; in the record the two groups follow each other without a gap.
void PutChannels(ImageWriter& w, const float* perSlot, int32_t rx1, int32_t rx2) {
    for (int32_t c = 0; c < rx1; ++c)
        PutImageFloat(&w, perSlot[c]);
    for (int32_t c = 0; c < rx2; ++c)
        PutImageFloat(&w, perSlot[CHANNELS_PER_RECEIVER + c]);
}

} // namespace

int32_t AppendLv0Record() {
    const DataFileImageState& f = DataFiles.Images[DATA_KIND_LV0];
    if (!f.Open) return 0;
    // Must come before the writer is made: a successful spill sets the image's length back to 0,
    // and a writer made earlier would still have the old position. After a failed spill the record
    // count stays at its limit, so the next record tries again.
    SpillLv0IfFull();
    ImageWriter w = DataFileWriter(DATA_KIND_LV0);
    PutImageInt32(&w, Integration.Level0Time);
    for (int32_t c = 0; c < f.ChannelsRx1; ++c)
        PutImageFloat(&w, Integration.Level0Voltages[0][c]);
    for (int32_t c = 0; c < f.ChannelsRx2; ++c)
        PutImageFloat(&w, Integration.Level0Voltages[1][c]);
    PutImageFloat(&w, Integration.Level0Elevation);
    PutImageFloat(&w, Integration.Level0Azimuth);
    PutImageFloat(&w, Sensors.TargetSensorTemp);
    PutImageInt32(&w, int32_t(State.StatusWord));
    PutChannels(w, Calibration.Gain, f.ChannelsRx1, f.ChannelsRx2);
    PutChannels(w, Calibration.Tsys, f.ChannelsRx1, f.ChannelsRx2);
    PutChannels(w, Calibration.Tn, f.ChannelsRx1, f.ChannelsRx2);
    PutImageFloat(&w, Sensors.AirTemperature);
    PutImageFloat(&w, Sensors.MetPressure);
    PutImageFloat(&w, Sensors.RelativeHumidity);
    // For this kind Angles is the number of infrared temperatures in a record.
    for (int32_t i = 0; i < f.Angles; ++i)
        PutImageFloat(&w, Integration.Level0IrrTemps[i]);
    return Complete(DATA_KIND_LV0, w);
}

// The integration's level-0 hand-over ends here.
int32_t AppendLevel0Record() {
    return AppendLv0Record();
}

int32_t AppendHkdRecord(InstrumentTime time) {
    const DataFileImageState& f = DataFiles.Images[DATA_KIND_HKD];
    if (!f.Open) return 0;
    // For this kind Values holds the mask of optional fields. Taking it from the image rather than
    // from HkdMask keeps the records of one file alike. Time and flag byte take 5 bytes; with
    // position and status added, a record is 5 + 8 + 4 = 17 bytes.
    const int32_t mask = f.Values;
    ImageWriter w = DataFileWriter(DATA_KIND_HKD);
    PutImageInt32(&w, time);
    PutImageByte(&w, 0);
    if (mask & HKD_POSITION) PutImageFloat(&w, Gps.Longitude), PutImageFloat(&w, Gps.Latitude);
    if (mask & HKD_TEMPERATURES) {
        PutImageFloat(&w, Sensors.TargetSensorTemp);
        PutImageFloat(&w, Sensors.TargetSensorTemp2);
        PutImageFloat(&w, Sensors.ReceiverTemp1);
        PutImageFloat(&w, Sensors.ReceiverTemp2);
    }
    if (mask & HKD_STABILITY)
        PutImageFloat(&w, Sensors.ReceiverTempDrift1),
            PutImageFloat(&w, Sensors.ReceiverTempDrift2);
    if (mask & HKD_DISK) PutImageInt32(&w, FreeDiskKB());
    if (mask & HKD_RESERVED) PutImageInt32(&w, 0);
    if (mask & HKD_STATUS) PutImageInt32(&w, int32_t(State.StatusWord));
    return Complete(DATA_KIND_HKD, w);
}

int32_t AppendMetRecord(const float* values, InstrumentTime time, int32_t rainFlag) {
    DataFileImageState& f = DataFiles.Images[DATA_KIND_MET];
    if (!f.Open) return 0;
    ImageWriter w = DataFileWriter(DATA_KIND_MET);
    PutImageInt32(&w, time);
    PutImageByte(&w, rainFlag);
    for (int32_t i = 0; i < f.Values; ++i)
        PutImageFloat(&w, values[i]);
    // The range is widened only after the record is counted, so a dropped record leaves no trace
    // in the minima and maxima.
    if (!Complete(DATA_KIND_MET, w)) return 0;
    for (int32_t i = 0; i < f.Values; ++i)
        Track(f, i, values[i]);
    return 1;
}

// `values` is in compact channel order with one more value behind the last channel; the record and
// the ranges are in the file's channel order.
int32_t AppendBrtRecord(const float* values, InstrumentTime time, int32_t rainFlag) {
    DataFileImageState& f = DataFiles.Images[DATA_KIND_BRT];
    if (!f.Open) return 0;
    const int32_t channels = f.ChannelsRx1 + f.ChannelsRx2;
    ImageWriter w = DataFileWriter(DATA_KIND_BRT);
    PutImageInt32(&w, time);
    PutImageByte(&w, rainFlag);
    for (int32_t i = 0; i < f.Values; ++i) {
        const int32_t c = SortedChannel(i, channels);
        // A channel without a valid index is written as 0.0, and that zero also enters its range
        // below.
        PutImageFloat(&w, c >= 0 ? values[c] : 0.0f);
    }
    PutImageFloat(&w, values[channels]);
    if (!Complete(DATA_KIND_BRT, w)) return 0;
    for (int32_t i = 0; i < f.Values; ++i) {
        const int32_t c = SortedChannel(i, channels);
        Track(f, i, c >= 0 ? values[c] : 0.0f);
    }
    return 1;
}

int32_t AppendBlbRecord(const float* values, int32_t valueCount, InstrumentTime time,
                        int32_t flags) {
    DataFileImageState& f = DataFiles.Images[DATA_KIND_BLB];
    if (!f.Open) return 0;
    const int32_t channels = f.ChannelsRx1 + f.ChannelsRx2;
    // Each channel has one value more than there are scan angles.
    const int32_t block = f.Angles + 1;
    ImageWriter w = DataFileWriter(DATA_KIND_BLB);
    PutImageInt32(&w, time);
    PutImageByte(&w, flags);
    for (int32_t i = 0; i < f.Values; ++i)
        for (int32_t k = 0; k < block; ++k)
            PutImageFloat(&w, BlbValue(values, valueCount, SortedChannel(i, channels), block, k));
    if (!Complete(DATA_KIND_BLB, w)) return 0;
    // The whole block of a channel, its last value included, shares the one range of slot i.
    for (int32_t i = 0; i < f.Values; ++i)
        for (int32_t k = 0; k < block; ++k)
            Track(f, i, BlbValue(values, valueCount, SortedChannel(i, channels), block, k));
    return 1;
}

int32_t AppendIrtRecord(const float* values, InstrumentTime time, int32_t rainFlag) {
    DataFileImageState& f = DataFiles.Images[DATA_KIND_IRT];
    if (!f.Open) return 0;
    ImageWriter w = DataFileWriter(DATA_KIND_IRT);
    PutImageInt32(&w, time);
    PutImageByte(&w, rainFlag);
    for (int32_t i = 0; i < f.Values; ++i)
        PutImageFloat(&w, values[i]);
    // The value behind the last channel is stored but left out of the range.
    PutImageFloat(&w, values[f.Values]);
    if (!Complete(DATA_KIND_IRT, w)) return 0;
    // All channels share slot 0, so the file has a single range for this kind.
    for (int32_t i = 0; i < f.Values; ++i)
        Track(f, 0, values[i]);
    return 1;
}
