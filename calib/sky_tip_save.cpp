// Saving a sky tipping: ABSCAL.CLB keeps the old file's values for the receivers that did not
// succeed and takes the new parameter blocks of those that did, which then apply in memory.
#include "acq/calibration.h"
#include "acq/calibration_record.h"
#include "acq/file_replace.h"
#include "calib/calibrations.h"
#include "calib/sky_tipping.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"

namespace {

// Saves by reading the old calibration file into a record, changing the record, replacing the file
// and only then copying the values into Calibration. A failure up to and including the replacement
// returns 0 with Calibration unchanged. Times, weather values and calibrated flags change only for
// successful receivers, while gain, Tsys, Tn and Alpha are taken from the blocks for both. The
// caller must therefore pass old values in the block of a receiver that did not succeed. The
// history, gain and Tsys files are written last.
constexpr float SKY_TIP_COLD_LOAD_K = 2.7f;

} // namespace

int32_t SaveSkyTipCalibration(float hotLoadTemp, const ReceiverParameters* blocks,
                              const int32_t* successful) {
    uint8_t bytes[4 + CALIBRATION_RECORD_MAX_BYTES];
    const int32_t n = ReadWholeFile(ABSCAL_PATH, bytes, sizeof bytes);
    CalibrationRecord record;
    // The first four bytes are the magic number and the record follows. The length is tested first
    // so that neither is read from a file that is too short.
    if (n < 4 || GetLeInt32(bytes, 0) != ABSCAL_MAGIC ||
        !DecodeCalibrationRecord(bytes + 4, n - 4, &record))
        return 0;

    // Taken once, so that two receivers saved together carry the same time.
    const InstrumentTime now = NowSeconds();
    // Refreshes the sensor values before the pressure and air temperature are used below.
    ReadMeteoValues();
    // A host pressure counts only if it was given and is positive; otherwise the station's own
    // reading is recorded.
    const float pressure = AbsCalParams.HostPressureGiven && AbsCalParams.HostPressure > 0.0f
                               ? AbsCalParams.HostPressure
                               : Sensors.MetPressure;
    // Type, channel count and frequencies of receiver 1 come from the present state; those of
    // receiver 2 stay as the file had them.
    record.RadiometerType = State.RadiometerType;
    record.ChannelCount[0] = State.ChannelCountRx1;
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
        record.Frequencies[0][c] = State.Receiver1Frequencies[c];
    for (int rx = 0; rx < 2; ++rx) {
        if (!successful[rx]) continue;
        record.ReceiverCalibrated[rx] = 2;
        record.CalibrationTime[rx] = now;
        record.AirTempAtCalibration[rx] = Sensors.AirTemperature;
        record.AirPressure[rx] = pressure;
        record.MeanHotLoadTemp[rx] = hotLoadTemp;
        record.LN2Temp[rx] = SKY_TIP_COLD_LOAD_K;
        const int32_t count = rx == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2;
        for (int c = 0; c < count && c < CHANNELS_PER_RECEIVER; ++c)
            record.ChannelCalibrated[rx * CHANNELS_PER_RECEIVER + c] = 1;
    }
    // Runs over both receivers and all channels without asking for success. The fit's FailReceiver
    // has put OldParameters back for a failed receiver, so that one is written with its former
    // values.
    for (int rx = 0; rx < 2; ++rx) {
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
            const int s = rx * CHANNELS_PER_RECEIVER + c;
            record.Gain[s] = blocks[rx].Gain[c];
            record.Tsys[s] = blocks[rx].Tsys[c];
            record.Tn[s] = blocks[rx].Tn[c];
            record.Alpha[s] = blocks[rx].Alpha[c];
        }
    }
    int32_t p = 0;
    PutLeInt32(bytes, &p, ABSCAL_MAGIC);
    // The buffer can be reused because the old content is already decoded. p ends as the magic
    // number's four bytes plus the record's length, which is the size written.
    p += EncodeCalibrationRecord(record, bytes + p);
    if (!ReplaceFile(ABSCAL_PATH, ABSCAL_TEMP_PATH, bytes, p)) return 0;

    // The file holds the new set: now it applies.
    CalibrationSet& set = Calibration;
    for (int rx = 0; rx < 2; ++rx) {
        const int32_t count = rx == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2;
        // Only channels in use are taken into memory; the record also holds the remaining ones.
        for (int c = 0; c < count && c < CHANNELS_PER_RECEIVER; ++c) {
            const int s = rx * CHANNELS_PER_RECEIVER + c;
            set.Gain[s] = record.Gain[s];
            set.Tsys[s] = record.Tsys[s];
            set.Tn[s] = record.Tn[s];
            set.Alpha[s] = record.Alpha[s];
        }
        if (!successful[rx]) continue;
        set.ReceiverCalibrated[rx] = record.ReceiverCalibrated[rx];
        set.CalibrationTime[rx] = record.CalibrationTime[rx];
        set.AirTempAtCalibration[rx] = record.AirTempAtCalibration[rx];
        set.AirPressure[rx] = record.AirPressure[rx];
        set.MeanHotLoadTemp[rx] = record.MeanHotLoadTemp[rx];
        set.LN2Temp[rx] = record.LN2Temp[rx];
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
            set.ChannelCalibrated[rx * CHANNELS_PER_RECEIVER + c] =
                record.ChannelCalibrated[rx * CHANNELS_PER_RECEIVER + c];
    }
    // The file's receiver 2 frequencies are adopted only if its channel count matches the present
    // one; otherwise those in State stay.
    if (record.ChannelCount[1] == State.ChannelCountRx2)
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
            State.Receiver2Frequencies[c] = record.Frequencies[1][c];
    HostPoll();
    // These writers come after the memory update, so whatever they read from Calibration is the
    // new set.
    AppendCalibrationHistory();
    WriteGainFile();
    WriteTsysFile();
    return 1;
}
