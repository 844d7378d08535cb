// The file being downloaded or uploaded through the host link; at most one at a time.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t TRANSFER_PATH_SIZE = 256; // 255 characters and the terminator

struct FileTransferState {
    char TransferPath[TRANSFER_PATH_SIZE] = {};
    std::FILE* TransferFile = nullptr;
    // Bytes of an upload collected but not yet written, and whether its target is open.
    int32_t UploadCount = 0;
    int32_t UploadOpen = 0;
    // Bytes of a stored data file left to read from its container; -1 for a plain file.
    int32_t Remaining = -1;
};

extern FileTransferState Transfer;
