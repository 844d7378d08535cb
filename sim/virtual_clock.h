// The simulated instrument's virtual clock. Every device model follows it; the control program
// advances it by its port accesses and delays.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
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
    // Moves virtual time forward; runs the service hooks whenever a service period has passed,
    // and the quick hooks when a quick service is due.
    void advance(uint64_t ns) {
        now_ += ns;
        if (now_ >= nextDue_) due();
    }
    // Moves virtual time forward when that runs no hooks, regular or quick; false, and the time
    // unmoved, when it would (the caller advances instead).
    bool advanceBeforeService(uint64_t ns) {
        const uint64_t t = now_ + ns;
        if (t >= nextDue_) return false;
        now_ = t;
        return true;
    }
    // Runs the hooks now (pacing, network endpoints, keyboard) whatever the time.
    void service();

    // A hook runs at most once per service period of virtual time (0.25 ms paced, 10 ms fast).
    void addServiceHook(std::function<void()> hook) { hooks_.push_back(std::move(hook)); }
    // A quick hook runs with the service hooks and, in between, at the quick services asked
    // for with serviceWithin: an endpoint in the middle of an exchange with an outside peer
    // takes the peer's answers without waiting for the next service period.
    void addQuickHook(std::function<void()> hook) { quickHooks_.push_back(std::move(hook)); }
    // Asks for a quick service (pacing and the quick hooks) no later than `ns` of virtual time
    // from now. Paced speeds only: a fast run keeps its fixed service period, so that it stays
    // reproducible.
    void serviceWithin(uint64_t ns) {
        if (speed_ == Speed::Fast || now_ + ns >= nextQuick_) return;
        nextQuick_ = now_ + ns;
        if (nextQuick_ < nextDue_) nextDue_ = nextQuick_;
    }
    // While paced, the wait for wall time ends early once this descriptor (asked for at each
    // wait; -1 for none) has input: the quick hooks take it at once.
    void setWakeDescriptor(std::function<int()> descriptor) {
        wakeDescriptor_ = std::move(descriptor);
    }
    // Difference wall - virtual (scaled) in ns at the last pacing step; for tests and benches.
    int64_t lastLagNs() const { return lastLag_; }
    // Restarts the pacing reference so that an idle pause does not have to be caught up.
    void resyncWall();

  private:
    static constexpr uint64_t NEVER = std::numeric_limits<uint64_t>::max();
    void due();
    // Pacing and the quick hooks; the next quick service waits for the next request.
    void quickService(bool spin);
    // Waits for wall time to reach virtual time; input on the wake descriptor ends the wait
    // once virtual time leads by at most a service period. `spin`: during an exchange with an
    // outside peer the waits are a few microseconds, shorter than a sleeping thread takes to
    // wake, so the descriptor is watched without sleeping.
    void pace(bool spin);
    void waitUntil(std::chrono::steady_clock::time_point target, bool spin);

    uint64_t now_ = 0;
    uint64_t nextService_ = 0;
    uint64_t nextQuick_ = NEVER;
    uint64_t nextDue_ = 0; // the earlier of the two
    std::vector<std::function<void()>> quickHooks_;
    std::function<int()> wakeDescriptor_;
    Speed speed_ = Speed::Realtime;
    double factor_ = 1.0;
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
    uint64_t virtualStart_ = 0;
    int64_t lastLag_ = 0;
    std::vector<std::function<void()>> hooks_;
};

} // namespace sim
