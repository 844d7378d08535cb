/*
 * Carries out file and control commands on the instrument through an InstrumentClient: uploading,
 * sizing, listing and deleting files, setting the role and resetting. Each function is a short
 * fixed sequence of two-character commands and keeps no state of its own. Link failures surface as
 * LinkError, replies of the wrong shape as DecodeError.
 */
#include "host/upload_client.h"
#include "host/link_error.h"

#include <thread>

namespace qrvhost {

namespace {

// Built by position: GCC's bounds warning misfires on inserts into a one-byte vector.
Bytes WithLead(uint8_t lead, const uint8_t* bytes, size_t n, bool terminate) {
    // The vector starts zeroed, so the optional extra byte at the end is already the terminating
    // NUL.
    Bytes p(1 + n + (terminate ? 1 : 0), 0);
    p[0] = lead;
    for (size_t i = 0; i < n; ++i)
        p[1 + i] = bytes[i];
    return p;
}

Bytes NameParameters(int selector, const std::string& name) {
    return WithLead(uint8_t(selector), reinterpret_cast<const uint8_t*>(name.data()), name.size(),
                    true);
}

// Assembles four bytes, lowest first, as unsigned values to avoid shifting into the sign bit: 10
// 01 00 00 is 272. The caller checks that four bytes exist.
int32_t Int32At(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

} // namespace

// C2 names the target, T1 carries the blocks and C1 with 1 completes the file. The result is the
// size the instrument then reports, not the number of bytes sent, so the caller can compare the
// two.
int64_t UploadFile(InstrumentClient& client, int selector, const std::string& name,
                   const std::vector<uint8_t>& bytes, const TransferProgress& progress,
                   size_t block) {
    if (block == 0 || block > MAX_UPLOAD_BLOCK)
        throw LinkError("an upload block holds 1 to 248 bytes");
    client.request('C', '2', NameParameters(selector, name), ReplyKind::None);
    for (size_t at = 0; at < bytes.size(); at += block) {
        // The last block may be shorter: 600 bytes in blocks of 248 go as 248, 248 and 104. The
        // length travels as the lead byte.
        const size_t n = std::min(block, bytes.size() - at);
        const Bytes p = WithLead(uint8_t(n), bytes.data() + at, n, false);
        try {
            client.request('T', '1', p, ReplyKind::None);
        } catch (const LinkError&) {
            // Leave the target as it was rather than a partial file.
            try {
                // A failure of this cancel is swallowed so that the caller sees the error that
                // stopped the upload.
                client.request('C', '1', Bytes{0}, ReplyKind::None);
            } catch (const LinkError&) {
            }
            throw;
        }
        if (progress) progress(at + n, bytes.size());
    }
    client.request('C', '1', Bytes{1}, ReplyKind::None);
    // An empty file never enters the loop, so its progress is reported once here.
    if (progress && bytes.empty()) progress(0, 0);
    return RemoteFileSize(client, selector, name);
}

int64_t RemoteFileSize(InstrumentClient& client, int selector, const std::string& name) {
    const Bytes reply = client.request('G', '4', NameParameters(selector, name), ReplyKind::Frame);
    // G5 follows before the reply is examined, so it is sent even when the size turns out
    // malformed.
    client.request('G', '5', {}, ReplyKind::None);
    if (reply.size() != 4)
        throw DecodeError("G4 replies 4 bytes, not " + std::to_string(reply.size()));
    return Int32At(reply, 0);
}

// The reply is a 32-bit count and then that many names, each ended by a NUL. A name without its
// NUL raises DecodeError instead of being returned cut off.
std::vector<std::string> ListDirectory(InstrumentClient& client, int selector) {
    const Bytes reply = client.request('E', '3', Bytes{uint8_t(selector)}, ReplyKind::Segmented);
    if (reply.size() < 4) throw DecodeError("E3 replies a count and names");
    const int32_t count = Int32At(reply, 0);
    std::vector<std::string> names;
    size_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        size_t end = at;
        while (end < reply.size() && reply[end] != 0)
            ++end;
        if (end >= reply.size()) throw DecodeError("E3 reply ends inside its name list");
        names.emplace_back(reply.begin() + long(at), reply.begin() + long(end));
        at = end + 1;
    }
    return names;
}

void DeleteListedFiles(InstrumentClient& client, const std::vector<int32_t>& indices) {
    // With no indices, nothing is sent at all.
    if (indices.empty()) return;
    const uint16_t k = uint16_t(indices.size());
    Bytes message;
    for (int32_t i : indices)
        for (int shift = 0; shift < 32; shift += 8)
            message.push_back(uint8_t(uint32_t(i) >> shift));
    // The count goes in the parameters, low byte first, and the indices follow as a separate
    // message of four bytes each.
    client.request('E', '1', Bytes{uint8_t(k), uint8_t(k >> 8)}, ReplyKind::None, {}, message);
}

// T3 starts the deletion and T4 is polled until it answers 0. False means only that the wait ran
// out; nothing is sent to stop the deletion.
bool DeleteAllData(InstrumentClient& client, std::chrono::seconds timeout) {
    client.request('T', '3', {}, ReplyKind::None);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const Bytes reply = client.request('T', '4', {}, ReplyKind::Frame);
        if (reply.size() != 1) throw DecodeError("T4 replies one byte");
        if (reply[0] == 0) return true;
        // Tested after the poll, so even a zero timeout asks once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void SetRole(InstrumentClient& client, bool slave, bool slavePresent) {
    client.request('T', '5', Bytes{uint8_t(slave ? 1 : 0), uint8_t(slavePresent ? 1 : 0)},
                   ReplyKind::None);
}

void ResetInstrument(InstrumentClient& client) {
    client.request('J', '4', {}, ReplyKind::None);
}

} // namespace qrvhost
