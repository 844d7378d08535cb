/*
 * Builds and checks link frames, and cuts long messages into segments that each become the data of
 * one frame. BuildFrame and ParseFrame share ComputeChecksums, so both directions agree on the
 * sums. SegmentAssembler undoes SplitIntoSegments; it holds one message between calls and refuses
 * segments after the last.
 */
#include "host/frame_codec.h"
#include "host/link_error.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qrvhost {

Checksums ComputeChecksums(std::span<const uint8_t> bytes) {
    Checksums sums;
    for (uint8_t b : bytes) {
        // Both sums wrap at 256. The bytes 04 00 41 33 give s1 = 78 and s2 = C5 (hex); s2 depends
        // on the order of the bytes, s1 does not.
        sums.s1 = uint8_t(sums.s1 + b);
        sums.s2 = uint8_t(sums.s2 + sums.s1);
    }
    return sums;
}

Bytes BuildFrame(std::span<const uint8_t> data, uint8_t kind) {
    if (data.size() > MAX_FRAME_DATA)
        throw std::length_error("a frame carries at most 251 data bytes, not " +
                                std::to_string(data.size()));
    Bytes frame;
    frame.reserve(data.size() + 4);
    // Three data bytes give 5 here and a frame of 7 bytes; the largest data, 251 bytes, gives 253,
    // which still fits.
    frame.push_back(uint8_t(data.size() + 2));
    frame.push_back(kind);
    frame.insert(frame.end(), data.begin(), data.end());
    const Checksums sums = ComputeChecksums(frame);
    frame.push_back(sums.s1);
    frame.push_back(sums.s2);
    return frame;
}

std::optional<Bytes> ParseFrame(std::span<const uint8_t> frame) {
    if (frame.size() < 4) return std::nullopt;
    const size_t length = frame[0];
    // A length below 2 would put the end of the data before its start in the copy below.
    if (length < 2 || frame.size() != length + 2) return std::nullopt;
    const Checksums sums = ComputeChecksums(frame.first(length));
    if (sums.s1 != frame[length] || sums.s2 != frame[length + 1]) return std::nullopt;
    return Bytes(frame.begin() + 2, frame.begin() + long(length));
}

std::vector<Bytes> SplitIntoSegments(std::span<const uint8_t> message) {
    std::vector<Bytes> segments;
    for (size_t offset = 0; offset < message.size();) {
        const size_t count = std::min(MAX_SEGMENT_BYTES, message.size() - offset);
        Bytes segment;
        segment.reserve(count + 2);
        segment.push_back(uint8_t(count));
        segment.insert(segment.end(), message.begin() + long(offset),
                       message.begin() + long(offset + count));
        offset += count;
        // A message of 450 bytes becomes segments of 200, 200 and 50 with continuation bytes 1, 1
        // and 0.
        segment.push_back(offset < message.size() ? 1 : 0);
        segments.push_back(std::move(segment));
    }
    return segments;
}

bool SegmentAssembler::add(std::span<const uint8_t> segment) {
    if (complete_) throw DecodeError("segment after the last one of the message");
    if (segment.empty()) throw DecodeError("empty segment");
    const size_t count = segment[0];
    // Refusing a zero count leaves message() non-empty after the first segment, which
    // receiveSegmented relies on to choose its time-out.
    if (count == 0 || count > MAX_SEGMENT_BYTES || segment.size() != count + 2)
        throw DecodeError("segment of " + std::to_string(segment.size()) + " bytes announces " +
                          std::to_string(count) + " message bytes");
    message_.insert(message_.end(), segment.begin() + 1, segment.begin() + 1 + long(count));
    complete_ = segment[count + 1] != 1; // only 1 announces a further segment
    return complete_;
}

} // namespace qrvhost
