// The two-wire cable: data only. A frame travels in chunks of at most 14 bytes; the receiver
// answers each chunk with 100 (more expected), and the last with 150 (frame correct) or 130
// (checksum wrong).
#pragma once

#include "host/frame_link.h"

#include <cstdint>
#include <optional>

namespace qrvhost {

constexpr size_t TWO_WIRE_CHUNK = 14;
constexpr uint8_t ANSWER_MORE = 100;
constexpr uint8_t ANSWER_DAMAGED = 130;
constexpr uint8_t ANSWER_COMPLETE = 150;

class TwoWireLink : public FrameLink {
  public:
    using FrameLink::FrameLink;
    using FrameLink::receiveFrame;

    void sendFrame(std::span<const uint8_t> data) override;
    Bytes receiveFrame(std::chrono::milliseconds firstByte) override;

  private:
    std::optional<uint8_t> readByte(SteadyClock::time_point deadline);
};

} // namespace qrvhost
