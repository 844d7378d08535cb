/*
 * Stores the logging setting as one flag file, so it outlives the program; disabling removes the
 * file if present.
 */
#include "core/platform/platform.h"
#include "measure/flag_files.h"
#include "measure/recovery.h"

namespace {
constexpr const char* LOGGING_PATH = "C:\\QRV\\FD.DAT";
}

int32_t LoggingFlagPresent() {
    return FlagFilePresent(LOGGING_PATH);
}

void EnableLogging() {
    CreateFlagFile(LOGGING_PATH);
}

void DisableLogging() {
    if (FlagFilePresent(LOGGING_PATH)) FileRemove(LOGGING_PATH);
}
