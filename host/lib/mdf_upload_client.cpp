/*
 * Packs, sends and unpacks the byte messages that go with a batch of measurement definitions. An
 * upload is strictly sequential: the link carries the messages in the order the builder returned
 * them, then the client issues two separate requests. The decoder walks one cursor over a reply
 * and rejects truncated input as well as leftover bytes.
 */
#include "host/lib/mdf_upload_client.h"
#include "host/link_error.h"

namespace qrvhost {

Bytes BuildBatchNames(const MdfBatchDescription& batch) {
    Bytes out{uint8_t(batch.Definitions.size())};
    for (size_t i = 0; i < batch.Definitions.size(); ++i) {
        const std::string& given = batch.Definitions[i].Name;
        // The fallback number is the position in the batch, so an unnamed second definition
        // becomes "MDF2" even when the first has a name.
        const std::string name = given.empty() ? "MDF" + std::to_string(i + 1) : given;
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    return out;
}

void UploadMdfBatch(InstrumentClient& client, const MdfBatchDescription& batch) {
    FrameLink& link = client.link();
    for (const LinkMessage& m : BuildJ7Upload(batch)) {
        if (m.kind == LinkMessage::Kind::Frame)
            link.sendFrame(m.data);
        else
            link.sendSegmented(m.data);
    }
    client.request('F', '7', {}, ReplyKind::None, {}, BuildBatchNames(batch));
    const auto r = uint32_t(batch.BatchRepetitions);
    // Least significant byte first: 300 goes out as 2C 01 00 00.
    const uint8_t repetitions[4] = {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16),
                                    uint8_t(r >> 24)};
    client.request('J', '9', repetitions, ReplyKind::None);
}

BatchListing DecodeBatchListing(std::span<const uint8_t> reply) {
    if (reply.empty()) throw DecodeError("batch listing: empty reply");
    BatchListing listing;
    size_t at = 1;
    auto text = [&](const char* what) {
        size_t end = at;
        while (end < reply.size() && reply[end] != 0)
            ++end;
        if (end >= reply.size())
            throw DecodeError(std::string("batch listing ends inside ") + what);
        std::string s(reply.begin() + long(at), reply.begin() + long(end));
        // Stepping past the NUL puts the cursor on the next text, or on the reply's end after the
        // last one.
        at = end + 1;
        return s;
    };
    for (int i = 0; i < reply[0]; ++i)
        listing.Names.push_back(text("a definition name"));
    listing.BatchFileName = text("the batch file name");
    if (at != reply.size()) throw DecodeError("batch listing: bytes left over");
    return listing;
}

} // namespace qrvhost
