// The host's side of uploads (C2, T1, C1), file sizes (G4, G5), the bare name table (E3),
// deletions (E1, T3, T4), the role (T5) and the restart (J4). Downloads and listings with sizes
// are in file_transfer_client.h.
#pragma once

#include "host/instrument_client.h"

#include <chrono>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qrvhost {

// The instrument's directory selectors.
constexpr int DATA_DIRECTORY = 0;
constexpr int INSTALL_DIRECTORY = 1;
constexpr int ROOT_DIRECTORY = 2;
// The most file bytes one T1 frame carries: the frame's 251 data bytes less letter, sub and n.
constexpr size_t MAX_UPLOAD_BLOCK = 248;

// Called after each block with the bytes sent so far and the total.
using TransferProgress = std::function<void(size_t done, size_t total)>;

// Uploads the bytes as `name` in the selector's directory and completes the upload. Returns the
// size the instrument then reports for the file (G4), which is taken after the instrument has
// completed the upload: a size other than the bytes' means it kept no such file.
int64_t UploadFile(InstrumentClient& client, int selector, const std::string& name,
                   const std::vector<uint8_t>& bytes, const TransferProgress& progress = {},
                   size_t block = MAX_UPLOAD_BLOCK);
// G4 and G5: the size of a file as the instrument reports it (0 when it has none).
int64_t RemoteFileSize(InstrumentClient& client, int selector, const std::string& name);
// E3: the names of the selector's directory, in the instrument's order (the name table).
std::vector<std::string> ListDirectory(InstrumentClient& client, int selector);
// E1 with indices into the name table of the last listing.
void DeleteListedFiles(InstrumentClient& client, const std::vector<int32_t>& indices);
// T3, then T4 until the deletion has ended (or `timeout` passed: false).
bool DeleteAllData(InstrumentClient& client, std::chrono::seconds timeout);
void SetRole(InstrumentClient& client, bool slave, bool slavePresent);
// J4: the instrument stores its open data files and restarts.
void ResetInstrument(InstrumentClient& client);

} // namespace qrvhost
