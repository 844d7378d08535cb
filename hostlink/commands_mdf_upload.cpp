// The upload of a batch of measurement definitions (J7): the batch header, then for each
// definition its frames and segmented messages, written to "C:\QRV\MDF<i>" in the file layout
// of a definition and, with logging on, to the upload log COM.LOG.
//
// A definition whose frames stop arriving (or arrive too short for their fields) is dropped,
// together with the definition of that number from an earlier batch, and the upload ends there,
// the log closed: no file stays open and no definition stays half written. After a complete upload
// the definitions numbered beyond the new batch, left from an earlier one, are deleted, so that the
// batch is what the host sent.
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/mdf_upload.h"
#include "measure/mdf_log.h"
#include "measure/measurement_files.h"
#include <cstring>

namespace {

constexpr const char* UPLOAD_LOG_PATH = "C:\\QRV\\QRVDATA\\COM.LOG";
constexpr const char* UPLOAD_TEMP_PATH = "C:\\QRV\\MDF.TMP";
constexpr const char* SINGLE_DEFINITION = "No Batch (single MDF)";

// Written beside the definition and renamed over it when complete, so that neither a failed
// upload nor a restart in the middle leaves a half-written definition under its number.
int32_t UploadDefinition(int n, std::FILE* log) {
    char path[32];
    MdfPath(n, path);
    MdfUpload upload;
    upload.Log = log;
    upload.File = FileOpen(UPLOAD_TEMP_PATH, "w+b");
    if (!upload.File) {
        DeleteMdf(n);
        return 0;
    }
    const int32_t complete = UploadDefinitionParts(upload);
    const int32_t closed = FileClose(upload.File) == 0;
    if (!complete || !closed || upload.WriteFailed || FileRename(UPLOAD_TEMP_PATH, path) != 0) {
        FileRemove(UPLOAD_TEMP_PATH);
        DeleteMdf(n);
        return 0;
    }
    MdfLogText(log, "fclose(MDFstream)");
    return 1;
}

// Batch header: count k, name length L, L bytes of name.
int32_t ReceiveBatchHeader(int32_t* count, std::FILE* log) {
    UploadCursor c;
    if (!ReceiveUploadFrame(c)) return 0;
    *count = TakeByte(c);
    const int32_t length = TakeByte(c);
    if (c.Short || c.Length < 2 + length) return 0;
    char* name = Batch.BatchFileName;
    if (length == 0) {
        std::strcpy(name, SINGLE_DEFINITION);
    } else {
        std::memcpy(name, c.Data + 2, size_t(length));
        name[length] = '\0';
    }
    MdfLogLine(log, "Batch File: %s", name);
    MdfLogLine(log, "Anzahl MDFs: %d", *count);
    return 1;
}

} // namespace

int32_t UploadDefinitionParts(MdfUpload& upload) {
    return UploadProductsAndName(upload) && UploadTimeAndStorage(upload) &&
           UploadScanDefinition(upload) && UploadCalibrations(upload) && UploadSkyTipping(upload) &&
           UploadRepeatAndBoundaryPeriod(upload) && UploadTmrModel(upload) &&
           UploadRecording(upload) && UploadRetrievals(upload) && UploadBoundaryLayer(upload);
}

void CommandJ7() {
    std::FILE* log = State.LoggingEnabled ? FileOpen(UPLOAD_LOG_PATH, "w+b") : nullptr;
    int32_t count = 0;
    int32_t complete = ReceiveBatchHeader(&count, log);
    for (int32_t i = 1; complete && i <= count; ++i) {
        MdfLogLine(log, "MDF Nr.: %d", i);
        complete = UploadDefinition(i, log);
    }
    if (log) FileClose(log);
    if (!complete) return;
    for (int n = count + 1; DeleteMdf(n); ++n) {
    }
}
