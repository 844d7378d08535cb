// Where the definition upload takes its frames and messages from: the host link.
#include "hostlink/host_link.h"
#include "hostlink/mdf_upload.h"

int32_t ReceiveUploadFrame(UploadCursor& cursor) {
    int32_t n = 0;
    int32_t kind = 0;
    if (!ReceiveFrame(HostLink.FrameBuffer, &n, &kind)) return 0;
    cursor = UploadCursor{};
    cursor.Data = HostLink.FrameBuffer;
    cursor.Length = n;
    return 1;
}

void ReceiveUploadMessage(UploadCursor& cursor) {
    ReceiveSegmented();
    cursor = UploadCursor{};
    cursor.Data = HostLink.LongBuffer;
    cursor.Length = HostLink.LongLength;
}
