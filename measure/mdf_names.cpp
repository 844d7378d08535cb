/*
 * Loads and stores the list of definition names held in the shared Batch state. On disk the list
 * is a count followed by entries, each a length and that many bytes, with all numbers as
 * little-endian 32-bit words. Reading and writing both limit the count to 0..MDF_MAX_NAMES, so
 * neither runs past the MdfNames table.
 */
#include "core/platform/platform.h"
#include "measure/measurement_files.h"
#include <cstdio>
#include <cstring>

BatchState Batch;

namespace {

constexpr const char* NAMES_PATH = "C:\\QRV\\F_NAMES.MDF";

int ReadInt(std::FILE* f, int32_t* value) {
    unsigned char b[4];
    // The word is built from single bytes, so the result does not depend on the machine's byte
    // order. A short read leaves the value untouched.
    if (std::fread(b, 1, 4, f) != 4) return 0;
    *value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                  uint32_t(b[3]) << 24);
    return 1;
}

int WriteInt(std::FILE* f, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}

// One entry: length, then that many bytes; the slot keeps at most 99 and always ends in NUL.
int ReadNameEntry(std::FILE* f, char* slot) {
    int32_t length = 0;
    if (!ReadInt(f, &length)) return 0;
    std::memset(slot, 0, MDF_NAME_BYTES);
    // Bytes that do not fit are still consumed, otherwise the next entry would start in the middle
    // of this name. A length of 120 keeps 99 bytes and drops 21; zero or less gives an empty name.
    for (int32_t i = 0; i < length; ++i) {
        const int c = std::fgetc(f);
        if (c == EOF) return 0;
        if (i < MDF_NAME_BYTES - 1) slot[i] = static_cast<char>(c);
    }
    return 1;
}

} // namespace

void ReadMdfNames() {
    std::FILE* f = FileOpen(NAMES_PATH, "rb");
    if (!f) {
        Batch.MdfCount = 0;
        Batch.CurrentMdfIndex = -1;
        return;
    }
    int32_t count = 0;
    // With fewer than four bytes in the file, count keeps its 0 and the list is empty.
    ReadInt(f, &count);
    if (count > MDF_MAX_NAMES) count = MDF_MAX_NAMES;
    if (count < 0) count = 0;
    Batch.MdfCount = count;
    for (int32_t i = 0; i < count; ++i)
        if (!ReadNameEntry(f, Batch.MdfNames[i])) break;
    FileClose(f);
}

int32_t WriteMdfNames() {
    std::FILE* f = FileOpen(NAMES_PATH, "w+b");
    if (!f) return 0;
    const int32_t count = Batch.MdfCount < 0               ? 0
                          : Batch.MdfCount > MDF_MAX_NAMES ? MDF_MAX_NAMES
                                                           : Batch.MdfCount;
    bool ok = WriteInt(f, count);
    for (int32_t i = 0; i < count; ++i) {
        // The stored length includes the NUL: "ABC" is written as 4 and four bytes. The limit
        // given to strnlen keeps the length within the 100-byte slot.
        const int32_t length = int32_t(strnlen(Batch.MdfNames[i], MDF_NAME_BYTES - 1)) + 1;
        ok = ok && WriteInt(f, length) &&
             std::fwrite(Batch.MdfNames[i], 1, size_t(length), f) == size_t(length);
    }
    // Buffered bytes may be written only on closing, so a failed close also counts as a failed
    // write.
    if (FileClose(f) != 0) ok = false;
    return ok ? 1 : 0;
}
