// LoadCalibration: ABSCAL.CLB into the set in memory, with the plausibility check that decides
// whether the stored calibration may be used.
#include "acq/calibration.h"
#include "acq/calibration_record.h"
#include "acq/file_replace.h"
#include "core/config/hardware_config.h"
#include <cstring>

namespace {

// Only the flags go; gains, temperatures and the header keep their values.
void ClearChannelFlags() {
    std::memset(Calibration.ChannelCalibrated, 0, sizeof Calibration.ChannelCalibrated);
}

void SetNotFoundDefaults() {
    CalibrationSet& c = Calibration;
    ClearChannelFlags();
    // The default must lie in the range that SlotPlausible accepts for the same mode: around 0
    // with Dicke switching, around 1 without.
    const float alpha = HwConfig.DickeSwitching ? 0.0f : 1.0f;
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        c.Gain[s] = DEFAULT_GAIN;
        c.Tsys[s] = DEFAULT_TSYS;
        c.Tn[s] = DEFAULT_TN;
        c.Alpha[s] = alpha;
    }
    for (int rx = 0; rx < 2; ++rx) {
        c.AirTempAtCalibration[rx] = DEFAULT_AIR_TEMP;
        c.MeanHotLoadTemp[rx] = DEFAULT_HOT_LOAD_TEMP;
        c.LN2Temp[rx] = DEFAULT_LN2_TEMP;
        c.ReceiverCalibrated[rx] = 0;
        c.CalibrationTime[rx] = 0;
    }
    c.AirPressure[0] = DEFAULT_AIR_PRESSURE;
}

// Takes over header and slot values as they are, without any check. The record's radiometer type
// and frequencies are not used, and the reference and frequency offsets of the set are not part of
// it.
void ApplyRecord(const CalibrationRecord& r) {
    CalibrationSet& c = Calibration;
    for (int rx = 0; rx < 2; ++rx) {
        c.ReceiverCalibrated[rx] = r.ReceiverCalibrated[rx];
        c.CalibrationTime[rx] = r.CalibrationTime[rx];
        c.AirTempAtCalibration[rx] = r.AirTempAtCalibration[rx];
        c.AirPressure[rx] = r.AirPressure[rx];
        c.MeanHotLoadTemp[rx] = r.MeanHotLoadTemp[rx];
        c.LN2Temp[rx] = r.LN2Temp[rx];
    }
    std::memcpy(c.ChannelCalibrated, r.ChannelCalibrated, sizeof c.ChannelCalibrated);
    std::memcpy(c.Gain, r.Gain, sizeof c.Gain);
    std::memcpy(c.Tn, r.Tn, sizeof c.Tn);
    std::memcpy(c.Tsys, r.Tsys, sizeof c.Tsys);
    std::memcpy(c.Alpha, r.Alpha, sizeof c.Alpha);
}

// The limits are compared in double against the stored float32 values; NaN fails every test.
bool SlotPlausible(int s) {
    const double gain = Calibration.Gain[s];
    const double tn = Calibration.Tn[s];
    const double tsys = Calibration.Tsys[s];
    const double alpha = Calibration.Alpha[s];
    if (!(gain > 0.0 && gain <= 0.1)) return false;
    if (!(tn >= 0.0 && tn <= 20000.0)) return false;
    if (!(tsys > 0.0 && tsys <= 100000.0)) return false;
    if (HwConfig.DickeSwitching) return alpha >= -0.1 && alpha <= 0.1;
    return alpha >= 0.9 && alpha <= 1.1;
}

// The flag of the receiver's first channel stands for the whole receiver: when it is 0, or the
// record has no channels, there is nothing to check. Otherwise one implausible slot among the
// first n rejects the receiver.
bool ReceiverPlausible(int receiver, int32_t n) {
    const int first = SlotOf(receiver, 0);
    if (n <= 0 || Calibration.ChannelCalibrated[first] == 0) return true;
    for (int c = 0; c < n; ++c)
        if (!SlotPlausible(first + c)) return false;
    return true;
}

} // namespace

// The result depends on how far the file gets: read, magic number, decoding, plausibility. Only a
// file that passes all four lets the separate gain and system temperature files have their say.
int32_t LoadCalibration() {
    uint8_t bytes[4 + CALIBRATION_RECORD_MAX_BYTES];
    const int32_t n = ReadWholeFile(ABSCAL_PATH, bytes, sizeof bytes);
    // Without a readable file the set falls back to complete defaults, while the failures below
    // only clear flags and leave the other values in memory.
    if (n < 0) {
        SetNotFoundDefaults();
        return CALIBRATION_NOT_FOUND;
    }
    // The length is tested first, so that the magic number is not taken from bytes that were never
    // read.
    if (n < 4 || GetLeInt32(bytes, 0) != ABSCAL_MAGIC) {
        ClearChannelFlags();
        return CALIBRATION_NOT_FOUND;
    }
    CalibrationRecord record;
    if (!DecodeCalibrationRecord(bytes + 4, n - 4, &record)) {
        // A truncated file, or one whose channel counts cannot be, is not used at all: nothing
        // of it is taken over and no channel counts as calibrated.
        ClearChannelFlags();
        return CALIBRATION_CORRUPTED;
    }
    // The plausibility check reads the set in memory, so the record has to be applied before it.
    // When the check fails, the record's values and flags stay in the set and only the result
    // tells the caller.
    ApplyRecord(record);
    if (!ReceiverPlausible(1, record.ChannelCount[0])) return CALIBRATION_CORRUPTED;
    if (!ReceiverPlausible(2, record.ChannelCount[1])) return CALIBRATION_CORRUPTED;
    // These come last because their values, where the files exist, replace the gains and system
    // temperatures just taken from the record. The limits above were tested on the record's
    // values, not on these.
    ReadGainFile();
    ReadTsysFile();
    return CALIBRATION_FOUND;
}
