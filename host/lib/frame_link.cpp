/*
 * Carries segmented messages over the single-frame operations that the two cable modes implement,
 * and picks the implementation for a mode.
 */
#include "host/frame_link.h"
#include "host/link_error.h"
#include "host/six_wire_link.h"
#include "host/two_wire_link.h"

namespace qrvhost {

void FrameLink::sendSegmented(std::span<const uint8_t> message) {
    for (const Bytes& segment : SplitIntoSegments(message))
        sendFrame(segment);
}

Bytes FrameLink::receiveSegmented() {
    SegmentAssembler assembler;
    // The instrument sends the segments one after the other once the reply has begun.
    while (!assembler.add(
        receiveFrame(assembler.message().empty() ? timeouts_.reply : timeouts_.step))) {
    }
    return assembler.message();
}

std::unique_ptr<FrameLink> MakeFrameLink(CableMode mode, SerialTransport& port,
                                         LinkTimeouts timeouts) {
    // InstrumentClient casts its link to SixWireLink on the strength of its own mode, so both must
    // be made with the same one.
    if (mode == CableMode::SixWire) return std::make_unique<SixWireLink>(port, timeouts);
    return std::make_unique<TwoWireLink>(port, timeouts);
}

} // namespace qrvhost
