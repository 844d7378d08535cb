// The calibration a demo installation starts with: the receivers' parameters are known, so the
// files are written as an absolute calibration of every channel would leave them.
#include "acq/calibration.h"
#include "acq/calibration_record.h"
#include "acq/file_replace.h"
#include "core/config/radiometer_type_table.h"
#include <cstdio>
#include <cstring>

namespace {

// Writes all 14 slots, used or not, as 56 bytes without a header, the size ReadSlotFile insists on
// when it loads the file.
int32_t WriteSlotValues(const char* path, const char* tempPath, const float* values) {
    uint8_t bytes[4 * MAX_CHANNELS];
    int32_t p = 0;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        PutLeFloat(bytes, &p, values[s]);
    return ReplaceFile(path, tempPath, bytes, p);
}

// A blocked file is left alone and counts as success, so it does not spoil the caller's combined
// result. Each line "  0.0" with CR LF takes 7 characters, so 14 lines need 98 of the 112 bytes.
int32_t WriteZeroDelT(int32_t lines) {
    if (DelTBlocked()) return 1;
    char text[MAX_CHANNELS * 8];
    int32_t length = 0;
    for (int i = 0; i < lines; ++i)
        length += std::snprintf(text + length, sizeof text - size_t(length), "%5.1f\r\n", 0.0);
    return ReplaceFile(DELT_PATH, DELT_TEMP_PATH, text, length);
}

} // namespace

// gain, tsys, alpha and tn must each hold 14 floats in slot order, because whole arrays are copied
// whatever the channel counts. The set in memory is not changed; only the files are written.
int32_t WriteFactoryCalibration(int radiometerType, const float* gain, const float* tsys,
                                const float* alpha, const float* tn,
                                InstrumentTime calibrationTime) {
    const RadiometerTypeRow* row = FindRadiometerTypeRow(radiometerType);
    // An unknown type ends here, before any file is touched.
    if (!row) return 0;
    CalibrationRecord r;
    r.RadiometerType = radiometerType;
    r.ChannelCount[0] = row->ChannelCountRx1;
    r.ChannelCount[1] = row->ChannelCountRx2;
    std::memcpy(r.Frequencies[0], row->Receiver1Frequencies, sizeof r.Frequencies[0]);
    std::memcpy(r.Frequencies[1], row->Receiver2Frequencies, sizeof r.Frequencies[1]);
    for (int rx = 0; rx < 2; ++rx) {
        // A receiver without channels is marked not calibrated, yet still gets the default
        // temperatures and pressure below.
        r.ReceiverCalibrated[rx] = r.ChannelCount[rx] > 0 ? 1 : 0;
        r.CalibrationTime[rx] = calibrationTime;
        r.AirTempAtCalibration[rx] = DEFAULT_AIR_TEMP;
        r.AirPressure[rx] = DEFAULT_AIR_PRESSURE;
        r.MeanHotLoadTemp[rx] = DEFAULT_HOT_LOAD_TEMP;
        r.LN2Temp[rx] = DEFAULT_LN2_TEMP;
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
            r.ChannelCalibrated[SlotOf(rx + 1, c)] = c < r.ChannelCount[rx] ? 1 : 0;
    }
    std::memcpy(r.Gain, gain, sizeof r.Gain);
    std::memcpy(r.Tsys, tsys, sizeof r.Tsys);
    std::memcpy(r.Alpha, alpha, sizeof r.Alpha);
    std::memcpy(r.Tn, tn, sizeof r.Tn);

    uint8_t bytes[4 + CALIBRATION_RECORD_MAX_BYTES];
    int32_t p = 0;
    PutLeInt32(bytes, &p, ABSCAL_MAGIC);
    p += EncodeCalibrationRecord(r, bytes + p);
    int32_t ok = ReplaceFile(ABSCAL_PATH, ABSCAL_TEMP_PATH, bytes, p);
    // With &= instead of && the remaining files are attempted even after one has failed; the
    // result is 1 only when all four steps returned 1.
    ok &= WriteSlotValues(GAIN_PATH, GAIN_TEMP_PATH, gain);
    ok &= WriteSlotValues(TSYS_PATH, TSYS_TEMP_PATH, tsys);
    ok &= WriteZeroDelT(r.ChannelCount[0] + r.ChannelCount[1]);
    return ok;
}
