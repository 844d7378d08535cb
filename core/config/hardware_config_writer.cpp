/*
 * Writes HwConfig to QRV.CFG, one line per entry of CONFIG_LINES, so the table's order is the
 * file's order. Each line starts with the value the reader takes back; the text after it is for
 * people. A failed line does not stop the loop, so the file is always closed.
 */
#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/config/hardware_config_lines.h"
#include "core/platform/platform.h"
#include <cstdio>

namespace {

int WriteLine(std::FILE* f, const ConfigLine& line) {
    // Must come first: the dummy entry's Field is null and cannot be applied to HwConfig below.
    if (line.Kind == ConfigComment::Dummy) return std::fprintf(f, "0 // dummy entry\r\n");
    const int32_t value = HwConfig.*line.Field;
    // Integer division drops the units: 45 is stored as 4 and reads back as 40, though the comment
    // shows 45.
    const int32_t stored = line.Tens ? value / 10 : value;
    switch (line.Kind) {
    case ConfigComment::SwitchDelay:
        return std::fprintf(f, "%d // %d ms switch delay\r\n", stored, value);
    case ConfigComment::Overhead:
        return std::fprintf(f, "%d // Overhead=%d%%\r\n", stored, value);
    case ConfigComment::FilterDepth:
        return std::fprintf(f, "%d // Filter depth=%d\r\n", stored, value);
    default:
        return std::fprintf(f, "%d // %s\r\n", stored, line.Text);
    }
}

} // namespace

int32_t WriteHardwareConfig() {
    std::FILE* f = FileOpen(QRV_CFG_PATH, "w+b");
    if (!f) return 0;
    bool ok = true;
    for (const ConfigLine& line : CONFIG_LINES)
        if (WriteLine(f, line) < 0) ok = false;
    // Buffered output may reach the disk only now, so a failed close counts as a failed write.
    if (FileClose(f) != 0) ok = false;
    return ok ? 1 : 0;
}
