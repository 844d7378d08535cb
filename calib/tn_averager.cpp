// The noise-diode temperature averager: per slot the Tn values of the latest sky tippings and
// their running means, kept in SKT.AVG. Every write replaces the whole file, so that a power
// cut leaves the old or the new history.
#include "acq/calibration.h"
#include "acq/calibration_record.h"
#include "acq/file_replace.h"
#include "calib/sky_tipping.h"
#include "core/platform/platform.h"
#include "measure/measurement_definition.h"
#include <algorithm>
#include <cstdio>

SkyTipAveragerStore SkyTipAverager;

namespace {

constexpr int32_t HEADER_BYTES = 8 + 4 * MAX_CHANNELS;
constexpr int32_t MAX_FILE_BYTES = HEADER_BYTES + MAX_CHANNELS * 12 * AVERAGER_MAX_DEPTH;

uint8_t FileImage[MAX_FILE_BYTES];

int32_t Depth() {
    return std::clamp(Mdf.AveragerDepth, 1, AVERAGER_MAX_DEPTH);
}

int32_t FileBytes(int32_t depth) {
    return HEADER_BYTES + MAX_CHANNELS * 12 * depth;
}

int32_t SlotOffset(int s, int32_t depth) {
    return HEADER_BYTES + s * 12 * depth;
}

void EncodeSlot(uint8_t* out, int s, int32_t depth) {
    const SkyTipAveragerStore& a = SkyTipAverager;
    int32_t p = SlotOffset(s, depth);
    for (int j = 0; j < depth; ++j)
        PutLeInt32(out, &p, a.Time[s][j]);
    for (int j = 0; j < depth; ++j)
        PutLeFloat(out, &p, a.Input[s][j]);
    for (int j = 0; j < depth; ++j)
        PutLeFloat(out, &p, a.Mean[s][j]);
}

void EncodeCounts(uint8_t* out) {
    int32_t p = 8;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        PutLeInt32(out, &p, SkyTipAverager.Count[s]);
}

int32_t WriteWholeFile() {
    const int32_t depth = SkyTipAverager.Depth;
    int32_t p = 0;
    PutLeInt32(FileImage, &p, AVERAGER_MAGIC);
    PutLeInt32(FileImage, &p, depth);
    EncodeCounts(FileImage);
    for (int s = 0; s < MAX_CHANNELS; ++s)
        EncodeSlot(FileImage, s, depth);
    return ReplaceFile(SKY_TIP_AVERAGER_PATH, SKY_TIP_AVERAGER_TEMP_PATH, FileImage,
                       FileBytes(depth));
}

void CreateStore() {
    SkyTipAveragerStore& a = SkyTipAverager;
    a = SkyTipAveragerStore{};
    a.Depth = Depth();
    for (int s = 0; s < CHANNELS_PER_RECEIVER; ++s) {
        if (!Calibration.ChannelCalibrated[s]) continue;
        a.Count[s] = 1;
        a.Time[s][0] = Calibration.CalibrationTime[0];
        a.Input[s][0] = a.Mean[s][0] = Calibration.Tn[s];
    }
}

// Reads n little-endian 4-byte words at a file offset; false when the file ends early.
bool ReadWords(std::FILE* f, int64_t offset, uint8_t* out, int32_t n) {
    if (std::fseek(f, long(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 4, size_t(n), f) == size_t(n);
}

// The file's newest entries of every slot, at most the store's depth of them; false when the
// file is missing or does not hold what its header says.
bool ReadStore(int32_t* fileDepth) {
    std::FILE* f = FileOpen(SKY_TIP_AVERAGER_PATH, "rb");
    if (!f) return false;
    SkyTipAveragerStore& a = SkyTipAverager;
    a = SkyTipAveragerStore{};
    a.Depth = Depth();
    uint8_t header[HEADER_BYTES];
    bool ok = ReadWords(f, 0, header, HEADER_BYTES / 4);
    const int32_t df = ok ? GetLeInt32(header, 4) : 0;
    ok = ok && df >= 1;
    uint8_t words[4 * AVERAGER_MAX_DEPTH];
    for (int s = 0; ok && s < MAX_CHANNELS; ++s) {
        const int32_t count = GetLeInt32(header, 8 + 4 * s);
        if (count < 0 || count > df) {
            ok = false;
            break;
        }
        const int32_t keep = std::min(count, a.Depth);
        const int64_t base = int64_t(HEADER_BYTES) + int64_t(s) * 12 * df + 4 * (count - keep);
        if (keep > 0) {
            ok = ReadWords(f, base, words, keep);
            for (int j = 0; ok && j < keep; ++j)
                a.Time[s][j] = GetLeInt32(words, 4 * j);
            ok = ok && ReadWords(f, base + 4 * int64_t(df), words, keep);
            for (int j = 0; ok && j < keep; ++j)
                a.Input[s][j] = GetLeFloat(words, 4 * j);
            ok = ok && ReadWords(f, base + 8 * int64_t(df), words, keep);
            for (int j = 0; ok && j < keep; ++j)
                a.Mean[s][j] = GetLeFloat(words, 4 * j);
        }
        a.Count[s] = keep;
    }
    // The last slot's arrays must be complete, so that the file is as long as it says.
    if (ok)
        ok = ReadWords(f, int64_t(HEADER_BYTES) + int64_t(MAX_CHANNELS) * 12 * df - 4, words, 1);
    FileClose(f);
    *fileDepth = df;
    return ok;
}

} // namespace

void LoadSkyTipAverager() {
    int32_t fileDepth = 0;
    if (!ReadStore(&fileDepth)) {
        // Missing or unreadable: a new history from the calibration's Tn.
        CreateStore();
        WriteWholeFile();
        return;
    }
    const SkyTipAveragerStore& a = SkyTipAverager;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        if (a.Count[s] > 0) Calibration.Tn[s] = a.Mean[s][a.Count[s] - 1];
    if (fileDepth != a.Depth) WriteWholeFile();
}

float PushSkyTipAverager(int s, float tn, int32_t time) {
    SkyTipAveragerStore& a = SkyTipAverager;
    if (a.Depth < 1) a.Depth = Depth();
    if (s < 0 || s >= MAX_CHANNELS) return tn;
    const int32_t d = a.Depth;
    if (a.Count[s] >= d) {
        for (int j = 0; j + 1 < d; ++j) {
            a.Time[s][j] = a.Time[s][j + 1];
            a.Input[s][j] = a.Input[s][j + 1];
            a.Mean[s][j] = a.Mean[s][j + 1];
        }
        a.Count[s] = d;
    } else {
        a.Count[s] += 1;
    }
    const int32_t last = a.Count[s] - 1;
    a.Time[s][last] = time;
    a.Input[s][last] = tn;
    double sum = 0.0;
    for (int j = 0; j <= last; ++j)
        sum += a.Input[s][j];
    a.Mean[s][last] = float(sum / a.Count[s]);
    return a.Mean[s][last];
}

void WriteSkyTipAverager(const int32_t* updated) {
    const int32_t depth = SkyTipAverager.Depth;
    if (depth < 1) return;
    const int32_t bytes = FileBytes(depth);
    // Slots not updated keep what the file holds.
    if (ReadWholeFile(SKY_TIP_AVERAGER_PATH, FileImage, bytes) != bytes) return;
    if (GetLeInt32(FileImage, 4) != depth) return;
    EncodeCounts(FileImage);
    for (int s = 0; s < MAX_CHANNELS; ++s)
        if (updated[s]) EncodeSlot(FileImage, s, depth);
    ReplaceFile(SKY_TIP_AVERAGER_PATH, SKY_TIP_AVERAGER_TEMP_PATH, FileImage, bytes);
}
