// DELTA_F.ADJ, receiver 2's channel frequency offsets, and the correction of receiver 2's
// brightness temperatures for them.
#include "acq/calibration.h"
#include "acq/calibration_record.h"
#include "acq/file_replace.h"

namespace {

// The magic and seven floats: 4 + 28 = 32 bytes.
constexpr int32_t OFFSET_FILE_BYTES = 4 + 4 * CHANNELS_PER_RECEIVER;

// Slope of the brightness temperature between two channels; 0 where the frequencies coincide.
float Slope(const float* t, const float* f, int lower) {
    const float df = f[lower + 1] - f[lower];
    if (df == 0.0f) return 0.0f;
    return (t[lower + 1] - t[lower]) / df;
}

} // namespace

void ReadFrequencyOffsets() {
    uint8_t bytes[OFFSET_FILE_BYTES];
    // The size is tested first, so the magic is never taken from a partly filled buffer. A
    // missing, short or foreign file sets all offsets to 0, which makes the correction change
    // nothing.
    const bool valid =
        ReadWholeFile(FREQUENCY_OFFSET_PATH, bytes, OFFSET_FILE_BYTES) == OFFSET_FILE_BYTES &&
        GetLeInt32(bytes, 0) == FREQUENCY_OFFSET_MAGIC;
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
        Calibration.FrequencyOffset[c] = valid ? GetLeFloat(bytes, 4 + 4 * c) : 0.0f;
}

int32_t WriteFrequencyOffsets() {
    uint8_t bytes[OFFSET_FILE_BYTES];
    int32_t p = 0;
    PutLeInt32(bytes, &p, FREQUENCY_OFFSET_MAGIC);
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
        PutLeFloat(bytes, &p, Calibration.FrequencyOffset[c]);
    return ReplaceFile(FREQUENCY_OFFSET_PATH, FREQUENCY_OFFSET_TEMP_PATH, bytes, p);
}

// Corrects tb2 in place, channel by channel upwards, so an inner channel's left slope already uses
// its neighbour's corrected value.
void CorrectReceiver2Frequencies(float* tb2) {
    if (State.ChannelCountRx2 <= 0) return;
    const float* f = State.Receiver2Frequencies;
    constexpr int LAST = CHANNELS_PER_RECEIVER - 1;
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        if (!Calibration.ChannelCalibrated[SlotOf(2, c)]) continue;
        float sL, sR;
        if (c == 0) {
            // An edge channel has one neighbour only; using its slope twice lets the mean below
            // serve every case.
            sL = sR = Slope(tb2, f, 0);
        } else if (c == LAST) {
            sL = sR = Slope(tb2, f, LAST - 1);
        } else {
            sL = Slope(tb2, f, c - 1);
            sR = Slope(tb2, f, c);
        }
        // Mean slope times offset: slopes of 2 and 4 with an offset of 0.1 raise the value by 0.3.
        tb2[c] = static_cast<float>(tb2[c] + (sL + sR) / 2.0 * Calibration.FrequencyOffset[c]);
    }
}
