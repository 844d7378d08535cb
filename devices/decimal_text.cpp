/*
 * Converts the leading decimal number of a text to a double in one left-to-right pass.
 */
#include "devices/decimal_text.h"

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

double ReadDecimalText(const char* p) {
    double sign = 1.0;
    if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1.0 : 1.0;
    double value = 0.0;
    int digits = 0;
    for (; IsDigit(*p) && digits < 12; ++p, ++digits)
        value = value * 10.0 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        // The digit count runs on from the whole part: "-12.5" gives 12, then 12 + 5 * 0.1, then
        // -12.5.
        for (++p; IsDigit(*p) && digits < 15; ++p, ++digits, scale /= 10.0)
            value += (*p - '0') * scale;
    }
    return sign * value;
}
