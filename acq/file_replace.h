// Replacing a file safely: the new contents go to a temporary file beside it, which then takes
// the old file's name in one step, so that a power cut leaves either the old or the new file.
#pragma once

#include <cstdint>

// 1 when the n bytes were written and the temporary file renamed over path; 0 otherwise (the
// old file is then untouched and the temporary file removed).
int32_t ReplaceFile(const char* path, const char* tempPath, const void* bytes, int32_t n);
// Reads up to max bytes of a file into buffer; the number read, or -1 when it cannot be opened.
int32_t ReadWholeFile(const char* path, uint8_t* buffer, int32_t max);
