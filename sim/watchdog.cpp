/*
 * Keeps a deadline in virtual time and calls the expiry callback when a poll finds it passed.
 * Chipset register writes arrive after a poll of their own, so a restart that comes too late finds
 * the watchdog already disarmed. The index/data pair is independent of this and just stores bytes.
 */
#include "sim/watchdog.h"
#include "sim/virtual_clock.h"

namespace sim {

ChipsetWatchdog::ChipsetWatchdog(VirtualClock& clock, const Scenario& scenario, Chipset& chipset,
                                 std::function<void()> onExpiry)
    : clock_(clock), scenario_(scenario), onExpiry_(std::move(onExpiry)) {
    chipset.setWatchdog(this);
}

void ChipsetWatchdog::reset() {
    armed_ = false;
    count_ = {};
}

uint64_t ChipsetWatchdog::timeoutNs() const {
    if (!scenario_.isNull("watchdog.timeout_s"))
        return uint64_t(scenario_.number("watchdog.timeout_s") * double(NS_PER_S));
    // The low byte comes first: bytes 00 80 00 make 32768, which is 1 s. A zero count is taken as
    // 1.
    const uint64_t count =
        uint64_t(count_[0]) | uint64_t(count_[1]) << 8 | uint64_t(count_[2]) << 16;
    return (count == 0 ? 1 : count) * NS_PER_S / watchdog::COUNT_HZ;
}

void ChipsetWatchdog::ownRegisterWritten(uint8_t index, uint8_t value) {
    switch (index) {
    case watchdog::REG_COUNT_LOW:
        count_[0] = value;
        break;
    case watchdog::REG_COUNT_MID:
        count_[1] = value;
        break;
    case watchdog::REG_COUNT_HIGH:
        count_[2] = value;
        break;
    case watchdog::REG_ENABLE:
        if (value & watchdog::ENABLE_BIT) {
            ++armings_;
            armed_ = true;
            // Fixed here, so a count written later takes effect only at the next enable or
            // restart.
            deadline_ = clock_.now() + timeoutNs();
        } else {
            armed_ = false;
        }
        break;
    case watchdog::REG_RESTART:
        if (value == watchdog::RESTART_VALUE && armed_) {
            ++restarts_;
            deadline_ = clock_.now() + timeoutNs();
        }
        break;
    default:
        break;
    }
}

void ChipsetWatchdog::expire() {
    // Disarmed before the callback, so a poll from inside it cannot expire a second time.
    armed_ = false;
    ++expiries_;
    if (onExpiry_) onExpiry_();
}

uint8_t SuperIoConfig::read(uint16_t port) {
    return port == superio::INDEX_PORT ? index_ : registers_[index_];
}

void SuperIoConfig::write(uint16_t port, uint8_t value) {
    if (port == superio::INDEX_PORT) {
        index_ = value;
        return;
    }
    ++writes_;
    registers_[index_] = value;
}

void SuperIoConfig::reset() {
    registers_.fill(0);
    index_ = 0;
}

} // namespace sim
