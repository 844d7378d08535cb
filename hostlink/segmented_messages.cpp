// Messages longer than one frame: segments of a count byte c (1..200), c message bytes and a
// continuation byte (1 while further segments follow, 0 in the last).
#include "hostlink/host_link.h"
#include <cstring>

void SendSegmented(int32_t n) {
    if (n > LONG_BUFFER_SIZE) n = LONG_BUFFER_SIZE;
    for (int32_t start = 0; start < n;) {
        const int32_t c = n - start < MAX_SEGMENT_BYTES ? n - start : MAX_SEGMENT_BYTES;
        HostLink.FrameBuffer[0] = static_cast<uint8_t>(c);
        std::memcpy(HostLink.FrameBuffer + 1, HostLink.LongBuffer + start, static_cast<size_t>(c));
        start += c;
        HostLink.FrameBuffer[c + 1] = start < n ? 1 : 0;
        // A segment that fails is not repeated; the rest are still offered.
        SendFrame(HostLink.FrameBuffer, c + 2, 0);
    }
}

void ReceiveSegmented() {
    HostLink.LongLength = 0;
    for (;;) {
        int32_t n = 0;
        int32_t kind = 0;
        if (!ReceiveFrame(HostLink.FrameBuffer, &n, &kind)) return;
        const int32_t c = HostLink.FrameBuffer[0];
        // A segment whose count does not fit its frame, or a message longer than the buffer,
        // ends the transfer with what has arrived.
        if (c + 2 > n) return;
        if (c > LONG_BUFFER_SIZE - HostLink.LongLength) return;
        std::memcpy(HostLink.LongBuffer + HostLink.LongLength, HostLink.FrameBuffer + 1,
                    static_cast<size_t>(c));
        HostLink.LongLength += c;
        if (HostLink.FrameBuffer[c + 1] != 1) return;
    }
}
