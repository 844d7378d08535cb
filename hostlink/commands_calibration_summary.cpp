// The stored calibration's summary (L5), read from ABSCAL.CLB.
#include "acq/calibration.h"
#include "core/platform/platform.h"
#include "core/state.h"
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
        PutUint8(out, &p, s.Type);
        PutUint8(out, &p, s.Calibrated[0]);
        PutUint8(out, &p, s.Calibrated[1]);
        PutInt32(out, &p, s.Time[0]);
        PutInt32(out, &p, s.Time[1]);
        const double headerFactors[4] = {100.0, 50.0, 100.0, 100.0};
        for (int k = 0; k < 8; ++k)
            PutScaled(out, &p, s.Header[k], headerFactors[k / 2]);
        for (int r = 1; r <= 2; ++r)
            if (s.Channels[r - 1] > 0) PutUint8(out, &p, CalibratedBits(s, r));
        const double factors[4] = {5000000.0, 10.0, 10.0, 10000.0};
        for (int k = 0; k < 4; ++k)
            for (int r = 1; r <= 2; ++r)
                for (int32_t c = 0; c < s.Channels[r - 1]; ++c)
                    PutScaled(out, &p, s.Values[k][SlotOf(r, c)], factors[k]);
    }
    SendFrame(out, p, 0);
}
