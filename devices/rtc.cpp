/*
 * Reads and sets the CMOS clock and converts between calendar dates and a count of seconds that is
 * 0 at the start of 1 January 2001. NowSeconds takes a date from ReadDateTime, which repeats
 * ReadRtc until two readings agree, and passes it to DateToSeconds. The registers hold BCD, so
 * values are decoded after reading and encoded in SetRtc before writing.
 */
#include "devices/rtc.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"

ClockState Clock;

namespace {

constexpr int MONTH_LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The month must be 1 to 12, as it indexes the table directly.
int MonthLength(int month, bool leap) {
    return (month == 2 && leap) ? 29 : MONTH_LENGTHS[month - 1];
}

uint8_t ReadClockRegister(uint8_t reg) {
    // The index port selects the register that the data port then reaches, so the two accesses
    // must stay together and in this order.
    PortOut(RTC_INDEX_PORT, reg);
    return PortIn(RTC_DATA_PORT);
}

void WriteClockRegister(uint8_t reg, uint8_t value) {
    PortOut(RTC_INDEX_PORT, reg);
    PortOut(RTC_DATA_PORT, value);
}

int FromBcd(uint8_t b) {
    // For example 0x59 is 89, which gives 89 % 16 + (89 / 16) * 10 = 9 + 50 = 59.
    return b % 16 + (b / 16) * 10;
}
uint8_t ToBcd(int v) {
    // Only 0 to 99 gives valid BCD, so years are passed as two digits.
    return static_cast<uint8_t>(v % 10 + (v / 10) * 16);
}

} // namespace

int32_t ReadRtc(uint8_t* year, uint8_t* month, uint8_t* day, uint8_t* hour, uint8_t* minute,
                uint8_t* second) {
    // Bounds the wait by register reads, not by time, so a clock that stays busy cannot hang the
    // caller.
    const int limit = HwConfig.PcVersion == 0 ? 50000 : 100000;
    bool ready = false;
    for (int i = 0; i < limit; ++i) {
        if ((ReadClockRegister(RTC_REG_A) & RTC_UPDATE_IN_PROGRESS) == 0) {
            ready = true;
            break;
        }
    }
    if (ready) {
        // The registers are read straight after the flag is seen clear, because the next update
        // may start soon afterwards.
        Clock.Second = ReadClockRegister(RTC_REG_SECONDS);
        Clock.Minute = ReadClockRegister(RTC_REG_MINUTES);
        Clock.Hour = ReadClockRegister(RTC_REG_HOURS);
        Clock.Day = ReadClockRegister(RTC_REG_DAY);
        Clock.Month = ReadClockRegister(RTC_REG_MONTH);
        Clock.Year = ReadClockRegister(RTC_REG_YEAR);
    }
    *year = Clock.Year;
    *month = Clock.Month;
    *day = Clock.Day;
    *hour = Clock.Hour;
    *minute = Clock.Minute;
    *second = Clock.Second;
    // A result of 0 means the values handed out are those of an earlier reading.
    return ready ? 1 : 0;
}

void WriteRtc(uint8_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
              uint8_t second) {
    // Updates stay halted until the last write, so no field can roll over while the others are
    // being set.
    WriteClockRegister(RTC_REG_B, RTC_B_SETTING);
    WriteClockRegister(RTC_REG_SECONDS, second);
    WriteClockRegister(RTC_REG_MINUTES, minute);
    WriteClockRegister(RTC_REG_HOURS, hour);
    WriteClockRegister(RTC_REG_DAY, day);
    WriteClockRegister(RTC_REG_MONTH, month);
    WriteClockRegister(RTC_REG_YEAR, year);
    WriteClockRegister(RTC_REG_B, RTC_B_RUNNING);
}

void SetRtc(int yy, int month, int day, int hour, int minute, int second) {
    WriteRtc(ToBcd(yy), ToBcd(month), ToBcd(day), ToBcd(hour), ToBcd(minute), ToBcd(second));
}

void ReadDateTime(int* yy, int* month, int* day, int* hour, int* minute, int* second) {
    // Two consecutive readings must agree, so a reading torn by the clock's update is never used.
    // A clock that answers with changing garbage gives up after a bounded number of tries.
    InstrumentTime previous = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint8_t b[6];
        ReadRtc(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
        *yy = FromBcd(b[0]);
        *month = FromBcd(b[1]);
        *day = FromBcd(b[2]);
        *hour = FromBcd(b[3]);
        *minute = FromBcd(b[4]);
        *second = FromBcd(b[5]);
        InstrumentTime now = DateToSeconds(*yy, *month, *day, *hour, *minute, *second);
        // The first pass has nothing to compare with, and the starting value 0 is itself a valid
        // time. If no two readings agree, the last one stays in the outputs.
        if (attempt > 0 && now == previous) return;
        previous = now;
    }
}

InstrumentTime DateToSeconds(int yy, int month, int day, int hour, int minute, int second) {
    // A month outside 1..12 (a clock answering garbage) counts the months that exist.
    int64_t daysBefore = 0;
    for (int m = 1; m < month && m <= 12; ++m)
        daysBefore += MonthLength(m, yy % 4 == 0);
    // The year part counts 365-day years since 2001 plus one day for each leap year already over.
    // For 1 March 2004 that is 3 * 31536000 + 0 + 60 * 86400 = 99792000, the 60 days being January
    // and a 29-day February.
    int64_t s = int64_t(yy - 1) * 31536000 + int64_t((yy - 1) / 4) * 86400 + daysBefore * 86400 +
                int64_t(day) * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + second - 86400;
    // Past January 2069 the count no longer fits a signed 32-bit value; it wraps, and
    // SecondsToDate reads the same 32 bits as unsigned, so dates up to 2099 survive a round trip.
    return static_cast<InstrumentTime>(static_cast<uint32_t>(s));
}

void SecondsToDate(InstrumentTime s, int* year, int* month, int* day, int* hour, int* minute,
                   int* second) {
    const int64_t t = static_cast<uint32_t>(s); // see DateToSeconds: the count is unsigned
    int64_t secs = t % 86400;
    *hour = int(secs / 3600);
    *minute = int((secs / 60) % 60);
    *second = int(secs % 60);
    // Day number counted from 1, so 1 January 2001 is day 1.
    int64_t n = (t - secs) / 86400 + 1;
    int64_t g = n / 365;
    int64_t f = g / 4;
    // Dividing by 365 ignores leap days and can land one year too far. For 31 December 2004, n is
    // 1461, g is 4 and f is 1; 1 + 1460 >= 1461, so g drops to 3 and f to 0, which gives day 366
    // of 2004.
    if (f + 365 * g >= n) {
        g = g - 1;
        f = g / 4;
    }
    *year = int(g + 2001);
    int64_t dayOfYear = n - 365 * g - f;
    bool leap = *year % 4 == 0;
    int m = 1;
    while (m < 12 && dayOfYear > MonthLength(m, leap)) {
        dayOfYear -= MonthLength(m, leap);
        ++m;
    }
    *month = m;
    *day = int(dayOfYear);
}

InstrumentTime NowSeconds() {
    int yy, month, day, hour, minute, second;
    ReadDateTime(&yy, &month, &day, &hour, &minute, &second);
    return DateToSeconds(yy, month, day, hour, minute, second);
}
