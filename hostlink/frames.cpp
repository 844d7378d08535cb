#include "core/state.h"
#include "hostlink/frame_format.h"
#include "hostlink/host_link.h"
#include "hostlink/link_frames.h"

HostLinkState HostLink;

int32_t SendFrame(const uint8_t* data, int32_t n, int32_t kind) {
    const int32_t count = kind == 1 ? n + 1 : n;
    if (count < 0 || count > MAX_FRAME_DATA) return 0;
    uint8_t frame[MAX_FRAME_DATA + 4];
    const int32_t length = BuildFrame(data, count, frame);
    HostLink.ExchangeRepeats = 0;
    return State.TwoWireMode ? SendFrameTwoWire(frame, length) : SendFrameSixWire(frame, length);
}

int32_t ReceiveFrame(uint8_t* buffer, int32_t* n, int32_t* kind) {
    HostLink.ExchangeRepeats = 0;
    *n = 0;
    *kind = 0;
    return State.TwoWireMode ? ReceiveFrameTwoWire(buffer, n, kind)
                             : ReceiveFrameSixWire(buffer, n, kind);
}
