// Reading the fields of ZDA, GLL and GSV sentences.
#include "devices/decimal_text.h"
#include "devices/gps.h"
#include <cmath>
#include <cstring>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// `count` digits at p as a number, or -1 when one of them is not a digit.
int32_t FixedDigits(const char* p, int count) {
    int32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsDigit(p[i])) return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// The text after the next comma at or after p, or nullptr.
const char* AfterComma(const char* p) {
    const char* comma = p != nullptr ? std::strchr(p, ',') : nullptr;
    return comma != nullptr ? comma + 1 : nullptr;
}

// Field k (1 = the first after the address) of a sentence, or nullptr.
const char* Field(const char* sentence, int k) {
    const char* p = sentence;
    for (int i = 0; i < k && p != nullptr; ++i)
        p = AfterComma(p);
    return p;
}

int32_t MonthDays(int32_t month, int32_t yy) {
    constexpr int32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && yy % 4 == 0 ? 29 : DAYS[month - 1];
}

float Degrees(double x) {
    const double whole = std::trunc(x / 100.0);
    return static_cast<float>(whole + (x - 100.0 * whole) / 60.0);
}

} // namespace

int32_t ParseZda(const char* sentence, GpsTime* time) {
    const char* clock = AfterComma(sentence);
    const char* day = AfterComma(clock);
    const char* month = AfterComma(day);
    const char* year = AfterComma(month);
    if (year == nullptr) return 0;
    GpsTime t;
    t.Hour = FixedDigits(clock, 2);
    t.Minute = t.Hour < 0 ? -1 : FixedDigits(clock + 2, 2);
    t.Second = t.Minute < 0 ? -1 : FixedDigits(clock + 4, 2);
    t.Day = FixedDigits(day, 2);
    t.Month = FixedDigits(month, 2);
    const int32_t fullYear = FixedDigits(year, 4);
    // Empty fields (a receiver without a fix) or values no calendar has are not a time.
    if (t.Hour < 0 || t.Hour > 23 || t.Minute < 0 || t.Minute > 59 || t.Second < 0 || t.Second > 59)
        return 0;
    if (fullYear < 2001 || fullYear > 2099 || t.Month < 1 || t.Month > 12) return 0;
    t.Yy = fullYear - 2000;
    if (t.Day < 1 || t.Day > MonthDays(t.Month, t.Yy)) return 0;
    *time = t;
    return 1;
}

int32_t ParseGll(const char* sentence, float* latitude, float* longitude) {
    const char* lat = Field(sentence, 1);
    const char* latHemisphere = Field(sentence, 2);
    const char* lon = Field(sentence, 3);
    const char* lonHemisphere = Field(sentence, 4);
    const char* status = Field(sentence, 6);
    // Only status 'A' is a position: 'V', and a sentence cut short before its status, are not.
    if (status == nullptr || *status != 'A') return 2;
    float la = Degrees(ReadDecimalText(lat));
    float lo = Degrees(ReadDecimalText(lon));
    if (*latHemisphere == 'S') la = -la;
    if (*lonHemisphere == 'W') lo = -lo;
    *latitude = la;
    *longitude = lo;
    return 1;
}

int32_t AddGsvMessage(GsvCycle* cycle, const char* sentence, int32_t hasChecksum) {
    const size_t length = std::strlen(sentence);
    if (length < 9) return 0;
    const int32_t total = FixedDigits(sentence + 6, 1);
    const int32_t number = FixedDigits(sentence + 8, 1);
    if (total < 1 || number < 1) return 0;
    cycle->Total = total;
    std::memcpy(cycle->Message[number], sentence,
                length < size_t(GSV_MESSAGE_CHARS) ? length : size_t(GSV_MESSAGE_CHARS));
    cycle->Message[number][length < size_t(GSV_MESSAGE_CHARS) ? length : GSV_MESSAGE_CHARS] = '\0';
    cycle->HadChecksum[number] = hasChecksum;
    cycle->Seen[number] = 1;
    return 1;
}

int32_t GsvCycleComplete(const GsvCycle& cycle) {
    if (cycle.Total < 1) return 0;
    for (int32_t m = 1; m <= cycle.Total; ++m)
        if (!cycle.Seen[m]) return 0;
    return 1;
}

int32_t GsvCycleSatellites(const GsvCycle& cycle, int32_t* prn, float* elevation, float* azimuth,
                           int32_t capacity) {
    int32_t count = 0;
    for (int32_t m = 1; m <= cycle.Total; ++m) {
        const char* message = cycle.Message[m];
        const int32_t length = static_cast<int32_t>(std::strlen(message));
        // Fixed-width blocks of 13 characters ("05,45,123,40,") after the 13-character head;
        // the checksum's three characters are not part of them.
        const int32_t k = (length - 3 * (cycle.HadChecksum[m] ? 1 : 0) - 12) / 13;
        for (int32_t j = 0; j < k && count < capacity; ++j) {
            const char* block = message + 13 + 13 * j;
            int32_t number = 0;
            for (int i = 0; i < 2 && IsDigit(block[i]); ++i)
                number = number * 10 + (block[i] - '0');
            if (number <= 0) continue;
            prn[count] = number;
            elevation[count] = static_cast<float>(ReadDecimalText(block + 3));
            azimuth[count] = static_cast<float>(ReadDecimalText(block + 6));
            ++count;
        }
    }
    return count;
}
