// The six-wire cable: every frame is framed by a handshake on RTS/DTR (host) and CTS/DSR
// (the instrument's RTS and DTR); the instrument acknowledges each byte the host sends by
// toggling its RTS.
#pragma once

#include "host/frame_link.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qrvhost {

class SixWireLink : public FrameLink {
  public:
    using FrameLink::FrameLink;
    using FrameLink::receiveFrame;

    void sendFrame(std::span<const uint8_t> data) override;
    Bytes receiveFrame(std::chrono::milliseconds firstByte) override;

    // Hands the instrument a new baud rate on the handshake lines alone (32 bits, least
    // significant first), then switches the host's port to it.
    void changeBaudRateByLines(uint32_t rate);

  private:
    // Waits until `done` holds for the lines, or throws LinkError naming `what`.
    void waitLines(const std::function<bool(const ModemLines&)>& done,
                   SteadyClock::time_point deadline, const std::string& what);
    void waitCts(bool level, std::chrono::milliseconds timeout, const std::string& what);
    void waitDsr(bool level, std::chrono::milliseconds timeout, const std::string& what);
    // Waits for the next change of DSR after the state `since` (a pulse counts too).
    void waitDsrChange(const ModemLines& since, std::chrono::milliseconds timeout,
                       const std::string& what);
    void releaseLines();
};

} // namespace qrvhost
