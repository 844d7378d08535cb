// The sensor scaling of SENSOR.SCL: read (D8) and written (D9) in the link's own order of its
// values: flags, the offsets and then the scales of blocks 0, 1, 2, 3 and 6, block 4, block 5,
// block 7 and, in the 12-flag layout, block 8.
#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/config/sensor_scaling.h"
#include "core/config/sensor_scaling_layout.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t SCALING_FRAME_BYTES = 4 * (SENSOR_SCALING_FLAGS + 20);

// Whether SENSOR.SCL is in the 8-flag layout; the instrument itself writes only the 12-flag
// one, which is also reported when there is no file.
bool FileHasEightFlags() {
    std::FILE* f = FileOpen(SENSOR_SCL_PATH, "rb");
    if (!f) return false;
    unsigned char b[4] = {};
    const bool read = std::fread(b, 1, 4, f) == 4;
    FileClose(f);
    const uint32_t magic =
        uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return read && magic == SENSOR_SCL_MAGIC_8_FLAGS;
}

// The coefficient words in link order (after the flags); 20 of them, 18 without block 8.
int ScalingWords(SensorScaling& s, bool withBlock8, void* words[20]) {
    int n = 0;
    LinearScale* firstBlocks[5] = {&s.AmbientTarget1, &s.AirTemperature, &s.Receiver1Temp,
                                   &s.Receiver2Temp, &s.AmbientTarget2};
    for (LinearScale* b : firstBlocks)
        words[n++] = &b->Offset;
    for (LinearScale* b : firstBlocks)
        words[n++] = &b->Scale;
    words[n++] = &s.AirPressure.Offset;
    words[n++] = &s.AirPressure.Scale;
    words[n++] = &s.Humidity.C1;
    words[n++] = &s.Humidity.C2;
    words[n++] = &s.Humidity.C3;
    words[n++] = &s.Humidity.C4;
    words[n++] = &s.Irr1.Offset;
    words[n++] = &s.Irr1.Scale;
    if (withBlock8) {
        words[n++] = &s.Irr2.Offset;
        words[n++] = &s.Irr2.Scale;
    }
    return n;
}

} // namespace

void CommandD8() {
    const bool twelveFlags = !FileHasEightFlags();
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutInt32(out, &p, twelveFlags ? 1 : 0);
    const int flags = twelveFlags ? SENSOR_SCALING_FLAGS : 8;
    for (int i = 0; i < flags; ++i)
        PutInt32(out, &p, SensorScale.Flags[i]);
    void* words[20];
    const int n = ScalingWords(SensorScale, twelveFlags, words);
    for (int i = 0; i < n; ++i) {
        int32_t word;
        std::memcpy(&word, words[i], 4);
        PutInt32(out, &p, word);
    }
    SendFrame(out, p, 0);
}

// One frame in the 12-flag form; applied and stored only when it arrived whole.
void CommandD9() {
    int32_t n = 0;
    int32_t kind = 0;
    if (!ReceiveFrame(HostLink.FrameBuffer, &n, &kind) || n < SCALING_FRAME_BYTES) return;
    int32_t p = 0;
    for (int32_t& flag : SensorScale.Flags) {
        flag = GetInt32(HostLink.FrameBuffer, p);
        p += 4;
    }
    void* words[20];
    const int count = ScalingWords(SensorScale, true, words);
    for (int i = 0; i < count; ++i) {
        const int32_t word = GetInt32(HostLink.FrameBuffer, p);
        std::memcpy(words[i], &word, 4);
        p += 4;
    }
    WriteSensorScaling();
}
