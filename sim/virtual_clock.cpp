#include "sim/virtual_clock.h"
#include <cerrno>
#include <poll.h>
#include <thread>

namespace sim {

namespace {
// Service hooks run this often in virtual time: often enough that a paced run stays within a
// millisecond of wall time and a host on the link is answered promptly, rarely enough that a
// fast run is not dominated by system calls.
constexpr uint64_t PACED_SERVICE_NS = 250 * NS_PER_US;
constexpr uint64_t FAST_SERVICE_NS = 10 * NS_PER_MS;
// How far a paced clock may run ahead of wall time when the host's input ends a wait early.
constexpr int64_t MAX_LEAD_NS = int64_t(PACED_SERVICE_NS);
} // namespace

void VirtualClock::setSpeed(Speed speed, double factor) {
    speed_ = speed;
    factor_ = speed == Speed::Multiple && factor > 0.0 ? factor : 1.0;
    nextQuick_ = NEVER;
    nextDue_ = nextService_;
    resyncWall();
}

void VirtualClock::resyncWall() {
    wallStart_ = std::chrono::steady_clock::now();
    virtualStart_ = now_;
}

void VirtualClock::waitUntil(std::chrono::steady_clock::time_point target, bool spin) {
    const int fd = wakeDescriptor_ ? wakeDescriptor_() : -1;
    if (fd < 0) {
        std::this_thread::sleep_until(target);
        return;
    }
    // Input from the host may end the wait early, so that the instrument takes it at once, but
    // only once virtual time leads wall time by no more than MAX_LEAD_NS: a host that keeps
    // sending cannot pull the clock further ahead.
    const auto earliest = target - std::chrono::nanoseconds(MAX_LEAD_NS);
    if (spin) {
        while (std::chrono::steady_clock::now() < earliest) {
        }
        pollfd p{fd, POLLIN, 0};
        while (std::chrono::steady_clock::now() < target)
            if (::poll(&p, 1, 0) != 0) return;
        return;
    }
    std::this_thread::sleep_until(earliest);
    for (;;) {
        const auto left = target - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{time_t(ns / 1000000000), long(ns % 1000000000)};
        pollfd p{fd, POLLIN, 0};
        const int rc = ::ppoll(&p, 1, &timeout, nullptr);
        if (rc != 0 && !(rc < 0 && errno == EINTR)) return; // input, or the descriptor failed
    }
}

void VirtualClock::pace(bool spin) {
    if (speed_ == Speed::Fast) return;
    const double virtualElapsed = double(now_ - virtualStart_) / factor_;
    const auto target = wallStart_ + std::chrono::nanoseconds(int64_t(virtualElapsed));
    const auto wall = std::chrono::steady_clock::now();
    if (target > wall) waitUntil(target, spin);
    lastLag_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now() - target)
                   .count();
}

void VirtualClock::service() {
    // A quick service pending means an exchange is under way: this wait is short too.
    const bool exchanging = nextQuick_ != NEVER;
    nextService_ = now_ + (speed_ == Speed::Fast ? FAST_SERVICE_NS : PACED_SERVICE_NS);
    quickService(exchanging);
    for (auto& hook : hooks_)
        hook();
}

void VirtualClock::due() {
    if (now_ >= nextService_)
        service();
    else
        quickService(true);
}

void VirtualClock::quickService(bool spin) {
    nextQuick_ = NEVER;
    nextDue_ = nextService_;
    pace(spin);
    for (auto& hook : quickHooks_)
        hook();
}

} // namespace sim
