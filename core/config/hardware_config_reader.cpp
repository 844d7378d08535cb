#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/config/hardware_config_lines.h"
#include "core/platform/platform.h"
#include <cstdio>

namespace {

// From the byte at hand, reads to the end of the line and past its CR LF, CR or LF; returns
// the first byte of the next line (EOF at the end of the file).
int NextLineStart(std::FILE* f, int c) {
    while (c != EOF && c != '\r' && c != '\n')
        c = std::fgetc(f);
    c = std::fgetc(f);
    if (c == '\r' || c == '\n') c = std::fgetc(f);
    return c;
}

void StoreLine(const ConfigLine& line, int c) {
    if (!line.Field) return;
    int32_t& field = HwConfig.*line.Field;
    if (c != EOF) field = (c - '0') * (line.Tens ? 10 : 1);
    if (field < line.Minimum || field > line.Maximum) field = line.Fallback;
}

} // namespace

// Each line's first character is its value; a line the file does not reach keeps the field's
// previous value.
int32_t ReadHardwareConfig() {
    std::FILE* f = FileOpen(QRV_CFG_PATH, "rb");
    if (!f) return 0;
    int c = std::fgetc(f);
    for (int i = 0; i < CONFIG_LINE_COUNT; ++i) {
        if (i > 0) c = NextLineStart(f, c);
        StoreLine(CONFIG_LINES[i], c);
    }
    while (c != EOF && c != '\r' && c != '\n')
        c = std::fgetc(f);
    FileClose(f);
    return 1;
}
