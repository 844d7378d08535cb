// Fuzzes the parts of the definition upload (J7) over the frames and messages a host sends,
// taken from the input instead of the link: after a first byte (bit 0: upload log on), a
// frame is a length byte and its data, a segmented message two length bytes and its data. The
// definitions and the log are written to memory; the parts run until the input is used up.
#include "hostlink/host_link.h"
#include "hostlink/mdf_upload.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const uint8_t* input_ = nullptr;
size_t size_ = 0;
size_t at_ = 0;

size_t Take(size_t n) {
    const size_t taken = n < size_ - at_ ? n : size_ - at_;
    at_ += taken;
    return taken;
}

} // namespace

// The link's side of the upload, replaced: frames and messages come from the input.
int32_t ReceiveUploadFrame(UploadCursor& cursor) {
    if (at_ >= size_) return 0; // the frame did not come
    const size_t n = input_[at_++] % (MAX_FRAME_DATA + 1);
    const size_t from = at_;
    const size_t got = Take(n);
    std::memcpy(HostLink.FrameBuffer, input_ + from, got);
    cursor = UploadCursor{};
    cursor.Data = HostLink.FrameBuffer;
    cursor.Length = int32_t(got);
    return 1;
}

void ReceiveUploadMessage(UploadCursor& cursor) {
    size_t n = 0;
    if (at_ + 2 <= size_) {
        n = size_t(input_[at_]) | size_t(input_[at_ + 1]) << 8;
        at_ += 2;
    }
    const size_t from = at_;
    const size_t got = Take(n);
    std::memcpy(HostLink.LongBuffer, input_ + from, got);
    HostLink.LongLength = int32_t(got);
    cursor = UploadCursor{};
    cursor.Data = HostLink.LongBuffer;
    cursor.Length = HostLink.LongLength;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 1) return 0;
    input_ = input;
    size_ = size;
    at_ = 1;
    char* fileBytes = nullptr;
    char* logBytes = nullptr;
    size_t fileSize = 0, logSize = 0;
    MdfUpload upload;
    upload.File = open_memstream(&fileBytes, &fileSize);
    upload.Log = input[0] & 1 ? open_memstream(&logBytes, &logSize) : nullptr;
    while (at_ < size_ && UploadDefinitionParts(upload)) {
        upload.SkyTipEnabled = 0;
    }
    std::fclose(upload.File);
    if (upload.Log) std::fclose(upload.Log);
    std::free(fileBytes);
    std::free(logBytes);
    return 0;
}
