// Model of the battery-backed CMOS clock behind index port 0x70 and data port 0x71.
#pragma once

#include "sim/port_bus.h"
#include <cstdint>

namespace sim {

class VirtualClock;

namespace rtc {
constexpr uint16_t INDEX_PORT = 0x70;
constexpr uint16_t DATA_PORT = 0x71;
constexpr uint8_t SECONDS = 0x00, MINUTES = 0x02, HOURS = 0x04, WEEKDAY = 0x06, DAY = 0x07,
                  MONTH = 0x08, YEAR = 0x09, REG_A = 0x0A, REG_B = 0x0B, REG_C = 0x0C, REG_D = 0x0D;
constexpr uint8_t A_UIP = 0x80;
constexpr uint8_t B_SET = 0x80;
constexpr uint8_t B_BINARY = 0x04;
constexpr uint8_t B_24H = 0x02;
constexpr uint8_t D_VALID_RAM = 0x80;
// The update-in-progress bit rises this long before the registers change: 244 us of warning
// plus the 1984 us update cycle of the 32.768 kHz time base.
constexpr uint64_t UIP_LEAD_NS = 2228000;
} // namespace rtc

class CmosRtc : public PortDevice {
  public:
    explicit CmosRtc(VirtualClock& clock);

    // Sets the clock to a count of seconds since 2000-01-01 00:00:00, the second starting now.
    void setSeconds(int64_t secondsSince2000);
    // The clock's current reading as seconds since 2000-01-01 00:00:00.
    int64_t seconds() const;
    bool halted() const { return (regB_ & rtc::B_SET) != 0; }

    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;
    void reset() override { index_ = 0; } // the clock itself is battery-backed

  private:
    uint8_t readRegister(uint8_t reg) const;
    void writeRegister(uint8_t reg, uint8_t value);
    uint8_t encode(int value) const;
    int decode(uint8_t value) const;
    void freezeFields();
    void restartFromFields();

    VirtualClock& clock_;
    uint8_t index_ = 0;
    uint8_t regA_ = 0x26;
    uint8_t regB_ = rtc::B_24H;
    uint8_t ram_[128] = {};
    // The running clock's reading at virtual time `now`, through the second it last found.
    int64_t runningSeconds(uint64_t now) const {
        if (now < secondStartNs_ || now >= secondEndNs_) findSecond(now);
        return secondValue_;
    }
    void findSecond(uint64_t now) const;
    // The clock was set: the second found before no longer holds.
    void forgetSecond() { secondEndNs_ = 0; }

    int64_t base_ = 0; // clock reading (s since 2000) at virtual time baseNs_
    uint64_t baseNs_ = 0;
    // The running clock reads secondValue_ during [secondStartNs_, secondEndNs_).
    mutable uint64_t secondStartNs_ = 0;
    mutable uint64_t secondEndNs_ = 0;
    mutable int64_t secondValue_ = 0;
    // The calendar fields while the clock is halted for setting.
    int second_ = 0, minute_ = 0, hour_ = 0, day_ = 1, month_ = 1, year_ = 0;
    struct Split {
        int64_t seconds = -1;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    };
    mutable Split split_;
};

// Calendar helpers for the clock's two-digit years (2000..2099, every fourth year a leap year).
void SplitSeconds2000(int64_t s, int* year, int* month, int* day, int* hour, int* minute,
                      int* second, int* weekday);
int64_t JoinSeconds2000(int year, int month, int day, int hour, int minute, int second);

} // namespace sim
