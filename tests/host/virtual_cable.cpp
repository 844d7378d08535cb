/*
 * Carries bytes and line levels between two threads through one shared cable object, whose mutex
 * guards all of its state. Each end queues bytes for the other, passing them through the fault
 * check on the way, and takes its own from the front of the opposite queue. Both sides signal the
 * same condition variable, but only the instrument's actions bump the version, so the host's wait
 * ignores the wake-ups its own writes and line changes cause.
 */
#include "tests/host/virtual_cable.h"

#include <algorithm>

namespace hosttest {

namespace {

// Applies the fault of a direction to the byte with the given index; false drops it.
bool Damage(const VirtualCable::Fault& fault, size_t index, uint8_t* byte) {
    if (index != fault.index) return true;
    if (fault.mask == 0) return false;
    *byte ^= fault.mask;
    return true;
}

} // namespace

void CableHostEnd::write(std::span<const uint8_t> bytes) {
    std::lock_guard lock(cable_.mutex);
    // The index advances for a dropped byte too, so fault positions keep counting bytes as sent,
    // not as delivered.
    for (uint8_t b : bytes)
        if (Damage(cable_.toInstrumentFault, cable_.bytesToInstrument++, &b))
            cable_.toInstrument.push_back(b);
    cable_.changed.notify_all();
}

size_t CableHostEnd::read(std::span<uint8_t> out) {
    std::lock_guard lock(cable_.mutex);
    const size_t n = std::min(out.size(), cable_.toHost.size());
    std::copy_n(cable_.toHost.begin(), n, out.begin());
    cable_.toHost.erase(cable_.toHost.begin(), cable_.toHost.begin() + long(n));
    return n;
}

// Comparing version with seen_ means an event that came before the call is not lost: the wait
// returns at once. Several events between two calls count as one.
bool CableHostEnd::waitEvent(qrvhost::SteadyClock::time_point deadline) {
    std::unique_lock lock(cable_.mutex);
    const bool happened =
        cable_.changed.wait_until(lock, deadline, [&] { return cable_.version != seen_; });
    seen_ = cable_.version;
    return happened;
}

qrvhost::ModemLines CableHostEnd::lines() const {
    std::lock_guard lock(cable_.mutex);
    return {cable_.instrumentRts, cable_.instrumentDtr, cable_.instrumentRtsChanges,
            cable_.instrumentDtrChanges};
}

void CableHostEnd::setRts(bool on) {
    std::lock_guard lock(cable_.mutex);
    cable_.hostRts = on;
    cable_.changed.notify_all();
}

void CableHostEnd::setDtr(bool on) {
    std::lock_guard lock(cable_.mutex);
    cable_.hostDtr = on;
    cable_.changed.notify_all();
}

void CableHostEnd::setBaudRate(int rate) {
    std::lock_guard lock(cable_.mutex);
    cable_.hostBaudRate = rate;
}

int CableHostEnd::baudRate() const {
    std::lock_guard lock(cable_.mutex);
    return cable_.hostBaudRate;
}

void CableHostEnd::discardInput() {
    std::lock_guard lock(cable_.mutex);
    cable_.toHost.clear();
}

bool CableInstrumentEnd::cts() {
    std::lock_guard lock(cable_.mutex);
    return cable_.hostRts;
}

bool CableInstrumentEnd::ri() {
    std::lock_guard lock(cable_.mutex);
    return cable_.hostDtr;
}

void CableInstrumentEnd::setRts(bool on) {
    std::lock_guard lock(cable_.mutex);
    // A repeated level is no change but still an event: on, on, off from a low line gives two
    // changes and three version steps.
    if (cable_.instrumentRts != on) ++cable_.instrumentRtsChanges;
    cable_.instrumentRts = on;
    ++cable_.version;
    cable_.changed.notify_all();
}

void CableInstrumentEnd::setDtr(bool on) {
    std::lock_guard lock(cable_.mutex);
    if (cable_.instrumentDtr != on) ++cable_.instrumentDtrChanges;
    cable_.instrumentDtr = on;
    ++cable_.version;
    cable_.changed.notify_all();
}

bool CableInstrumentEnd::getByte(uint8_t* byte) {
    std::lock_guard lock(cable_.mutex);
    if (cable_.toInstrument.empty()) return false;
    *byte = cable_.toInstrument.front();
    cable_.toInstrument.pop_front();
    return true;
}

// A byte dropped by the fault still bumps version, so the host wakes and may find nothing to read.
void CableInstrumentEnd::putByte(uint8_t byte) {
    std::lock_guard lock(cable_.mutex);
    if (Damage(cable_.toHostFault, cable_.bytesToHost++, &byte)) cable_.toHost.push_back(byte);
    ++cable_.version;
    cable_.changed.notify_all();
}

void CableInstrumentEnd::resetFifos() {
    std::lock_guard lock(cable_.mutex);
    cable_.toInstrument.clear();
}

// The condition runs with the mutex held, so it must not call cts(), getByte() or another locking
// method, which would lock the mutex twice.
bool CableInstrumentEnd::waitFor(const std::function<bool()>& condition,
                                 std::chrono::milliseconds timeout) {
    std::unique_lock lock(cable_.mutex);
    return cable_.changed.wait_for(lock, timeout, condition);
}

bool CableInstrumentEnd::dataWaiting() {
    return !cable_.toInstrument.empty();
}

} // namespace hosttest
