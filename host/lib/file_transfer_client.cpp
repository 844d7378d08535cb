/*
 * Lists and fetches the instrument's files through request and reply exchanges on a client owned
 * by the caller. A listing gives names, whose positions then serve as indices for asking sizes. A
 * download is a sequence that must stay in order: G4 names the file and returns its size, T2 is
 * repeated for the blocks, and G5 ends it.
 */
#include "host/file_transfer_client.h"
#include "host/byte_reader.h"
#include "host/data_file_reader.h"

namespace qrvhost {

namespace {

constexpr int BLOCK = 251; // the data of one frame

// Least significant byte first, whatever the host's byte order: 258 becomes 2, 1, 0, 0.
Bytes Int32Bytes(int32_t v) {
    const uint32_t u = uint32_t(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

int32_t Int32Reply(const Bytes& reply, const char* what) {
    ByteReader r(reply, what);
    const int32_t v = r.i32("int32");
    r.expectEnd();
    return v;
}

} // namespace

std::vector<std::string> ListNames(InstrumentClient& client, int selector) {
    const uint8_t parameter = uint8_t(selector);
    return ParseNameListing(client.request('E', '3', {&parameter, 1}, ReplyKind::Segmented));
}

int32_t ListedSize(InstrumentClient& client, int32_t index) {
    return Int32Reply(client.request('G', '1', Int32Bytes(index), ReplyKind::Frame), "G1 reply");
}

std::vector<ListedFile> ListFiles(InstrumentClient& client, int selector) {
    std::vector<ListedFile> files;
    int32_t index = 0;
    for (std::string& name : ListNames(client, selector)) {
        // The index counts along with the names, so the listing must not be sorted or filtered
        // before the sizes are asked.
        const int32_t size = ListedSize(client, index++);
        files.push_back({std::move(name), size});
    }
    return files;
}

int32_t TotalSize(InstrumentClient& client, const std::vector<int32_t>& indices) {
    Bytes message;
    for (int32_t i : indices)
        for (uint8_t b : Int32Bytes(i))
            message.push_back(b);
    const uint16_t k = uint16_t(indices.size());
    const uint8_t count[2] = {uint8_t(k), uint8_t(k >> 8)};
    return Int32Reply(client.request('T', '7', count, ReplyKind::Frame, {}, message), "T7 reply");
}

Bytes DownloadFile(InstrumentClient& client, int selector, const std::string& name,
                   const DownloadProgress& progress) {
    Bytes parameters{uint8_t(selector)};
    parameters.insert(parameters.end(), name.begin(), name.end());
    parameters.push_back(0);
    const int32_t size =
        Int32Reply(client.request('G', '4', parameters, ReplyKind::Frame), "G4 reply");
    Bytes content;
    content.reserve(size_t(size > 0 ? size : 0));
    try {
        while (int64_t(content.size()) < size) {
            const int64_t left = size - int64_t(content.size());
            // The last block asks only for the remainder: a size of 600 is fetched as 251, 251 and
            // 98 bytes. A size of zero or less skips the loop.
            const uint8_t n = uint8_t(left < BLOCK ? left : BLOCK);
            const Bytes block = client.request('T', '2', {&n, 1}, ReplyKind::Frame);
            if (block.size() != n)
                throw LinkError(name + ": block of " + std::to_string(block.size()) +
                                " bytes where " + std::to_string(int(n)) + " were asked, at byte " +
                                std::to_string(content.size()) + " of " + std::to_string(size));
            content.insert(content.end(), block.begin(), block.end());
            if (progress) progress(int64_t(content.size()), size);
        }
    } catch (...) {
        // G5 is sent after a failure too, including an exception from the progress callback. A
        // LinkError from G5 itself is dropped so that the caller sees the first error.
        try {
            client.request('G', '5', {}, ReplyKind::None);
        } catch (const LinkError&) {
        }
        throw;
    }
    client.request('G', '5', {}, ReplyKind::None);
    return content;
}

// An empty result means that the listed name cannot serve as a plain file name in a local
// directory, so callers must test for it.
std::string LocalFileName(const std::string& listedName) {
    std::string name = listedName.rfind("M:", 0) == 0 ? listedName.substr(2) : listedName;
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos || name.find('\0') != std::string::npos)
        return "";
    return name;
}

} // namespace qrvhost
