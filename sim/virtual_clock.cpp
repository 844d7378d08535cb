#include "sim/virtual_clock.h"
#include <thread>

namespace sim {

namespace {
// Service hooks run this often in virtual time: often enough that a paced run stays within a
// millisecond of wall time and a host on the link is answered promptly, rarely enough that a
// fast run is not dominated by system calls.
constexpr uint64_t PACED_SERVICE_NS = 250 * NS_PER_US;
constexpr uint64_t FAST_SERVICE_NS = 10 * NS_PER_MS;
} // namespace

void VirtualClock::setSpeed(Speed speed, double factor) {
    speed_ = speed;
    factor_ = speed == Speed::Multiple && factor > 0.0 ? factor : 1.0;
    resyncWall();
}

void VirtualClock::resyncWall() {
    wallStart_ = std::chrono::steady_clock::now();
    virtualStart_ = now_;
}

void VirtualClock::pace() {
    if (speed_ == Speed::Fast) return;
    const double virtualElapsed = double(now_ - virtualStart_) / factor_;
    const auto target = wallStart_ + std::chrono::nanoseconds(int64_t(virtualElapsed));
    const auto wall = std::chrono::steady_clock::now();
    if (target > wall) std::this_thread::sleep_until(target);
    lastLag_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now() - target)
                   .count();
}

void VirtualClock::service() {
    nextService_ = now_ + (speed_ == Speed::Fast ? FAST_SERVICE_NS : PACED_SERVICE_NS);
    pace();
    for (auto& hook : hooks_)
        hook();
}

} // namespace sim
