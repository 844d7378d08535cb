// The host's end of the instrument link: frames and segmented messages in either cable mode.
//
// The instrument serves the link only when its program passes its host poll, so the host waits
// generously for the instrument to take up an exchange; inside an exchange the instrument waits
// about 5 s for each step of the host, and the host answers at once.
#pragma once

#include "host/frame_codec.h"
#include "host/serial_transport.h"

#include <chrono>
#include <memory>
#include <span>

namespace qrvhost {

struct LinkTimeouts {
    // Until the instrument takes up a frame the host offers (it polls between other work).
    std::chrono::milliseconds serve{10000};
    // From the end of a command to the start of its reply (the handler runs first).
    std::chrono::milliseconds reply{10000};
    // One step of an exchange under way.
    std::chrono::milliseconds step{3000};
    // Two-wire: silence inside a chunk after which the chunk counts as damaged.
    std::chrono::milliseconds byteGap{300};
    // Times a refused frame is offered again before the exchange is given up.
    int attempts = 5;
};

enum class CableMode { SixWire, TwoWire };

// Frames refused on the way, each of which was then sent again.
struct LinkCounts {
    uint64_t refusedByInstrument = 0; // frames of the host
    uint64_t refusedByHost = 0;       // frames (or, two-wire, chunks) of the instrument
};

class FrameLink {
  public:
    explicit FrameLink(SerialTransport& port, LinkTimeouts timeouts = {})
        : port_(port), timeouts_(timeouts) {}
    virtual ~FrameLink() = default;

    // Sends one frame; returns when the instrument has accepted it. Throws LinkError.
    virtual void sendFrame(std::span<const uint8_t> data) = 0;
    // Takes one frame the instrument sends, waiting `firstByte` for it to begin (the reply
    // time-out when not given). Throws LinkError.
    virtual Bytes receiveFrame(std::chrono::milliseconds firstByte) = 0;
    Bytes receiveFrame() { return receiveFrame(timeouts_.reply); }

    // A long message as segments of up to 200 bytes.
    void sendSegmented(std::span<const uint8_t> message);
    Bytes receiveSegmented();

    SerialTransport& port() { return port_; }
    const LinkTimeouts& timeouts() const { return timeouts_; }
    const LinkCounts& counts() const { return counts_; }

  protected:
    SteadyClock::time_point after(std::chrono::milliseconds d) const {
        return SteadyClock::now() + d;
    }

    SerialTransport& port_;
    LinkTimeouts timeouts_;
    LinkCounts counts_;
};

std::unique_ptr<FrameLink> MakeFrameLink(CableMode mode, SerialTransport& port,
                                         LinkTimeouts timeouts = {});

} // namespace qrvhost
