/*
 * Writes go to a temporary file that is renamed over the target only after write, flush and close
 * succeeded; reads fill a caller's buffer in one go.
 */
#include "acq/file_replace.h"
#include "core/platform/platform.h"
#include <cstdio>

int32_t ReplaceFile(const char* path, const char* tempPath, const void* bytes, int32_t n) {
    std::FILE* f = FileOpen(tempPath, "w+b");
    if (!f) return 0;
    bool ok = std::fwrite(bytes, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
    ok = std::fflush(f) == 0 && ok;
    // The call stands before && so that the file is closed even after a failed write.
    ok = FileClose(f) == 0 && ok;
    if (ok && FileRename(tempPath, path) == 0) return 1;
    FileRemove(tempPath);
    return 0;
}

int32_t ReadWholeFile(const char* path, uint8_t* buffer, int32_t max) {
    std::FILE* f = FileOpen(path, "rb");
    if (!f) return -1;
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(max), f);
    FileClose(f);
    return static_cast<int32_t>(n);
}
