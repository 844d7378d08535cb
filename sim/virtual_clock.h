// The simulated instrument's virtual clock. Every device model follows it; the control program
// advances it by its port accesses and delays.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

constexpr uint64_t NS_PER_US = 1000;
constexpr uint64_t NS_PER_MS = 1000000;
constexpr uint64_t NS_PER_S = 1000000000;

enum class Speed { Realtime, Fast, Multiple };

class VirtualClock {
  public:
    // Realtime paces virtual time to wall time, Fast runs free, Multiple runs `factor` times
    // faster than wall time.
    void setSpeed(Speed speed, double factor = 1.0);
    Speed speed() const { return speed_; }
    double factor() const { return factor_; }

    uint64_t now() const { return now_; }
    // Moves virtual time forward; runs the service hooks whenever a service period has passed.
    void advance(uint64_t ns) {
        now_ += ns;
        if (now_ >= nextService_) service();
    }
    // Moves virtual time forward when that runs no service hooks; false, and the time unmoved,
    // when it would (the caller advances instead).
    bool advanceBeforeService(uint64_t ns) {
        const uint64_t t = now_ + ns;
        if (t >= nextService_) return false;
        now_ = t;
        return true;
    }
    // Runs the hooks now (pacing, network endpoints, keyboard) whatever the time.
    void service();

    // A hook runs at most once per service period of virtual time (0.25 ms paced, 10 ms fast).
    void addServiceHook(std::function<void()> hook) { hooks_.push_back(std::move(hook)); }
    // Difference wall - virtual (scaled) in ns at the last pacing step; for tests and benches.
    int64_t lastLagNs() const { return lastLag_; }
    // Restarts the pacing reference so that an idle pause does not have to be caught up.
    void resyncWall();

  private:
    void pace();

    uint64_t now_ = 0;
    uint64_t nextService_ = 0;
    Speed speed_ = Speed::Realtime;
    double factor_ = 1.0;
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
    uint64_t virtualStart_ = 0;
    int64_t lastLag_ = 0;
    std::vector<std::function<void()>> hooks_;
};

} // namespace sim
