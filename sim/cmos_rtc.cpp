/*
 * Keeps calendar time without ticking: a running clock's reading is base_ plus the whole seconds
 * of virtual time since baseNs_, worked out when asked. Setting the SET bit of register B freezes
 * that reading into calendar fields, which writes then change; clearing it makes the fields the
 * new base. Register reads split the reading into a date once per second and encode the field in
 * BCD or binary as register B says.
 */
#include "sim/cmos_rtc.h"
#include "sim/virtual_clock.h"

namespace sim {

namespace {
constexpr int DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
int DaysInMonth(int year, int month) {
    return month == 2 && year % 4 == 0 ? 29 : DAYS_IN_MONTH[month - 1];
}
int DaysInYear(int year) {
    return year % 4 == 0 ? 366 : 365;
}
} // namespace

void SplitSeconds2000(int64_t s, int* year, int* month, int* day, int* hour, int* minute,
                      int* second, int* weekday) {
    const int64_t period = int64_t(100 * 365 + 25) * 86400; // the clock wraps after 2099
    s %= period;
    // The remainder of a negative count is negative; adding a period brings it into range, so -1
    // becomes the last second of 2099.
    if (s < 0) s += period;
    int64_t days = s / 86400;
    int64_t secs = s % 86400;
    *hour = int(secs / 3600);
    *minute = int(secs / 60 % 60);
    *second = int(secs % 60);
    *weekday = int((days + 6) % 7) + 1; // 2000-01-01 was a Saturday; Sunday = 1
    int y = 0;
    // Takes off whole years, then whole months, until the rest lies inside one: day 366 leaves 0
    // after the leap year 2000, which is 1 January 2001.
    while (days >= DaysInYear(y))
        days -= DaysInYear(y++);
    int m = 1;
    while (days >= DaysInMonth(y, m))
        days -= DaysInMonth(y, m++);
    *year = y;
    *month = m;
    *day = int(days) + 1;
}

// The day is not checked against the month, so an excess rolls over: 30 February 2000 counts 31 +
// 29 = 60 days and splits back into 1 March.
int64_t JoinSeconds2000(int year, int month, int day, int hour, int minute, int second) {
    int64_t days = 0;
    for (int y = 0; y < year; ++y)
        days += DaysInYear(y);
    for (int m = 1; m < month && m <= 12; ++m)
        days += DaysInMonth(year, m);
    days += day - 1;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

CmosRtc::CmosRtc(VirtualClock& clock) : clock_(clock) {
    ram_[rtc::REG_D] = rtc::D_VALID_RAM;
}

void CmosRtc::setSeconds(int64_t secondsSince2000) {
    base_ = secondsSince2000;
    baseNs_ = clock_.now();
    forgetSecond();
}

// Seconds are counted from baseNs_, not from whole virtual seconds: with baseNs_ at 0.4 s and now
// at 2.7 s, 2.3 s have passed, so the reading is base_ + 2 and that second began at 2.4 s.
void CmosRtc::findSecond(uint64_t now) const {
    const uint64_t elapsed = now - baseNs_;
    secondValue_ = base_ + int64_t(elapsed / NS_PER_S);
    secondStartNs_ = now - elapsed % NS_PER_S;
    secondEndNs_ = secondStartNs_ + NS_PER_S;
}

int64_t CmosRtc::seconds() const {
    if (halted()) return JoinSeconds2000(year_, month_, day_, hour_, minute_, second_);
    return runningSeconds(clock_.now());
}

uint8_t CmosRtc::encode(int value) const {
    if (regB_ & rtc::B_BINARY) return uint8_t(value);
    // BCD, one decimal digit per nibble: 59 gives 5 * 16 + 9 = 0x59.
    return uint8_t((value / 10) * 16 + value % 10);
}

int CmosRtc::decode(uint8_t value) const {
    if (regB_ & rtc::B_BINARY) return value;
    // Nibbles above 9 are not refused: 0x5A gives 60, which the seconds register then stores as 0.
    return (value >> 4) * 10 + (value & 0x0F);
}

uint8_t CmosRtc::read(uint16_t port) {
    if (port == rtc::DATA_PORT) return readRegister(index_);
    return 0xFF; // the index port is write-only
}

void CmosRtc::write(uint16_t port, uint8_t value) {
    // The mask also keeps index_ within the 128 bytes of ram_.
    if (port == rtc::INDEX_PORT)
        index_ = value & 0x7F; // bit 7 masks the NMI
    else
        writeRegister(index_, value);
}

uint8_t CmosRtc::readRegister(uint8_t reg) const {
    if (reg <= rtc::YEAR) {
        // The calendar changes once a second; the program reads it far more often.
        const int64_t now = seconds();
        if (now != split_.seconds) {
            split_.seconds = now;
            SplitSeconds2000(now, &split_.year, &split_.month, &split_.day, &split_.hour,
                             &split_.minute, &split_.second, &split_.weekday);
        }
        const int year = split_.year, month = split_.month, day = split_.day, hour = split_.hour,
                  minute = split_.minute, second = split_.second, weekday = split_.weekday;
        switch (reg) {
        case rtc::SECONDS:
            return encode(second);
        case rtc::MINUTES:
            return encode(minute);
        case rtc::HOURS:
            return encode(hour);
        case rtc::WEEKDAY:
            return encode(weekday);
        case rtc::DAY:
            return encode(day);
        case rtc::MONTH:
            return encode(month);
        case rtc::YEAR:
            return encode(year);
        default:
            return ram_[reg]; // alarm registers
        }
    }
    switch (reg) {
    case rtc::REG_A: {
        uint8_t a = regA_ & 0x7F;
        if (!halted()) {
            const uint64_t now = clock_.now();
            // Called for its side effect: it brings secondStartNs_ up to date for the phase below.
            runningSeconds(now);
            const uint64_t phase = now - secondStartNs_;
            if (phase >= NS_PER_S - rtc::UIP_LEAD_NS) a |= rtc::A_UIP;
        }
        return a;
    }
    case rtc::REG_B:
        return regB_;
    case rtc::REG_C:
        return 0;
    case rtc::REG_D:
        return rtc::D_VALID_RAM;
    default:
        return ram_[reg];
    }
}

// The weekday is dropped because it is derived from the date at each split.
void CmosRtc::freezeFields() {
    int weekday;
    SplitSeconds2000(seconds(), &year_, &month_, &day_, &hour_, &minute_, &second_, &weekday);
}

void CmosRtc::restartFromFields() {
    base_ = JoinSeconds2000(year_, month_, day_, hour_, minute_, second_);
    baseNs_ = clock_.now();
    forgetSecond();
}

void CmosRtc::writeRegister(uint8_t reg, uint8_t value) {
    if (reg == rtc::REG_B) {
        const bool wasHalted = halted();
        // Must run before regB_ changes: once the SET bit is in, seconds() answers from the old
        // fields. When already halted, the fields keep what was written to them.
        if (!wasHalted && (value & rtc::B_SET)) freezeFields();
        regB_ = value;
        if (wasHalted && !(value & rtc::B_SET)) restartFromFields();
        return;
    }
    if (reg == rtc::REG_A) {
        regA_ = value & 0x7F; // update-in-progress is read-only
        return;
    }
    if (reg == rtc::REG_C || reg == rtc::REG_D) return; // read-only
    if (reg > rtc::YEAR || reg == 1 || reg == 3 || reg == 5) {
        ram_[reg] = value;
        return;
    }
    // A time register: written into the calendar fields; a running clock continues from them.
    const bool running = !halted();
    // While running, the fields are out of date; refreshing them lets the ones not written here
    // keep their current values.
    if (running) freezeFields();
    const int v = decode(value);
    switch (reg) {
    case rtc::SECONDS:
        second_ = v % 60;
        break;
    case rtc::MINUTES:
        minute_ = v % 60;
        break;
    case rtc::HOURS:
        hour_ = v % 24;
        break;
    case rtc::DAY:
        // Limited to 31 whatever the month, since the month may be written later.
        day_ = v < 1 ? 1 : (v > 31 ? 31 : v);
        break;
    case rtc::MONTH:
        month_ = v < 1 ? 1 : (v > 12 ? 12 : v);
        break;
    case rtc::YEAR:
        year_ = v % 100;
        break;
    default:
        break; // the day of week follows from the date
    }
    if (running) {
        // Keeps the position within the second, unlike a restart from halt, which begins a fresh
        // one: a write 0.3 s into a second puts baseNs_ 0.3 s back, so the next change still comes
        // 0.7 s later.
        const uint64_t phase = (clock_.now() - baseNs_) % NS_PER_S;
        base_ = JoinSeconds2000(year_, month_, day_, hour_, minute_, second_);
        baseNs_ = clock_.now() - phase;
        forgetSecond();
    }
}

} // namespace sim
