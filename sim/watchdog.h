// Models of the computer's configuration registers that the watchdog uses: the chipset's
// watchdog (registers behind 0x22/0x23, watched through the chipset model's write observer)
// and the super-I/O's index/data pair 0x3F0/0x3F1 of the other computer version, which has no
// watchdog and only keeps what is written.
//
// Watchdog registers: 0x38 mode, 0x39..0x3B the time-out as a 24-bit count of 1/32768 s
// (low, middle, high byte), 0x37 bit 6 enables the watchdog, writing 0x40 to 0x3C restarts
// the count. An enabled watchdog that is not restarted within its time-out resets the
// computer. The scenario value watchdog.timeout_s, when set, replaces the registers' time-out.
#pragma once

#include "sim/chipset.h"
#include "sim/port_bus.h"
#include "sim/scenario.h"
#include "sim/virtual_clock.h"
#include <array>
#include <cstdint>
#include <functional>

namespace sim {

namespace watchdog {
constexpr uint8_t REG_ENABLE = 0x37;
constexpr uint8_t REG_MODE = 0x38;
constexpr uint8_t REG_COUNT_LOW = 0x39;
constexpr uint8_t REG_COUNT_MID = 0x3A;
constexpr uint8_t REG_COUNT_HIGH = 0x3B;
constexpr uint8_t REG_RESTART = 0x3C;
constexpr uint8_t ENABLE_BIT = 0x40;
constexpr uint8_t RESTART_VALUE = 0x40;
constexpr uint64_t COUNT_HZ = 32768;
} // namespace watchdog

class ChipsetWatchdog : public PortDevice {
  public:
    // onExpiry is called once when an armed watchdog runs out.
    ChipsetWatchdog(VirtualClock& clock, const Scenario& scenario, Chipset& chipset,
                    std::function<void()> onExpiry);

    // Not attached to ports of its own: it sees the chipset's register writes.
    uint8_t read(uint16_t) override { return PortBus::FLOATING_BUS; }
    void write(uint16_t, uint8_t) override {}
    // The reset of the computer disarms it.
    void reset() override;

    // Checks the deadline; the world's clock calls it regularly.
    void poll() {
        if (due()) expire();
    }
    // An armed watchdog has run out (the next poll expires it).
    bool due() const { return armed_ && clock_.now() >= deadline_; }

    bool armed() const { return armed_; }
    uint64_t timeoutNs() const;
    // Writes that enabled the watchdog (also while it was armed already).
    unsigned armings() const { return armings_; }
    unsigned restarts() const { return restarts_; }
    unsigned expiries() const { return expiries_; }
    // The chipset calls it after every register write (inline: the board's lines are written
    // through the chipset too).
    void registerWritten(uint8_t index, uint8_t value) {
        poll();
        if (index >= watchdog::REG_ENABLE && index <= watchdog::REG_RESTART)
            ownRegisterWritten(index, value);
    }

  private:
    void ownRegisterWritten(uint8_t index, uint8_t value);
    void expire();

    VirtualClock& clock_;
    const Scenario& scenario_;
    std::function<void()> onExpiry_;
    std::array<uint8_t, 3> count_{};
    bool armed_ = false;
    uint64_t deadline_ = 0;
    unsigned armings_ = 0;
    unsigned restarts_ = 0;
    unsigned expiries_ = 0;
};

namespace superio {
constexpr uint16_t INDEX_PORT = 0x3F0;
constexpr uint16_t DATA_PORT = 0x3F1;
} // namespace superio

class SuperIoConfig : public PortDevice {
  public:
    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;
    void reset() override;

    uint8_t registerValue(uint8_t index) const { return registers_[index]; }
    uint64_t writes() const { return writes_; }

  private:
    std::array<uint8_t, 256> registers_{};
    uint8_t index_ = 0;
    uint64_t writes_ = 0;
};

} // namespace sim
