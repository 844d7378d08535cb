/*
 * Fills the name in State from the raw bytes of RAD.NAM, or falls back to a one-space name and
 * tries to save it.
 */
#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include <cstdio>
#include <cstring>

void ReadRadiometerName() {
    char* name = State.RadiometerName;
    const size_t capacity = sizeof State.RadiometerName;
    std::FILE* f = FileOpen(RAD_NAM_PATH, "rb");
    if (f) {
        // One byte is kept for the terminator; longer files are cut, and line ends stay in the
        // name.
        const size_t n = std::fread(name, 1, capacity - 1, f);
        name[n] = '\0';
        FileClose(f);
        return;
    }
    std::strcpy(name, " ");
    f = FileOpen(RAD_NAM_PATH, "w+b");
    if (!f) return;
    std::fwrite(name, 1, 1, f);
    FileClose(f);
}
