// Writing the labelled lines of the definition logs (COM_READ.LOG, COM.LOG). Every writer
// does nothing when the log is not open.
#pragma once

#include <cstdint>
#include <cstdio>

// One line from a printf format; CR LF is appended.
void MdfLogLine(std::FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// One line of fixed text.
void MdfLogText(std::FILE* log, const char* text);
// The "YES" line when the value is not 0, else the "NO" line.
void MdfLogYesNo(std::FILE* log, int32_t value, const char* yes, const char* no);
