// The calibration summaries: the stored calibration (L5), read from ABSCAL.CLB, and the data
// set in memory (L6).
#include "acq/calibration.h"
#include "calib/calibrations.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include <cstdio>

namespace {

// The fields of ABSCAL.CLB that the summary reports.
struct StoredCalibration {
    int32_t Type = 0;
    int32_t Calibrated[2] = {};
    int32_t Time[2] = {};
    float Header[8] = {}; // air temperature, pressure, mean hot load, LN2, two receivers each
    int32_t Channels[2] = {};
    int32_t ChannelCalibrated[MAX_CHANNELS] = {};
    float Values[4][MAX_CHANNELS] = {}; // Gain, Tn, Tsys, Alpha by slot
};

bool ReadWord(std::FILE* f, int32_t* value) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *value = GetInt32(b, 0);
    return true;
}

bool ReadFloat(std::FILE* f, float* value) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *value = GetFloat(b, 0);
    return true;
}

bool ReadStored(std::FILE* f, StoredCalibration& s) {
    int32_t magic = 0;
    int32_t skipped = 0;
    float frequency = 0.0f;
    if (!ReadWord(f, &magic) || magic != ABSCAL_MAGIC) return false;
    bool ok = ReadWord(f, &s.Type) && ReadWord(f, &s.Calibrated[0]) &&
              ReadWord(f, &s.Calibrated[1]) && ReadWord(f, &s.Time[0]) && ReadWord(f, &s.Time[1]);
    for (float& h : s.Header)
        ok = ok && ReadFloat(f, &h);
    for (int k = 0; k < 5; ++k)
        ok = ok && ReadWord(f, &skipped);
    for (int r = 0; r < 2 && ok; ++r) {
        ok = ReadWord(f, &s.Channels[r]) && s.Channels[r] >= 0 &&
             s.Channels[r] <= CHANNELS_PER_RECEIVER;
        for (int32_t c = 0; ok && c < s.Channels[r]; ++c)
            ok = ReadFloat(f, &frequency);
    }
    for (int32_t& flag : s.ChannelCalibrated)
        ok = ok && ReadWord(f, &flag);
    for (auto& table : s.Values)
        for (float& v : table)
            ok = ok && ReadFloat(f, &v);
    return ok;
}

// A receiver's calibrated channels as bits, its first channel in the most significant one.
int32_t CalibratedBits(const StoredCalibration& s, int receiver) {
    const int32_t n = s.Channels[receiver - 1];
    int32_t bits = 0;
    for (int32_t c = 0; c < n; ++c)
        if (s.ChannelCalibrated[SlotOf(receiver, c)]) bits |= 1 << (n - 1 - c);
    return bits;
}

constexpr double HEADER_FACTORS[4] = {100.0, 50.0, 100.0, 100.0};
constexpr double VALUE_FACTORS[4] = {5000000.0, 10.0, 10.0, 10000.0};

// Radiometer type, the two calibrated flags, the two times and the eight header values (air
// temperature, pressure, mean hot load and LN2 temperature, two receivers each).
void PutSummaryHeader(uint8_t* out, int32_t* p, int32_t type, const int32_t* calibrated,
                      const int32_t* times, const float* header) {
    PutUint8(out, p, type);
    PutUint8(out, p, calibrated[0]);
    PutUint8(out, p, calibrated[1]);
    PutInt32(out, p, times[0]);
    PutInt32(out, p, times[1]);
    for (int k = 0; k < 8; ++k)
        PutScaled(out, p, header[k], HEADER_FACTORS[k / 2]);
}

// Gain, Tn, Tsys or Alpha (k = 0..3) of a receiver's first n slots.
void PutReceiverValues(uint8_t* out, int32_t* p, const float* values, int receiver, int32_t n,
                       int k) {
    for (int32_t c = 0; c < n; ++c)
        PutScaled(out, p, values[SlotOf(receiver, c)], VALUE_FACTORS[k]);
}

int32_t ChannelCount(int receiver) {
    const int32_t n = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

} // namespace

// Status byte, then (status 1) the summary. A file that can no longer be read as it was at
// start-up is reported by its status alone: 0 when it is gone, 2 when it is damaged.
void CommandL5() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    int32_t status = State.CalibrationFileStatus;
    StoredCalibration s;
    if (status == CALIBRATION_FOUND) {
        std::FILE* f = FileOpen(ABSCAL_PATH, "rb");
        if (!f) {
            status = CALIBRATION_NOT_FOUND;
        } else {
            if (!ReadStored(f, s)) status = CALIBRATION_CORRUPTED;
            FileClose(f);
        }
    }
    PutUint8(out, &p, status);
    if (status == CALIBRATION_FOUND) {
        PutSummaryHeader(out, &p, s.Type, s.Calibrated, s.Time, s.Header);
        for (int r = 1; r <= 2; ++r)
            if (s.Channels[r - 1] > 0) PutUint8(out, &p, CalibratedBits(s, r));
        for (int k = 0; k < 4; ++k)
            for (int r = 1; r <= 2; ++r)
                PutReceiverValues(out, &p, s.Values[k], r, s.Channels[r - 1], k);
    }
    SendFrame(out, p, 0);
}

// The receivers the absolute calibration's start parameters select first get the header that
// saving would give them; then the summary of the set in memory, without the channel bytes and
// with the values receiver by receiver.
void CommandL6() {
    CalibrationSet& c = Calibration;
    if (AbsCalParams.CalibrateReceiver[0] || AbsCalParams.CalibrateReceiver[1]) {
        const InstrumentTime now = NowSeconds();
        ReadMeteoValues();
        const float pressure =
            AbsCalParams.HostPressureGiven ? AbsCalParams.HostPressure : Sensors.MetPressure;
        for (int r = 1; r <= 2; ++r)
            if (AbsCalParams.CalibrateReceiver[r - 1])
                MarkReceiverCalibrated(r, now, pressure, AbsCalParams.LN2BoilingTemp);
    }
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    const float header[8] = {
        c.AirTempAtCalibration[0], c.AirTempAtCalibration[1], c.AirPressure[0], c.AirPressure[1],
        c.MeanHotLoadTemp[0],      c.MeanHotLoadTemp[1],      c.LN2Temp[0],     c.LN2Temp[1]};
    PutSummaryHeader(out, &p, State.RadiometerType, c.ReceiverCalibrated, c.CalibrationTime,
                     header);
    const float* tables[4] = {c.Gain, c.Tn, c.Tsys, c.Alpha};
    for (int r = 1; r <= 2; ++r)
        for (int k = 0; k < 4; ++k)
            PutReceiverValues(out, &p, tables[k], r, ChannelCount(r), k);
    SendFrame(out, p, 0);
}
