#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/platform/platform.h"
#include <cstdio>

// Only the first two bytes carry the number; its leading decimal digits count ("3\r" is 3).
int32_t ReadRadiometerId() {
    std::FILE* f = FileOpen(RAD_ID_PATH, "rb");
    if (!f) return -1;
    unsigned char text[2] = {};
    const size_t n = std::fread(text, 1, sizeof text, f);
    FileClose(f);
    int32_t value = 0;
    for (size_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}
