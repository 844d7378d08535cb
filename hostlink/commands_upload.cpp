// Uploads through the host link: choose the target (C2), send its bytes (T1), complete or
// abandon it (C1). The bytes are written beside the target and take its name only when the
// upload completes, so an upload that is abandoned or breaks off leaves the target as it was.
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/file_transfer.h"
#include "hostlink/host_file_names.h"
#include "hostlink/host_link.h"
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr int UPLOAD_MESSAGE_ROW = 17;

bool SamePath(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Writes the collected bytes to the open upload file; 0 when the disk took fewer.
int32_t WriteUploadBuffer() {
    for (int32_t at = 0; at < Transfer.UploadCount; at += UPLOAD_WRITE_PIECE) {
        const int32_t n = Transfer.UploadCount - at < UPLOAD_WRITE_PIECE ? Transfer.UploadCount - at
                                                                         : UPLOAD_WRITE_PIECE;
        if (std::fwrite(UploadBuffer + at, 1, size_t(n), Transfer.TransferFile) != size_t(n))
            return 0;
    }
    Transfer.UploadCount = 0;
    return std::fflush(Transfer.TransferFile) == 0 ? 1 : 0;
}

// Opens the upload file on the first write; 0 when it cannot be created.
int32_t OpenUploadFile(const char* mode) {
    if (Transfer.UploadOpen) return 1;
    Transfer.TransferFile = FileOpen(Transfer.UploadPath, mode);
    if (!Transfer.TransferFile) return 0;
    Transfer.UploadOpen = 1;
    return 1;
}

void ShowUploadMessage(int colour, const char* text) {
    ShowText(1, UPLOAD_MESSAGE_ROW, COLOR_WHITE, "Upload: ");
    ShowText(9, UPLOAD_MESSAGE_ROW, colour, "%-60.60s", text);
}

// A new program takes the program's name only once its signature verifies; the one it replaces
// becomes the previous program.
void InstallProgram() {
    char reason[80] = {};
    if (VerifyProgramFile(Transfer.UploadPath, reason, int(sizeof reason)) != 1) {
        FileRemove(Transfer.UploadPath);
        char text[100];
        std::snprintf(text, sizeof text, "QRV.EXE refused: %s", reason);
        ShowUploadMessage(COLOR_LIGHT_RED, text);
        return;
    }
    if (FileExists(PROGRAM_PATH)) {
        SetReadOnly(PREVIOUS_PROGRAM_PATH, false);
        FileRemove(PREVIOUS_PROGRAM_PATH);
        FileRename(PROGRAM_PATH, PREVIOUS_PROGRAM_PATH);
    }
    if (FileRename(Transfer.UploadPath, PROGRAM_PATH) != 0) {
        FileRemove(Transfer.UploadPath);
        FileRename(PREVIOUS_PROGRAM_PATH, PROGRAM_PATH);
        ShowUploadMessage(COLOR_LIGHT_RED, "QRV.EXE could not be installed");
        return;
    }
    ShowUploadMessage(COLOR_LIGHT_GREEN, "QRV.EXE verified, runs at the next start");
}

void InstallFile() {
    if (FileExists(Transfer.TransferPath)) SetReadOnly(Transfer.TransferPath, false);
    if (FileRename(Transfer.UploadPath, Transfer.TransferPath) != 0)
        FileRemove(Transfer.UploadPath);
}

// Writes what is left, closes the file and gives it the target's name.
void CompleteUpload() {
    const int32_t written = !Transfer.UploadBroken && OpenUploadFile("w+b") && WriteUploadBuffer();
    CloseTransferFile();
    Transfer.UploadOpen = 0;
    if (!written) {
        FileRemove(Transfer.UploadPath);
        ShowUploadMessage(COLOR_LIGHT_RED, "incomplete, target left as it was");
    } else if (SamePath(Transfer.TransferPath, PROGRAM_PATH)) {
        InstallProgram();
    } else {
        InstallFile();
    }
    Transfer.UploadPath[0] = '\0';
    Transfer.UploadCount = 0;
}

} // namespace

// Parameters: selector (byte), zero-terminated name. A name that is not a plain file of the
// selector's directory, or the installation's verification key, gives the upload no target.
void CommandC2() {
    AbandonUpload();
    CloseTransferFile();
    State.HousekeepingEnabled = 0;
    Transfer.UploadBroken = 0;
    Transfer.TransferPath[0] = '\0';

    const uint8_t* p = HostLink.CommandBuffer + 2;
    const int32_t parameters = HostLink.CommandLength - 2;
    if (parameters < 2 || !std::memchr(p + 1, '\0', size_t(parameters - 1))) return;
    const int32_t selector = p[0];
    const char* name = reinterpret_cast<const char*>(p + 1);
    if (!BuildHostFilePath(selector, name, Transfer.TransferPath, TRANSFER_PATH_SIZE)) return;
    if (SamePath(Transfer.TransferPath, PROGRAM_KEY_PATH)) {
        Transfer.TransferPath[0] = '\0';
        return;
    }
    std::snprintf(Transfer.UploadPath, TRANSFER_PATH_SIZE, "%s%s", SelectorDirectory(selector),
                  UPLOAD_FILE_NAME);
    FileRemove(Transfer.UploadPath);
}

// Parameters: n (byte), n bytes. A block whose count disagrees with the frame breaks the upload:
// its completion then leaves the target as it was.
void CommandT1() {
    if (!Transfer.UploadPath[0] || HostLink.CommandLength < 3) return;
    const int32_t n = HostLink.CommandBuffer[2];
    if (n != HostLink.CommandLength - 3) {
        Transfer.UploadBroken = 1;
        return;
    }
    if (Transfer.UploadBroken) return;
    if (Transfer.UploadCount + n > UPLOAD_BUFFER_SIZE) {
        if (!OpenUploadFile("wb") || !WriteUploadBuffer()) {
            Transfer.UploadBroken = 1;
            return;
        }
    }
    std::memcpy(UploadBuffer + Transfer.UploadCount, HostLink.CommandBuffer + 3, size_t(n));
    Transfer.UploadCount += n;
}

// Parameter: flag (byte): 1 completes the upload, 0 abandons it.
void CommandC1() {
    if (!Transfer.UploadPath[0] || HostLink.CommandLength < 3) return;
    if (HostLink.CommandBuffer[2] == 1)
        CompleteUpload();
    else
        AbandonUpload();
}
