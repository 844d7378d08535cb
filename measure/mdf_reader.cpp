/*
 * Decodes integers, floats and single bytes from a definition file that is already open. The word
 * readers share ReadWord, and the first short read sets Ended for all of them, so a caller can
 * make a long run of reads without checking each one. ClampMdfCount and MdfSurplus split a stored
 * count into the values to keep and those to skip.
 */
#include "measure/mdf_reader.h"
#include <cstring>

namespace {

int ReadWord(MdfReader& reader, unsigned char bytes[4]) {
    if (reader.Ended) return 0;
    if (std::fread(bytes, 1, 4, reader.File) != 4) {
        reader.Ended = 1;
        return 0;
    }
    return 1;
}

uint32_t LittleEndian(const unsigned char bytes[4]) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

} // namespace

int ReadMdfInt(MdfReader& reader, int32_t* value) {
    unsigned char bytes[4];
    if (!ReadWord(reader, bytes)) return 0;
    *value = static_cast<int32_t>(LittleEndian(bytes));
    return 1;
}

int ReadMdfFloat(MdfReader& reader, float* value) {
    unsigned char bytes[4];
    if (!ReadWord(reader, bytes)) return 0;
    const uint32_t word = LittleEndian(bytes);
    // Copies the bit pattern; a cast would convert the number instead. The word 0x3F800000 becomes
    // 1.0.
    std::memcpy(value, &word, 4);
    return 1;
}

int ReadMdfByte(MdfReader& reader, char* value) {
    if (reader.Ended) return 0;
    const int c = std::fgetc(reader.File);
    if (c == EOF) {
        reader.Ended = 1;
        return 0;
    }
    *value = static_cast<char>(c);
    return 1;
}

void ReadMdfInts(MdfReader& reader, int32_t* values, int32_t count) {
    for (int32_t i = 0; i < count && ReadMdfInt(reader, &values[i]); ++i) {
    }
}

void ReadMdfFloats(MdfReader& reader, float* values, int32_t count) {
    for (int32_t i = 0; i < count && ReadMdfFloat(reader, &values[i]); ++i) {
    }
}

// Stops at the end of the file, so an oversized count does not keep the loop running.
void SkipMdfWords(MdfReader& reader, int64_t count) {
    unsigned char bytes[4];
    for (int64_t i = 0; i < count && ReadWord(reader, bytes); ++i) {
    }
}

int32_t ClampMdfCount(int32_t count, int32_t maximum) {
    if (count < 0) return 0;
    return count > maximum ? maximum : count;
}

// For a count of 250 and a maximum of 200, ClampMdfCount gives 200 and this gives 50. Reading the
// first and skipping the second leaves the file at the next field.
int64_t MdfSurplus(int32_t count, int32_t maximum) {
    return count > maximum ? int64_t(count) - maximum : 0;
}
