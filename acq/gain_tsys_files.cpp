// GAIN.DAT and TSYS.DAT: the 14 gains or system temperatures by slot, 56 bytes, no header.
#include "acq/calibration.h"
#include "acq/calibration_record.h"
#include "acq/file_replace.h"

namespace {

constexpr int32_t SLOT_FILE_BYTES = 4 * MAX_CHANNELS;

// Only a complete file is taken over.
void ReadSlotFile(const char* path, float* values) {
    uint8_t bytes[SLOT_FILE_BYTES];
    if (ReadWholeFile(path, bytes, SLOT_FILE_BYTES) != SLOT_FILE_BYTES) return;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        values[s] = GetLeFloat(bytes, 4 * s);
}

int32_t WriteSlotFile(const char* path, const char* tempPath, const float* values) {
    uint8_t bytes[SLOT_FILE_BYTES];
    int32_t p = 0;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        PutLeFloat(bytes, &p, values[s]);
    return ReplaceFile(path, tempPath, bytes, p);
}

} // namespace

void ReadGainFile() {
    ReadSlotFile(GAIN_PATH, Calibration.Gain);
}

int32_t WriteGainFile() {
    return WriteSlotFile(GAIN_PATH, GAIN_TEMP_PATH, Calibration.Gain);
}

void ReadTsysFile() {
    ReadSlotFile(TSYS_PATH, Calibration.Tsys);
}

int32_t WriteTsysFile() {
    return WriteSlotFile(TSYS_PATH, TSYS_TEMP_PATH, Calibration.Tsys);
}
