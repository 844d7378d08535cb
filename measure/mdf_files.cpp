/*
 * Builds the paths of the numbered definition files, tests for and deletes them, and empties the
 * batch.
 */
#include "core/platform/platform.h"
#include "measure/measurement_files.h"
#include <cstdio>

void MdfPath(int n, char* path) {
    std::snprintf(path, 32, "C:\\QRV\\MDF%d", n);
}

int32_t MdfExists(int n) {
    char path[32];
    MdfPath(n, path);
    std::FILE* f = FileOpen(path, "rb");
    if (!f) return 0;
    FileClose(f);
    return 1;
}

int32_t DeleteMdf(int n) {
    if (!MdfExists(n)) return 0;
    char path[32];
    MdfPath(n, path);
    FileRemove(path);
    return 1;
}

void DeleteAllMdfs() {
    // The first gap returns 0 and ends the loop: with files 1, 2 and 4, file 4 stays.
    for (int n = 1; DeleteMdf(n); ++n) {
    }
}

void DeleteBatch() {
    DeleteAllMdfs();
    FileRemove("C:\\QRV\\F_NAMES.MDF");
    FileRemove("C:\\QRV\\MEAS.PAR");
    Batch.MdfCount = 0;
    Batch.CurrentMdfIndex = -1;
}
