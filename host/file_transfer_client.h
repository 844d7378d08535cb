// Listings and downloads over the link: the instrument's name table with sizes (E3, G1, T7)
// and the download of one file (G4, T2 blocks, G5), plain or stored ("M:").
#pragma once

#include "host/instrument_client.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qrvhost {

struct ListedFile {
    std::string name; // as listed: "LV0.TMP", "M:21031512.BRT"
    int32_t size = 0;
};

// Lists a directory (0 data, 1 installation, 2 root): the names only (E3).
std::vector<std::string> ListNames(InstrumentClient& client, int selector);
// The size of entry `index` of the last listing (G1).
int32_t ListedSize(InstrumentClient& client, int32_t index);
// Lists a directory and asks the size of every entry.
std::vector<ListedFile> ListFiles(InstrumentClient& client, int selector);
// The total size of the chosen entries of the last listing (T7).
int32_t TotalSize(InstrumentClient& client, const std::vector<int32_t>& indices);

// Called after every block: bytes so far and the size the instrument told.
using DownloadProgress = std::function<void(int64_t done, int64_t size)>;
// Downloads one file: as many bytes as G4 tells (a name the instrument does not have gives
// size 0). Throws LinkError when the link fails or a block comes short.
Bytes DownloadFile(InstrumentClient& client, int selector, const std::string& name,
                   const DownloadProgress& progress = {});

// The local file name for a listed name: without "M:", and no directory parts; empty when the
// name cannot be one.
std::string LocalFileName(const std::string& listedName);

} // namespace qrvhost
