// Calibration quantities for the host: gains (C3), gains and system temperatures (C4),
// non-linearity and reference offsets (V1), and receiver 2's frequency offsets (DB).
#include "acq/calibration.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

namespace {

constexpr double GAIN_FACTOR = 5000000.0;
constexpr double TSYS_FACTOR = 20.0;
constexpr double ALPHA_FACTOR = 1000.0;
constexpr double DELT_FACTOR = 100.0;
constexpr double FREQUENCY_OFFSET_DIVISOR = 1000.0;

int32_t CountOf(int receiver) {
    const int32_t n = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    if (n < 0) return 0;
    return n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

// The receiver's channels of a per-slot table, scaled.
void PutReceiver(uint8_t* out, int32_t* p, int receiver, const float* values, double factor) {
    for (int c = 0; c < CountOf(receiver); ++c)
        PutScaled(out, p, values[SlotOf(receiver, c)], factor);
}

} // namespace

void CommandC3() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutReceiver(out, &p, 1, Calibration.Gain, GAIN_FACTOR);
    PutReceiver(out, &p, 2, Calibration.Gain, GAIN_FACTOR);
    SendFrame(out, p, 0);
}

void CommandC4() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    for (int r = 1; r <= 2; ++r) {
        PutReceiver(out, &p, r, Calibration.Gain, GAIN_FACTOR);
        PutReceiver(out, &p, r, Calibration.Tsys, TSYS_FACTOR);
    }
    SendFrame(out, p, 0);
}

// DelT follows the data channel order.
void CommandV1() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutReceiver(out, &p, 1, Calibration.Alpha, ALPHA_FACTOR);
    PutReceiver(out, &p, 2, Calibration.Alpha, ALPHA_FACTOR);
    for (int i = 0; i < State.DistinctChannelCount && i < MAX_CHANNELS; ++i) {
        const int32_t k = State.SortedChannelIndex[i];
        PutScaled(out, &p, k >= 0 && k < MAX_CHANNELS ? Calibration.DelT[k] : 0.0f, DELT_FACTOR);
    }
    SendFrame(out, p, 0);
}

// Seven uint16 in thousandths of a GHz; a command without all of them changes nothing.
void CommandDB() {
    if (HostLink.CommandLength < 2 + 2 * CHANNELS_PER_RECEIVER) return;
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
        Calibration.FrequencyOffset[c] = static_cast<float>(
            GetUint16(HostLink.CommandBuffer, 2 + 2 * c) / FREQUENCY_OFFSET_DIVISOR);
    WriteFrequencyOffsets();
}
