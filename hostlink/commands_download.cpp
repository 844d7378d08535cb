// Downloads through the host link: open a file (G4), read it block by block (T2), close it (G5).
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "hostlink/command_handlers.h"
#include "hostlink/file_transfer.h"
#include "hostlink/host_file_names.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include <cstdio>
#include <cstring>

namespace {

// Opens TransferPath for reading; returns its length in bytes (0 when it cannot be opened).
int32_t OpenPlainFile() {
    std::FILE* f = FileOpen(Transfer.TransferPath, "rb");
    if (!f) return 0;
    long size = 0;
    if (std::fseek(f, 0, SEEK_END) != 0 || (size = std::ftell(f)) < 0 ||
        std::fseek(f, 0, SEEK_SET) != 0 || size > INT32_MAX) {
        FileClose(f);
        return 0;
    }
    Transfer.TransferFile = f;
    return int32_t(size);
}

// Opens the container of a stored file at the file's offset; returns its size (0 when the name
// is not in its list or the container cannot be read).
int32_t OpenStoredFile(const char* name) {
    char container[64];
    int32_t offset = 0, size = 0;
    if (!LocateStoredFile(name, container, sizeof container, &offset, &size)) return 0;
    std::FILE* f = FileOpen(container, "rb");
    if (!f) return 0;
    if (std::fseek(f, offset, SEEK_SET) != 0) {
        FileClose(f);
        return 0;
    }
    Transfer.TransferFile = f;
    Transfer.Remaining = size;
    return size;
}

} // namespace

// Parameters: selector (byte), zero-terminated name. Replies the int32 size.
void CommandG4() {
    State.HousekeepingEnabled = 0;
    // One transfer file at a time: a file left open by an earlier transfer is closed here, so
    // that a host that never sends G5 cannot use up the file handles, and an upload the host
    // left unfinished is abandoned.
    AbandonUpload();
    CloseTransferFile();

    int32_t size = 0;
    const uint8_t* p = HostLink.CommandBuffer + 2;
    const int32_t parameters = HostLink.CommandLength - 2;
    const void* end = parameters > 1 ? std::memchr(p + 1, '\0', size_t(parameters - 1)) : nullptr;
    if (end) {
        const char* name = reinterpret_cast<const char*>(p + 1);
        const int32_t kind = ClassifyHostFileName(name);
        if (kind == HOST_NAME_STORED) {
            // A stored data file: its bytes lie in the main container of its kind, from its
            // offset on. A name missing from its list opens nothing and has size 0.
            std::snprintf(Transfer.TransferPath, TRANSFER_PATH_SIZE, "%.*s", TRANSFER_PATH_SIZE - 1,
                          name);
            size = OpenStoredFile(name);
        } else if (kind == HOST_NAME_PLAIN &&
                   BuildHostFilePath(p[0], name, Transfer.TransferPath, TRANSFER_PATH_SIZE)) {
            size = OpenPlainFile();
        }
    }

    int32_t position = 0;
    PutInt32(HostLink.FrameBuffer, &position, size);
    if (SendFrame(HostLink.FrameBuffer, position, 0)) {
        Transfer.UploadCount = 0;
        Transfer.UploadOpen = 0;
    }
}

// Parameter: n (byte), at most one frame's data. Replies with the bytes read, which are fewer
// than n at the end of the file and none when no file is open.
void CommandT2() {
    int32_t n = HostLink.CommandLength >= 3 ? HostLink.CommandBuffer[2] : 0;
    if (n > MAX_FRAME_DATA) n = MAX_FRAME_DATA;
    int32_t got = 0;
    // A stored file ends where its container's next file begins.
    if (Transfer.Remaining >= 0 && n > Transfer.Remaining) n = Transfer.Remaining;
    if (Transfer.TransferFile)
        got = int32_t(std::fread(HostLink.FrameBuffer, 1, size_t(n), Transfer.TransferFile));
    if (Transfer.Remaining >= 0) Transfer.Remaining -= got;
    SendFrame(HostLink.FrameBuffer, got, 0);
}

void CommandG5() {
    CloseTransferFile();
}
