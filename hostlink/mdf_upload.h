// The pieces of the definition upload (J7): the frames and segmented messages of one
// definition, each written to the definition file in its file layout and to the upload log.
#pragma once

#include "hostlink/host_link.h"
#include <cstdint>
#include <cstdio>

// What one frame can carry: a name of this many bytes, this many floats.
constexpr int32_t MAX_FRAME_NAME = MAX_FRAME_DATA;
constexpr int32_t MAX_FRAME_FLOATS = MAX_FRAME_DATA / 4;

// The definition file and the upload log (null: logging off) of the definition in progress.
struct MdfUpload {
    std::FILE* File = nullptr;
    std::FILE* Log = nullptr;
    int32_t WriteFailed = 0;
    // Fields that decide what later parts hold.
    int32_t SkyTipEnabled = 0;
};

// Fields taken from the data of one frame or message, in order. A frame that ends before its
// fields is a failed frame (Short is set); a segmented message is used as far as it arrived.
struct UploadCursor {
    const uint8_t* Data = nullptr;
    int32_t Length = 0;
    int32_t Position = 0;
    int32_t Short = 0;
};

int32_t TakeInt(UploadCursor& cursor);
float TakeFloat(UploadCursor& cursor);
int32_t TakeByte(UploadCursor& cursor);
int32_t CursorAtEnd(const UploadCursor& cursor);

void WriteUploadInt(MdfUpload& upload, int32_t value);
void WriteUploadFloat(MdfUpload& upload, float value);
void WriteUploadBytes(MdfUpload& upload, const void* bytes, int32_t n);

// Each receives its frame (or message) from the host and writes it; 0 when a frame did not
// come or is too short for its fields.
int32_t UploadProductsAndName(MdfUpload& upload);
int32_t UploadTimeAndStorage(MdfUpload& upload);
int32_t UploadScanDefinition(MdfUpload& upload);
int32_t UploadCalibrations(MdfUpload& upload);
int32_t UploadSkyTipping(MdfUpload& upload);
int32_t UploadRepeatAndBoundaryPeriod(MdfUpload& upload);
int32_t UploadTmrModel(MdfUpload& upload);
int32_t UploadRecording(MdfUpload& upload);
int32_t UploadRetrievals(MdfUpload& upload);
int32_t UploadBoundaryLayer(MdfUpload& upload);
// All parts of one definition in the order the host sends them; 0 at the first that failed.
int32_t UploadDefinitionParts(MdfUpload& upload);

// One frame from the host into FrameBuffer: the cursor over its data, 0 when none came.
int32_t ReceiveUploadFrame(UploadCursor& cursor);
// One segmented message into LongBuffer: the cursor over what arrived.
void ReceiveUploadMessage(UploadCursor& cursor);
