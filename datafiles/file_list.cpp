/*
 * Builds container paths and walks a file list, checking its entries against the container's
 * length. OpenFileList reads the count, NextFileListEntry moves the shared FileListReader past
 * sound entries only, and CloseFileList releases the file; FindStoredFile runs that sequence for
 * one name. The reader's counters outlive the close, and AppendToContainer uses them to decide on
 * a repair.
 */
#include "datafiles/file_list.h"
#include "core/platform/platform.h"
#include "datafiles/data_files.h"
#include "datafiles/image_bytes.h"
#include <cstdio>
#include <cstring>

void ContainerPaths(int32_t kind, bool second, char* dataPath, char* listPath) {
    const char* k = DataKindExtension(kind);
    const char* m = second ? "_M" : "";
    std::snprintf(dataPath, CONTAINER_PATH_BYTES, "C:\\QRV\\QRVDATA\\%s\\%s%s.DAT", k, k, m);
    std::snprintf(listPath, CONTAINER_PATH_BYTES, "C:\\QRV\\QRVDATA\\%s\\%s%s.FN", k, k, m);
}

int64_t StoredLength(const char* dosPath) {
    std::FILE* f = FileOpen(dosPath, "rb");
    if (!f) return -1;
    long n = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
    FileClose(f);
    return n;
}

namespace {

bool ReadInt32(std::FILE* f, int32_t* v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *v = LoadInt32(b);
    return true;
}

} // namespace

int32_t OpenFileList(const char* listPath, int64_t dataLength, FileListReader* reader) {
    *reader = FileListReader{};
    reader->DataLength = dataLength < 0 ? 0 : dataLength;
    reader->File = FileOpen(listPath, "rb");
    if (!reader->File) return 0;
    if (!ReadInt32(reader->File, &reader->Count)) {
        CloseFileList(reader);
        return 0;
    }
    return 1;
}

int32_t NextFileListEntry(FileListReader* r, FileListEntry* entry) {
    if (!r->File || r->Read >= r->Count) return 0;
    int32_t length = 0;
    if (!ReadInt32(r->File, &length) || length < 1 || length > FILE_LIST_NAME_BYTES) return 0;
    if (std::fread(entry->Name, 1, size_t(length), r->File) != size_t(length)) return 0;
    // The name ends at its terminator and nowhere before.
    if (entry->Name[length - 1] != '\0' || std::strlen(entry->Name) != size_t(length - 1)) return 0;
    if (!ReadInt32(r->File, &entry->Offset) || !ReadInt32(r->File, &entry->Size)) return 0;
    // Added in 64 bits, so a large offset and size cannot overflow. Gaps are accepted but overlaps
    // are not: after an entry ending at 100, offset 120 passes and 99 fails.
    const int64_t start = entry->Offset, end = start + entry->Size;
    if (entry->Offset < 0 || entry->Size < 0 || start < r->DataEnd || end > r->DataLength) return 0;
    r->DataEnd = end;
    r->Read += 1;
    // Length field, name with its NUL, then offset and size: a 13-byte name adds 25.
    r->SoundBytes += 4 + length + 8;
    return 1;
}

void CloseFileList(FileListReader* r) {
    if (r->File) FileClose(r->File);
    // Makes a second close do nothing and a further read return 0.
    r->File = nullptr;
}

int32_t FindStoredFile(int32_t kind, const char* name, FileListEntry* entry) {
    char dataPath[CONTAINER_PATH_BYTES], listPath[CONTAINER_PATH_BYTES];
    ContainerPaths(kind, false, dataPath, listPath);
    FileListReader reader;
    if (!OpenFileList(listPath, StoredLength(dataPath), &reader)) return 0;
    int32_t found = 0;
    // The first match wins. Without one, entry may hold data from another file, so use it only
    // when 1 is returned.
    while (!found && NextFileListEntry(&reader, entry))
        found = std::strcmp(entry->Name, name) == 0;
    CloseFileList(&reader);
    return found;
}
