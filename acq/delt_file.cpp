// DELT.DAT: the reference offsets as text, one "%5.1f" value per CR LF line, receiver 1's
// channels first; DelT.BLK, while it exists, keeps the file as it is.
#include "acq/calibration.h"
#include "acq/file_replace.h"
#include "core/platform/platform.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int LINE_CHARS = 99;

int32_t DelTCount() {
    const int32_t n = State.ChannelCountRx1 + State.ChannelCountRx2;
    if (n < 0) return 0;
    return n > MAX_CHANNELS ? MAX_CHANNELS : n;
}

// The next value: CR and LF before it are skipped, the characters up to the next CR, LF or the
// end of the file are the number; characters beyond the line buffer are passed over. false at
// the end of the file.
bool ReadValue(std::FILE* f, float* value) {
    int ch = std::fgetc(f);
    while (ch == '\r' || ch == '\n')
        ch = std::fgetc(f);
    if (ch == EOF) return false;
    char line[LINE_CHARS + 1];
    int length = 0;
    for (; ch != EOF && ch != '\r' && ch != '\n'; ch = std::fgetc(f))
        if (length < LINE_CHARS) line[length++] = static_cast<char>(ch);
    line[length] = '\0';
    // Text that is no finite number counts as 0.0.
    const double v = std::strtod(line, nullptr);
    *value = std::isfinite(v) ? static_cast<float>(v) : 0.0f;
    if (!std::isfinite(*value)) *value = 0.0f;
    return true;
}

} // namespace

void ReadDelTFile() {
    const int32_t n = DelTCount();
    for (int i = 0; i < MAX_CHANNELS; ++i)
        Calibration.DelT[i] = 0.0f;
    std::FILE* f = FileOpen(DELT_PATH, "rb");
    if (!f) return;
    for (int i = 0; i < n; ++i)
        if (!ReadValue(f, &Calibration.DelT[i])) break;
    FileClose(f);
}

int32_t DelTBlocked() {
    std::FILE* f = FileOpen(DELT_BLOCK_PATH, "rb");
    if (!f) return 0;
    FileClose(f);
    return 1;
}

int32_t WriteDelTFile() {
    if (DelTBlocked()) return 1;
    char text[MAX_CHANNELS * 64];
    int32_t length = 0;
    for (int i = 0; i < DelTCount(); ++i) {
        const int written = std::snprintf(text + length, sizeof text - size_t(length), "%5.1f\r\n",
                                          double(Calibration.DelT[i]));
        if (written < 0 || length + written >= int32_t(sizeof text)) return 2;
        length += written;
    }
    return ReplaceFile(DELT_PATH, DELT_TEMP_PATH, text, length) ? 0 : 2;
}
