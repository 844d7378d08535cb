// The instrument's time scale: seconds since 2001-01-01 00:00:00, 32 bits. The count is read
// as unsigned, as the instrument does past January 2069.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qrvhost {

struct CalendarTime {
    int year = 2001, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

CalendarTime InstrumentTimeToCalendar(uint32_t seconds);
// Nothing for a date before 2001 or after the end of the 32-bit scale.
std::optional<uint32_t> CalendarToInstrumentTime(const CalendarTime& t);
// "YYYY-MM-DD HH:MM:SS".
std::string FormatCalendar(const CalendarTime& t);
// Accepts "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS" (an optional trailing "Z") and
// "YYYY-MM-DD"; nothing for anything else or an impossible date.
std::optional<CalendarTime> ParseCalendar(const std::string& text);
// The host's clock in UTC, whole seconds.
CalendarTime HostClockUtc();

} // namespace qrvhost
