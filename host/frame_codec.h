// The frame format of the host link and the segmented messages built on it.
//
// Frame: L (data bytes + 2), kind, data, S1, S2, where S1 is the byte sum of everything before
// it and S2 the sum of the running values of S1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qrvhost {

using Bytes = std::vector<uint8_t>;

// The instrument keeps 254 bytes after the length byte: kind, 251 data bytes, two checksums.
constexpr size_t MAX_FRAME_DATA = 251;
constexpr size_t MAX_SEGMENT_BYTES = 200;

struct Checksums {
    uint8_t s1 = 0;
    uint8_t s2 = 0;
};

Checksums ComputeChecksums(std::span<const uint8_t> bytes);

// The whole frame for `data` (at most MAX_FRAME_DATA bytes; more throws std::length_error).
Bytes BuildFrame(std::span<const uint8_t> data, uint8_t kind = 0);

// The data of a complete frame, or nothing when its length byte, size or checksums are wrong.
std::optional<Bytes> ParseFrame(std::span<const uint8_t> frame);

// The frame datas of a segmented message: count, up to 200 message bytes, continuation byte.
// An empty message gives no segments.
std::vector<Bytes> SplitIntoSegments(std::span<const uint8_t> message);

// Collects the segments of one message in order.
class SegmentAssembler {
  public:
    // Adds one segment; true when it was the last. Throws DecodeError for a malformed segment.
    bool add(std::span<const uint8_t> segment);
    const Bytes& message() const { return message_; }
    bool complete() const { return complete_; }

  private:
    Bytes message_;
    bool complete_ = false;
};

} // namespace qrvhost
