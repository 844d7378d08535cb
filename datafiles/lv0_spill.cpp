// The detector-voltage image holds LV0_RECORDS_IN_MEMORY records; older ones wait in
// C:\QRV\QRVDATA\LV0.TMP, which becomes the file's content when it is completed. Each spill is
// written at the end of what the earlier spills wrote, so a failed one can be repeated.
#include "core/platform/platform.h"
#include "datafiles/data_file_images.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include <cstdio>

namespace {

constexpr const char* SPILL_PATH = "C:\\QRV\\QRVDATA\\LV0.TMP";

// Writes the image at the end of the spilled part; 1 when all of it was written.
bool WriteImageToSpill(std::FILE* f, DataFileImageState& lv0) {
    return std::fseek(f, lv0.SpilledBytes, SEEK_SET) == 0 &&
           std::fwrite(DataFileBytes(DATA_KIND_LV0), 1, size_t(lv0.Length), f) ==
               size_t(lv0.Length);
}

} // namespace

void BeginLv0Spill() {
    DataFileImageState& lv0 = DataFiles.Images[DATA_KIND_LV0];
    lv0.Spilled = 0;
    lv0.SpilledBytes = 0;
}

void SpillLv0IfFull() {
    DataFileImageState& lv0 = DataFiles.Images[DATA_KIND_LV0];
    if (lv0.RecordsInImage < LV0_RECORDS_IN_MEMORY) return;
    std::FILE* f = FileOpen(SPILL_PATH, lv0.Spilled ? "r+b" : "w+b");
    if (!f) return;
    bool ok = WriteImageToSpill(f, lv0);
    ok = std::fflush(f) == 0 && ok;
    ok = FileClose(f) == 0 && ok;
    if (!ok) return; // the image stays full; the records that follow find no room
    lv0.Spilled = 1;
    lv0.SpilledBytes += lv0.Length;
    lv0.Length = 0;
    lv0.RecordsInImage = 0;
}

std::FILE* CompleteLv0Spill(int32_t* length) {
    DataFileImageState& lv0 = DataFiles.Images[DATA_KIND_LV0];
    std::FILE* f = FileOpen(SPILL_PATH, "r+b");
    if (!f) return nullptr;
    uint8_t samples[4];
    StoreInt32(samples, lv0.Samples);
    bool ok = WriteImageToSpill(f, lv0) && std::fseek(f, 4, SEEK_SET) == 0 &&
              std::fwrite(samples, 1, 4, f) == 4 && std::fflush(f) == 0;
    if (!ok) {
        FileClose(f);
        return nullptr;
    }
    *length = lv0.SpilledBytes + lv0.Length;
    return f;
}
