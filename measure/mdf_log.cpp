/*
 * Writes log lines ending in CR LF, either formatted by vfprintf or as fixed text, with the YES/NO
 * choice built on the fixed-text writer.
 */
#include "measure/mdf_log.h"
#include <cstdarg>

void MdfLogLine(std::FILE* log, const char* format, ...) {
    if (!log) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputs("\r\n", log);
}

// The text is not a format here, so a percent sign in it is written unchanged.
void MdfLogText(std::FILE* log, const char* text) {
    if (!log) return;
    std::fputs(text, log);
    std::fputs("\r\n", log);
}

void MdfLogYesNo(std::FILE* log, int32_t value, const char* yes, const char* no) {
    MdfLogText(log, value ? yes : no);
}
