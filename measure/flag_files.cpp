/*
 * Represents a setting by a file on disk: one function writes it, the other tests whether it
 * opens.
 */
#include "measure/flag_files.h"
#include "core/platform/platform.h"
#include <cstdio>

void CreateFlagFile(const char* dosPath) {
    std::FILE* f = FileOpen(dosPath, "w+b");
    if (!f) return;
    std::fwrite("ACTIVE\r\n", 1, 8, f);
    FileClose(f);
}

int FlagFilePresent(const char* dosPath) {
    std::FILE* f = FileOpen(dosPath, "rb");
    if (!f) return 0;
    FileClose(f);
    return 1;
}
