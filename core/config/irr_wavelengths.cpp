#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr int MAX_LINE = 51; // longer lines are cut to their first 51 characters
constexpr int MAX_IRRS = 2;  // only the first two wavelengths are used

// A decimal number at the start of the line (leading blanks and a plus sign allowed).
bool ParseWavelength(const char* text, int length, float* value) {
    const char* p = text;
    const char* end = text + length;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '+') ++p;
    float v = 0.0f;
    const auto result = std::from_chars(p, end, v, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

} // namespace

void ReadIrrWavelengths() {
    std::FILE* f = FileOpen(WAVELEN_IRR_PATH, "rb");
    if (!f) {
        State.IrrCount = HwConfig.SecondIrr ? 2 : 1;
        State.IrrWavelengths[0] = HwConfig.SecondIrr ? 12.0f : 10.5f;
        State.IrrWavelengths[1] = HwConfig.SecondIrr ? 11.1f : 0.0f;
        return;
    }
    char line[MAX_LINE];
    int length = 0;
    int found = 0;
    int c;
    while (found < MAX_IRRS && (c = std::fgetc(f)) != EOF) {
        if (c != '\r' && c != '\n') {
            if (length < MAX_LINE) line[length++] = static_cast<char>(c);
            continue;
        }
        float value;
        if (length > 0 && ParseWavelength(line, length, &value))
            State.IrrWavelengths[found++] = value;
        length = 0;
    }
    FileClose(f);
    if (found > 0) State.IrrCount = found;
}
