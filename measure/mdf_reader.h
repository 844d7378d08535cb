// Reading the little-endian fields of a definition file. A field that the file does not hold in
// full is left unchanged; once the end is reached every further read fails at once.
#pragma once

#include <cstdint>
#include <cstdio>

struct MdfReader {
    std::FILE* File = nullptr;
    int Ended = 0;
};

int ReadMdfInt(MdfReader& reader, int32_t* value);
int ReadMdfFloat(MdfReader& reader, float* value);
int ReadMdfByte(MdfReader& reader, char* value);
// Reads `count` int32/float arrays element by element into `values`.
void ReadMdfInts(MdfReader& reader, int32_t* values, int32_t count);
void ReadMdfFloats(MdfReader& reader, float* values, int32_t count);
// Passes over `count` 4-byte values (the surplus of a clamped count).
void SkipMdfWords(MdfReader& reader, int64_t count);

// A count from the file limited to 0..maximum.
int32_t ClampMdfCount(int32_t count, int32_t maximum);
// How many values of a count lie beyond its table (0 for counts that fit or are negative).
int64_t MdfSurplus(int32_t count, int32_t maximum);
