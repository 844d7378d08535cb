/*
 * Serialises the coefficient record into a memory image first, then stores that image with one
 * write.
 */
#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/config/sensor_scaling_layout.h"
#include "core/platform/platform.h"
#include <cstdio>
#include <cstring>

namespace {

unsigned char* PutWord(unsigned char* p, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<unsigned char>(word >> (8 * i));
    return p;
}

} // namespace

// Always the 12-flag layout with all nine blocks, whatever the flags say.
int32_t WriteSensorScaling() {
    // 4 bytes of magic, 12 x 4 of flags, 8 two-word blocks (64) and the four-word humidity block
    // (16) make 132.
    unsigned char image[SENSOR_SCL_SIZE_12_FLAGS];
    unsigned char* p = PutWord(image, SENSOR_SCL_MAGIC_12_FLAGS);
    for (int32_t flag : SensorScale.Flags)
        p = PutWord(p, static_cast<uint32_t>(flag));
    for (int k = 0; k < SENSOR_SCALING_BLOCKS; ++k) {
        void* fields[SENSOR_SCL_MAX_BLOCK_WORDS];
        const int n = SensorScalingBlockFields(SensorScale, k, fields);
        for (int i = 0; i < n; ++i) {
            uint32_t word;
            // Copies the bits unchanged, since a field may be a float or an int32_t.
            std::memcpy(&word, fields[i], 4);
            p = PutWord(p, word);
        }
    }
    std::FILE* f = FileOpen(SENSOR_SCL_PATH, "w+b");
    if (!f) return 0;
    const bool written = std::fwrite(image, 1, sizeof image, f) == sizeof image;
    // Buffered bytes may reach the disk only at closing, so a failed close counts as a failed
    // write.
    const bool closed = FileClose(f) == 0;
    return written && closed ? 1 : 0;
}
