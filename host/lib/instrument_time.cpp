/*
 * Converts between the instrument's seconds, calendar fields and text. Both directions go through
 * a day count from 1970-01-01, shifted by EPOCH_DAYS_2001 for the instrument's scale.
 * CalendarToInstrumentTime is also the validity check for parsed text, so ParseCalendar accepts
 * only what the scale can hold. No time zone or leap second enters the arithmetic.
 */
#include "host/instrument_time.h"

#include <chrono>
#include <cstdio>

namespace qrvhost {

namespace {

constexpr int64_t EPOCH_DAYS_2001 = 11323; // 2001-01-01 counted from 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March so that the leap day comes last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day within the March-based year: 1 March gives 0 and 1 January gives 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2001-01-01, era is 5 and doe is 306: 730485 + 306 - 719468 = 11323.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
    z += 719468;
    // Division truncates towards zero, so negative day counts are shifted first to round down.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days, so that the last day of a leap year does not spill
    // into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2));
}

bool ValidDate(int y, int m, int d) {
    if (m < 1 || m > 12 || d < 1) return false;
    static const int length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The leap test counts as 1 in the sum and gives February its 29th day.
    return d <= length[m - 1] + (m == 2 && leap);
}

} // namespace

CalendarTime InstrumentTimeToCalendar(uint32_t seconds) {
    CalendarTime t;
    const int64_t days = int64_t(seconds / 86400) + EPOCH_DAYS_2001;
    CivilFromDays(days, &t.year, &t.month, &t.day);
    const uint32_t rest = seconds % 86400;
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

std::optional<uint32_t> CalendarToInstrumentTime(const CalendarTime& t) {
    if (!ValidDate(t.year, t.month, t.day) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    const int64_t s = (DaysFromCivil(t.year, t.month, t.day) - EPOCH_DAYS_2001) * 86400 +
                      t.hour * 3600 + t.minute * 60 + t.second;
    // Dates before 2001 come out negative. The last second that fits is 4294967295, which is
    // 2137-02-07 06:28:15.
    if (s < 0 || s > int64_t(UINT32_MAX)) return std::nullopt;
    return uint32_t(s);
}

std::string FormatCalendar(const CalendarTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::optional<CalendarTime> ParseCalendar(const std::string& text) {
    CalendarTime t;
    char separator = 0, zone = 0;
    int used = 0;
    const char* s = text.c_str();
    // The %n count must be 10, which enforces the zero padding: "2024-1-5" yields three fields but
    // uses only 8 characters.
    if (std::sscanf(s, "%4d-%2d-%2d%n", &t.year, &t.month, &t.day, &used) != 3 || used != 10)
        return std::nullopt;
    if (text.size() > 10) {
        int more = 0;
        // The separator and "HH:MM:SS" must use exactly 9 characters. A date alone skips this and
        // keeps midnight.
        if (std::sscanf(s + 10, "%c%2d:%2d:%2d%n", &separator, &t.hour, &t.minute, &t.second,
                        &more) != 4 ||
            more != 9 || (separator != ' ' && separator != 'T'))
            return std::nullopt;
        const size_t end = 19;
        if (text.size() == end + 1) zone = text[end];
        if (text.size() > end + 1 || (text.size() == end + 1 && zone != 'Z')) return std::nullopt;
    }
    // Catches what the pattern lets through, such as 2023-02-29 or hour 24.
    if (!CalendarToInstrumentTime(t)) return std::nullopt;
    return t;
}

CalendarTime HostClockUtc() {
    // The system clock counts from 1970, the same origin as CivilFromDays, so the 2001 shift is
    // not applied.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    CalendarTime t;
    CivilFromDays(now / 86400, &t.year, &t.month, &t.day);
    const int64_t rest = now % 86400;
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

} // namespace qrvhost
