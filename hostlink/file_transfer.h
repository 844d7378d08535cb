// The file being downloaded or uploaded through the host link; at most one at a time.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t TRANSFER_PATH_SIZE = 256; // 255 characters and the terminator
constexpr int32_t UPLOAD_BUFFER_SIZE = 2000000;
constexpr int32_t UPLOAD_WRITE_PIECE = 10000;
// The name an upload is written under in its target's directory: no host name reaches it and
// listings skip it.
constexpr const char* UPLOAD_FILE_NAME = ".UPLOAD";

struct FileTransferState {
    char TransferPath[TRANSFER_PATH_SIZE] = {};
    std::FILE* TransferFile = nullptr;
    // Bytes of an upload collected but not yet written, and whether its target is open.
    int32_t UploadCount = 0;
    int32_t UploadOpen = 0;
    // An upload is written beside its target, under this name, and takes the target's name
    // only when the host completes it; empty while no upload has a target.
    char UploadPath[TRANSFER_PATH_SIZE] = {};
    // A block was lost (a disk write failed or a block's count disagreed with its frame).
    int32_t UploadBroken = 0;
    // 1 while T3 deletes all stored data.
    uint8_t DeletingData = 0;
    // Bytes of a stored data file left to read from its container; -1 for a plain file.
    int32_t Remaining = -1;
};

extern FileTransferState Transfer;
// Collects uploaded blocks before they are written. Kept apart from the state record, whose
// reset would otherwise build a copy of it; only its first UploadCount bytes mean anything.
extern uint8_t UploadBuffer[UPLOAD_BUFFER_SIZE];

void CloseTransferFile();
// Ends an upload that was not completed: its partly written file is closed and removed, the
// target stays as it was.
void AbandonUpload();
// Removes the partly written uploads a reset left behind (start-up).
void RemoveStrayUploads();
