// The most port accesses a frame receive may take, derived from the receivers' waits, for
// checks that a receive always returns (on the simulated bus each access costs a fixed time).
//
// Two-wire, per attempt: the length byte within T, each of up to 256 further bytes within T/4
// (and its read), and after each of up to 20 chunks the FIFO reset and an answer byte that
// leaves within one byte time. Six-wire, per attempt: stray bytes drained and the transmitter
// emptied, CTS within T, RI within T, the frame's bytes with at most T of budget in passes
// without a byte (each such pass four accesses: line and modem status, RTS read and written),
// and the verdict's two waits within T each; besides, every byte the host sends costs up to
// eight accesses while RI is high. A refused frame is taken again at most MAX_FRAME_REPEATS
// times.
#pragma once

#include "hostlink/link_waits.h"
#include <cstdint>

namespace test {

// Ten bits at 115200 baud at one microsecond per access; fewer on a slower bus.
constexpr int64_t BYTE_ACCESSES = 87;

constexpr int64_t LongestReceiveAccesses(int64_t unit, bool twoWire, int64_t hostBytes) {
    const int64_t twoWireAttempt = unit + 256 * (unit / 4 + 2) + 20 * (3 + 1 + BYTE_ACCESSES + 2);
    const int64_t sixWireAttempt =
        BYTE_ACCESSES + 2 + unit + 2 + unit + 2 + 2 * unit + 4 + 2 * unit;
    const int64_t attempt = twoWire ? twoWireAttempt : sixWireAttempt;
    return (1 + MAX_FRAME_REPEATS) * attempt + 8 * hostBytes;
}

} // namespace test
