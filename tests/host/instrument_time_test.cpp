// The instrument's time scale, the A3 reply and the dates qrvctl accepts.
#include "host/instrument_client.h"
#include "host/instrument_time.h"
#include "host/link_error.h"

#include <gtest/gtest.h>

namespace qrvhost {
namespace {

// Each count goes to a calendar date and back, so the two conversions are held to being inverses
// as well as to the expected text.
TEST(InstrumentTime, ConvertsBothWays) {
    struct Case {
        uint32_t seconds;
        const char* text;
    };
    // Counts are seconds from the start of 2001: 8459 days of 86400 s plus 45296 s make 730902896,
    // which is 12:34:56 on the leap day of 2024.
    const Case cases[] = {{0, "2001-01-01 00:00:00"},
                          {730902896, "2024-02-29 12:34:56"},
                          {0x80000000u, "2069-01-19 03:14:08"}, // past the signed range
                          {0xFFFFFFFFu, "2137-02-07 06:28:15"}};
    for (const Case& c : cases) {
        const CalendarTime t = InstrumentTimeToCalendar(c.seconds);
        EXPECT_EQ(FormatCalendar(t), c.text);
        EXPECT_EQ(CalendarToInstrumentTime(t), c.seconds) << c.text;
    }
    // One second before count 0 and one second after 0xFFFFFFFF fit no 32-bit count. The result
    // must be empty, not a wrapped number.
    EXPECT_FALSE(CalendarToInstrumentTime({2000, 12, 31, 23, 59, 59}));
    EXPECT_FALSE(CalendarToInstrumentTime({2137, 2, 7, 6, 28, 16}));
}

TEST(InstrumentTime, ParsesTheAcceptedForms) {
    EXPECT_EQ(FormatCalendar(*ParseCalendar("2024-02-29 12:34:56")), "2024-02-29 12:34:56");
    EXPECT_EQ(FormatCalendar(*ParseCalendar("2024-02-29T12:34:56Z")), "2024-02-29 12:34:56");
    EXPECT_EQ(FormatCalendar(*ParseCalendar("2024-02-29")), "2024-02-29 00:00:00");
    // Refused here: a 29 February outside a leap year, month 13, hour 24, one-digit fields, a time
    // without seconds and an offset in place of Z.
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-01-01 24:00:00", "2024-1-1",
                            "2024-01-01 12:00", "2024-01-01 12:00:00+01", "yesterday", ""})
        EXPECT_FALSE(ParseCalendar(bad)) << bad;
}

TEST(TimeReply, IsOneLittleEndianCount) {
    EXPECT_EQ(DecodeTimeReply(Bytes{0x70, 0x8E, 0x90, 0x2B}), 0x2B908E70u);
    EXPECT_THROW(DecodeTimeReply(Bytes{1, 2, 3}), DecodeError);
    EXPECT_THROW(DecodeTimeReply(Bytes{1, 2, 3, 4, 5}), DecodeError);
}

} // namespace
} // namespace qrvhost
