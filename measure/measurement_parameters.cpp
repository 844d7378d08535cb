#include "core/platform/platform.h"
#include "core/state.h"
#include "measure/measurement_files.h"
#include <cstdio>

namespace {

constexpr const char* PARAMETERS_PATH = "C:\\QRV\\MEAS.PAR";
constexpr const char* PARAMETERS_TEMP_PATH = "C:\\QRV\\MEAS.TMP";
constexpr int PARAMETER_WORDS = 5;

void SetIdle() {
    Batch.BatchRepetitions = 0;
    Batch.CurrentMdfIndex = -1;
    Batch.BatchRepetitionCount = 0;
}

} // namespace

// A file shorter than its 20 bytes (cut off while it was written) counts as missing, so that a
// restart never resumes from a half-written index.
int32_t ReadMeasurementParameters() {
    std::FILE* f = FileOpen(PARAMETERS_PATH, "rb");
    if (!f) {
        SetIdle();
        return 0;
    }
    unsigned char bytes[4 * PARAMETER_WORDS];
    const bool complete = std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
    FileClose(f);
    if (!complete) {
        SetIdle();
        return 0;
    }
    int32_t words[PARAMETER_WORDS];
    for (int k = 0; k < PARAMETER_WORDS; ++k) {
        const unsigned char* b = &bytes[4 * k];
        words[k] = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 |
                                        uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    Batch.BatchRepetitions = words[0];
    Batch.CurrentMdfIndex = words[1];
    Batch.BatchRepetitionCount = words[2];
    State.Hierarchy = words[3];
    State.SlavePresent = words[4];
    return 1;
}

// Written beside the old file and renamed over it, so a restart finds either version whole.
void WriteMeasurementParameters(int32_t repetitions, int32_t index, int32_t count) {
    const int32_t words[PARAMETER_WORDS] = {repetitions, index, count, State.Hierarchy,
                                            State.SlavePresent};
    unsigned char bytes[4 * PARAMETER_WORDS];
    for (int k = 0; k < PARAMETER_WORDS; ++k) {
        const uint32_t v = static_cast<uint32_t>(words[k]);
        for (int i = 0; i < 4; ++i)
            bytes[4 * k + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    std::FILE* f = FileOpen(PARAMETERS_TEMP_PATH, "w+b");
    if (!f) return;
    const bool written = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
    if (FileClose(f) == 0 && written)
        FileRename(PARAMETERS_TEMP_PATH, PARAMETERS_PATH);
    else
        FileRemove(PARAMETERS_TEMP_PATH);
}
