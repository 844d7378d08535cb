#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/rtc.h"
#include "hostlink/host_poll.h"

namespace {

// Waits until the clock's update-in-progress bit reads as wanted; false after `limit` reads.
bool WaitForUpdateBit(bool set, int32_t limit, int32_t* reads) {
    for (*reads = 0; *reads < limit; ++*reads) {
        const bool isSet = (PortIn(RTC_DATA_PORT) & RTC_UPDATE_IN_PROGRESS) != 0;
        if (isSet == set) return true;
    }
    return false;
}

} // namespace

// Counts reads of the clock status register between two update cycles (one second). The
// delays themselves run on the platform's monotonic clock; the count is kept for diagnosis.
// A clock that never toggles its update bit leaves the count at 0 instead of blocking start-up.
void CalibrateDelay() {
    constexpr int32_t LIMIT = 20000000;
    int32_t reads = 0;
    State.DelayReadsPerMs = 0;
    PortOut(RTC_INDEX_PORT, RTC_REG_A);
    if (!WaitForUpdateBit(true, LIMIT, &reads)) return;
    if (!WaitForUpdateBit(false, LIMIT, &reads)) return;
    if (!WaitForUpdateBit(true, LIMIT, &reads)) return;
    State.DelayReadsPerMs = reads / 1000;
}

void DelayServicingHost(int n) {
    if (n <= 0) return;
    for (int done = 0; done + 10 <= n; done += 10) {
        DelayMs(10);
        HostPoll();
    }
    DelayMs(n % 10);
}
