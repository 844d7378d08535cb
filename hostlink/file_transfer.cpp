#include "hostlink/file_transfer.h"
#include "core/platform/platform.h"
#include "hostlink/host_file_names.h"
#include <cstdio>
#include <cstring>

FileTransferState Transfer;
uint8_t UploadBuffer[UPLOAD_BUFFER_SIZE];

void CloseTransferFile() {
    if (Transfer.TransferFile) FileClose(Transfer.TransferFile);
    Transfer.TransferFile = nullptr;
    Transfer.Remaining = -1;
}

void AbandonUpload() {
    if (Transfer.UploadOpen) CloseTransferFile();
    if (Transfer.UploadPath[0]) FileRemove(Transfer.UploadPath);
    Transfer.UploadPath[0] = '\0';
    Transfer.UploadOpen = 0;
    Transfer.UploadCount = 0;
}

void RemoveStrayUploads() {
    for (int32_t selector = 0; SelectorDirectory(selector); ++selector) {
        char path[TRANSFER_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s%s", SelectorDirectory(selector), UPLOAD_FILE_NAME);
        FileRemove(path);
    }
}
