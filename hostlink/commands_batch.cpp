// The batch of measurement definitions: names (F7, F8), length (J9), start (J8), deletion (E9).
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_files.h"
#include <cstring>

namespace {
constexpr const char* NAMES_PATH = "C:\\QRV\\F_NAMES.MDF";
constexpr const char* PARAMETERS_PATH = "C:\\QRV\\MEAS.PAR";
} // namespace

void CommandE9() {
    DeleteAllMdfs();
    Batch.MdfCount = 0;
    Batch.CurrentMdfIndex = -1;
    FileRemove(NAMES_PATH);
    FileRemove(PARAMETERS_PATH);
}

// Segmented: count k, then k NUL-terminated names. Applied only when all k names arrived;
// names keep at most 99 characters, and at most 100 names are kept.
void CommandF7() {
    ReceiveSegmented();
    const uint8_t* data = HostLink.LongBuffer;
    const int32_t length = HostLink.LongLength;
    if (length < 1) return;
    const int32_t count = data[0];
    // First make sure that every name arrived whole.
    int32_t at = 1;
    for (int32_t i = 0; i < count; ++i) {
        const void* nul = at < length ? std::memchr(data + at, 0, size_t(length - at)) : nullptr;
        if (!nul) return;
        at = int32_t(static_cast<const uint8_t*>(nul) - data) + 1;
    }
    Batch.MdfCount = count < MDF_MAX_NAMES ? count : MDF_MAX_NAMES;
    at = 1;
    for (int32_t i = 0; i < Batch.MdfCount; ++i) {
        const int32_t size = int32_t(std::strlen(reinterpret_cast<const char*>(data + at)));
        const int32_t kept = size < MDF_NAME_BYTES - 1 ? size : MDF_NAME_BYTES - 1;
        std::memcpy(Batch.MdfNames[i], data + at, size_t(kept));
        Batch.MdfNames[i][kept] = '\0';
        at += size + 1;
    }
    WriteMdfNames();
}

void CommandF8() {
    uint8_t* out = HostLink.LongBuffer;
    int32_t p = 0;
    const int32_t count = Batch.MdfCount < 0               ? 0
                          : Batch.MdfCount > MDF_MAX_NAMES ? MDF_MAX_NAMES
                                                           : Batch.MdfCount;
    PutUint8(out, &p, count);
    for (int32_t i = 0; i < count; ++i)
        PutBytes(out, &p, Batch.MdfNames[i],
                 int32_t(strnlen(Batch.MdfNames[i], MDF_NAME_BYTES - 1)) + 1);
    PutBytes(out, &p, Batch.BatchFileName,
             int32_t(strnlen(Batch.BatchFileName, MDF_BATCH_NAME_BYTES - 1)) + 1);
    SendSegmented(p);
}

// The number of passes through the batch: the run repeats the batch this many times.
void CommandJ9() {
    if (HostLink.CommandLength < 6) return;
    Batch.BatchRepetitions = GetInt32(HostLink.CommandBuffer, 2);
}

void CommandJ8() {
    State.OperatingMode = MODE_MEASUREMENT_REQUESTED;
}
