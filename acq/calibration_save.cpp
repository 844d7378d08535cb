// SaveCalibration: the set after a successful absolute calibration goes to ABSCAL.CLB, whole or
// merged with the stored receiver that was not calibrated, then to the history and the side
// files.
#include "acq/calibration.h"
#include "acq/calibration_record.h"
#include "acq/file_replace.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"

// Saving starts from the set in memory: gains, system temperatures and mean hot-load temperatures
// must already be in Calibration, because the code here adds only time, air temperature, pressure,
// cold-load temperature and flags. SaveCalibration stamps these fields first and then encodes the
// set, so the record carries the new header. The calibration file is written before the history
// and side files, which are written even if it fails. Channel flags beyond a receiver's channel
// count are cleared: with 5 channels, receiver 2 gets slots 7 to 11 set and 12 and 13 zero.
void MarkReceiverCalibrated(int receiver, InstrumentTime now, float pressure, float ln2Temp) {
    CalibrationSet& c = Calibration;
    const int rx = receiver - 1;
    c.ReceiverCalibrated[rx] = 1;
    c.CalibrationTime[rx] = now;
    c.AirTempAtCalibration[rx] = Sensors.AirTemperature;
    c.AirPressure[rx] = pressure;
    c.LN2Temp[rx] = ln2Temp;
    const int32_t n = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    for (int ch = 0; ch < CHANNELS_PER_RECEIVER; ++ch)
        c.ChannelCalibrated[SlotOf(receiver, ch)] = ch < n ? 1 : 0;
}

namespace {

// The header still takes the new time, pressure and temperatures; only the zero flags tell that
// the receiver has no calibration.
void MarkReceiverNotCalibrated(int receiver, InstrumentTime now, float pressure, float ln2Temp) {
    CalibrationSet& c = Calibration;
    const int rx = receiver - 1;
    c.ReceiverCalibrated[rx] = 0;
    c.CalibrationTime[rx] = now;
    c.AirTempAtCalibration[rx] = Sensors.AirTemperature;
    c.AirPressure[rx] = pressure;
    c.LN2Temp[rx] = ln2Temp;
    for (int ch = 0; ch < CHANNELS_PER_RECEIVER; ++ch)
        c.ChannelCalibrated[SlotOf(receiver, ch)] = 0;
}

int32_t WriteCalibrationFile(const CalibrationRecord& record) {
    uint8_t bytes[4 + CALIBRATION_RECORD_MAX_BYTES];
    int32_t p = 0;
    PutLeInt32(bytes, &p, ABSCAL_MAGIC);
    p += EncodeCalibrationRecord(record, bytes + p);
    return ReplaceFile(ABSCAL_PATH, ABSCAL_TEMP_PATH, bytes, p);
}

// The stored calibration, when the file holds a complete one.
bool ReadStoredCalibration(CalibrationRecord* stored) {
    uint8_t bytes[4 + CALIBRATION_RECORD_MAX_BYTES];
    const int32_t n = ReadWholeFile(ABSCAL_PATH, bytes, sizeof bytes);
    // The length test comes first, so the magic is never taken from bytes that were not read.
    if (n < 4 || GetLeInt32(bytes, 0) != ABSCAL_MAGIC) return false;
    return DecodeCalibrationRecord(bytes + 4, n - 4, stored) == 1;
}

} // namespace

int32_t SaveCalibration(int receiver1, int receiver2, float hostPressure, float ln2Temp) {
    const InstrumentTime now = NowSeconds();
    ReadMeteoValues();
    // A host pressure of 0 or below selects the sensor value, which is why the meteo values are
    // read beforehand.
    const float pressure = hostPressure > 0.0f ? hostPressure : Sensors.MetPressure;

    CalibrationRecord stored;
    // Flags 1 and 0 merge if the stored file decodes; 1 and 1, or an unreadable file, take the
    // other branch, where `stored` is not used.
    const bool merge = (receiver1 != 0) != (receiver2 != 0) && ReadStoredCalibration(&stored);
    int32_t written = 0;
    if (!merge) {
        // A whole new file: both receivers' headers take this calibration's values.
        for (int r = 1; r <= 2; ++r) {
            if (r == 1 ? receiver1 : receiver2)
                MarkReceiverCalibrated(r, now, pressure, ln2Temp);
            else
                MarkReceiverNotCalibrated(r, now, pressure, ln2Temp);
        }
        written = WriteCalibrationFile(RecordFromCalibrationSet());
    } else {
        // The calibrated receiver's fields are new, the other receiver's those of the file.
        const int calibrated = receiver1 ? 1 : 2;
        MarkReceiverCalibrated(calibrated, now, pressure, ln2Temp);
        CalibrationRecord merged = RecordFromCalibrationSet();
        // Only the record changes here; the other receiver's values in memory stay as they were.
        CopyReceiverFields(stored, calibrated == 1 ? 2 : 1, &merged);
        written = WriteCalibrationFile(merged);
    }
    HostPoll();
    AppendCalibrationHistory();
    HostPoll();
    WriteGainFile();
    WriteTsysFile();
    HostPoll();
    ResetCalibrationAverages(1, 1);
    // A failed write leaves the earlier status standing.
    if (written) State.CalibrationFileStatus = CALIBRATION_FOUND;
    if (HwConfig.DickeSwitching || Radiometer.WritesDelTOnSave) WriteDelTFile();
    Calibration.SkyTipUpdatedCalibration = 0;
    return written;
}
