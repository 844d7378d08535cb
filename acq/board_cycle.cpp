#include "acq/board.h"
#include "core/platform/platform.h"
#include "hostlink/host_poll.h"

namespace {

bool WaitCycleLevel(bool high) {
    for (int32_t poll = 0; poll < BOARD_CYCLE_POLLS; ++poll) {
        if (((PortIn(Board.BoardPort) & BOARD_CYCLE) != 0) == high) return true;
        HostPoll();
    }
    return false;
}

} // namespace

// Each repetition ends at a rising edge of the board's cycle signal; the host is served while
// waiting. A signal that stops toggling ends the wait instead of stalling the instrument.
int32_t WaitBoardCycles(int n) {
    for (int i = 0; i < n; ++i) {
        if (!WaitCycleLevel(false)) return 0;
        if (!WaitCycleLevel(true)) return 0;
    }
    return 1;
}
