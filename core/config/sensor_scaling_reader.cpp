#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/config/sensor_scaling_layout.h"
#include "core/platform/platform.h"
#include <cstdio>
#include <cstring>

namespace {

// One little-endian word; false at the end of the file (nothing is stored then).
bool ReadWord(std::FILE* f, uint32_t* word) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *word = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// Fields whose bytes the file does not hold keep their values.
void ReadField(std::FILE* f, void* field, bool apply) {
    uint32_t word;
    if (ReadWord(f, &word) && apply) std::memcpy(field, &word, 4);
}

} // namespace

// Flag Fk decides whether block k replaces the coefficients; its bytes are passed over
// otherwise.
int32_t ReadSensorScaling() {
    std::FILE* f = FileOpen(SENSOR_SCL_PATH, "rb");
    if (!f) return 0;
    uint32_t magic = 0;
    if (!ReadWord(f, &magic) ||
        (magic != SENSOR_SCL_MAGIC_12_FLAGS && magic != SENSOR_SCL_MAGIC_8_FLAGS)) {
        FileClose(f);
        return 0;
    }
    const bool twelveFlags = magic == SENSOR_SCL_MAGIC_12_FLAGS;
    const int flagCount = twelveFlags ? SENSOR_SCALING_FLAGS : 8;
    const int blockCount = twelveFlags ? SENSOR_SCALING_BLOCKS : SENSOR_SCL_BLOCKS_8_FLAGS;
    for (int i = 0; i < flagCount; ++i)
        ReadField(f, &SensorScale.Flags[i], true);
    for (int k = 0; k < blockCount; ++k) {
        void* fields[SENSOR_SCL_MAX_BLOCK_WORDS];
        const int n = SensorScalingBlockFields(SensorScale, k, fields);
        const bool apply = SensorScale.Flags[k] == 1;
        for (int i = 0; i < n; ++i)
            ReadField(f, fields[i], apply);
    }
    FileClose(f);
    return 1;
}
