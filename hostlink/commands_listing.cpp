// Listings for the host: the name table of a directory (E3), the size of one entry (G1) and
// the total size of chosen entries (T7).
#include "datafiles/storage.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include <cstring>

namespace {

// The listing reply (count, then the zero-terminated names) can outgrow the segment buffer:
// its segments are cut straight from the name table.
struct ListingCursor {
    int32_t entry = -1; // -1: the count field
    int32_t offset = 0; // byte within the current field
};

int32_t ListingLength() {
    int32_t n = 4;
    for (int32_t i = 0; i < DataFiles.NameCount; ++i)
        n += int32_t(std::strlen(ListedName(i))) + 1;
    return n;
}

int32_t TakeListingBytes(ListingCursor* c, uint8_t* out, int32_t max) {
    int32_t n = 0;
    uint8_t count[4];
    int32_t at = 0;
    PutInt32(count, &at, DataFiles.NameCount);
    while (n < max && c->entry < DataFiles.NameCount) {
        const uint8_t* field = count;
        int32_t length = 4;
        if (c->entry >= 0) {
            field = reinterpret_cast<const uint8_t*>(ListedName(c->entry));
            length = int32_t(std::strlen(ListedName(c->entry))) + 1;
        }
        while (n < max && c->offset < length)
            out[n++] = field[c->offset++];
        if (c->offset == length) c->entry += 1, c->offset = 0;
    }
    return n;
}

void SendListing() {
    const int32_t total = ListingLength();
    ListingCursor cursor;
    for (int32_t sent = 0; sent < total;) {
        const int32_t c = TakeListingBytes(&cursor, HostLink.FrameBuffer + 1, MAX_SEGMENT_BYTES);
        HostLink.FrameBuffer[0] = uint8_t(c);
        sent += c;
        HostLink.FrameBuffer[c + 1] = sent < total ? 1 : 0;
        SendFrame(HostLink.FrameBuffer, c + 2, 0);
    }
}

void ReplyInt32(int32_t value) {
    int32_t position = 0;
    PutInt32(HostLink.FrameBuffer, &position, value);
    SendFrame(HostLink.FrameBuffer, position, 0);
}

} // namespace

// Parameter: selector (byte). A selector other than 0, 1 or 2 lists nothing new: the reply is
// the table as it stands.
void CommandE3() {
    const int32_t selector = HostLink.CommandLength >= 3 ? HostLink.CommandBuffer[2] : -1;
    if (selector == SELECTOR_DATA) ListDataDirectory();
    if (selector == SELECTOR_INSTALLATION) ListInstallDirectory();
    if (selector == SELECTOR_ROOT) ListRoot();
    SendListing();
}

// Parameter: int32 index into the name table. Replies its size (0 outside the table).
void CommandG1() {
    int32_t size = 0;
    if (HostLink.CommandLength >= 6)
        size = StoredFileSize(ListedName(GetInt32(HostLink.CommandBuffer, 2)));
    ReplyInt32(size);
}

// Parameter: int16 k; then a segmented message of k int32 indices. Replies the total size of
// the chosen entries (indices that did not arrive or lie outside the table add nothing).
void CommandT7() {
    const int32_t k = HostLink.CommandLength >= 4 ? GetInt16(HostLink.CommandBuffer, 2) : 0;
    ReceiveSegmented();
    int64_t total = 0;
    for (int32_t i = 0; i < k && 4 * (i + 1) <= HostLink.LongLength; ++i)
        total += StoredFileSize(ListedName(GetInt32(HostLink.LongBuffer, 4 * i)));
    ReplyInt32(total > INT32_MAX ? INT32_MAX : int32_t(total));
}
