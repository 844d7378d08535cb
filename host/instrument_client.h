// Typed requests to the instrument over a frame link.
#pragma once

#include "host/command_catalog.h"
#include "host/frame_link.h"
#include "host/instrument_time.h"
#include "host/status_block.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qrvhost {

// The rates the instrument's port can be programmed to.
bool IsSupportedBaudRate(int rate);

// The A3 reply: the instrument's time.
uint32_t DecodeTimeReply(std::span<const uint8_t> reply);

class InstrumentClient {
  public:
    InstrumentClient(FrameLink& link, CableMode mode) : link_(link), mode_(mode) {}

    // Sends letter, sub and parameters, then the follow-up frames and the follow-up segmented
    // message; returns the reply of the given kind (empty for none).
    Bytes request(char letter, char sub, std::span<const uint8_t> parameters, ReplyKind reply,
                  const std::vector<Bytes>& followUpFrames = {},
                  std::span<const uint8_t> followUpMessage = {});
    // As above with the reply kind of the command table.
    Bytes request(char letter, char sub, std::span<const uint8_t> parameters = {});

    uint32_t readTime();                  // A3
    StatusBlock readStatus();             // B2
    void setClock(const CalendarTime& t); // C6
    // B1: the instrument stores the rate and reprograms its port at once; the host's port
    // follows. On the two-wire cable the instrument stays at 115200 and so does the host.
    void setBaudRate(int rate);
    // The same over the handshake lines alone (six-wire cable only).
    void setBaudRateByLines(int rate);

    FrameLink& link() { return link_; }
    CableMode mode() const { return mode_; }

  private:
    FrameLink& link_;
    CableMode mode_;
};

} // namespace qrvhost
