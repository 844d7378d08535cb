// ABSCAL.HIS: every saved calibration, appended as a length-prefixed record after a count.
#include "acq/calibration.h"
#include "acq/calibration_record.h"
#include "core/platform/platform.h"
#include <cstdio>

namespace {

constexpr long COUNT_OFFSET = 4;

bool WriteRecord(std::FILE* f, const uint8_t* record, int32_t length) {
    uint8_t prefix[4];
    int32_t p = 0;
    PutLeInt32(prefix, &p, length);
    return std::fwrite(prefix, 1, 4, f) == 4 &&
           std::fwrite(record, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
}

int32_t CreateHistory(const uint8_t* record, int32_t length) {
    std::FILE* f = FileOpen(ABSCAL_HISTORY_PATH, "w+b");
    if (!f) return 0;
    uint8_t head[8];
    int32_t p = 0;
    PutLeInt32(head, &p, ABSCAL_HISTORY_MAGIC);
    PutLeInt32(head, &p, 1);
    bool ok = std::fwrite(head, 1, 8, f) == 8 && WriteRecord(f, record, length);
    ok = FileClose(f) == 0 && ok;
    return ok ? 1 : 0;
}

} // namespace

int32_t AppendCalibrationHistory() {
    uint8_t record[CALIBRATION_RECORD_MAX_BYTES];
    const int32_t length = EncodeCalibrationRecord(RecordFromCalibrationSet(), record);
    std::FILE* f = FileOpen(ABSCAL_HISTORY_PATH, "r+b");
    if (!f) return CreateHistory(record, length);
    // A file too short to hold its count holds no record either: it starts over.
    if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) < 8) {
        FileClose(f);
        return CreateHistory(record, length);
    }
    // The record goes first and the count after it, so that a cut in between leaves every
    // record readable.
    bool ok = std::fseek(f, 0, SEEK_END) == 0 && WriteRecord(f, record, length);
    uint8_t countBytes[4] = {};
    int32_t count = 0;
    if (ok && std::fseek(f, COUNT_OFFSET, SEEK_SET) == 0 && std::fread(countBytes, 1, 4, f) == 4)
        count = GetLeInt32(countBytes, 0);
    int32_t p = 0;
    PutLeInt32(countBytes, &p, count + 1);
    ok = ok && std::fseek(f, COUNT_OFFSET, SEEK_SET) == 0 && std::fwrite(countBytes, 1, 4, f) == 4;
    ok = FileClose(f) == 0 && ok;
    return ok ? 1 : 0;
}
