// The GPS receiver's serial line and the NMEA sentence reader.
#include "core/config/hardware_config.h"
#include "core/io_ports.h"
#include "core/platform/platform.h"
#include "devices/gps.h"
#include "hostlink/serial_port.h"
#include <cstring>

namespace {

constexpr uint16_t GPS_PORT = COM2_BASE;

// The limit counts port reads, not time, so the real timeout depends on how long one read takes;
// PcVersion 1 gets three times as many.
int32_t CharacterPolls() {
    return HwConfig.PcVersion == 1 ? 1500000 : 500000;
}

// Only digits and upper-case A to F are known; other characters give 15. NUL is kept out because
// strchr would find the terminator and return 16.
int32_t HexValue(char c) {
    const char* digits = "0123456789ABCDEF";
    const char* at = c != '\0' ? std::strchr(digits, c) : nullptr;
    return at ? static_cast<int32_t>(at - digits) : 15;
}

} // namespace

// Returns 0 when no character came within the polls, and then leaves *c untouched.
int32_t ReadGpsChar(char* c) {
    const int32_t polls = CharacterPolls();
    for (int32_t i = 0; i < polls; ++i) {
        if (PortIn(GPS_PORT + UART_LSR) & LSR_DATA_READY) {
            *c = static_cast<char>(PortIn(GPS_PORT + UART_DATA));
            return 1;
        }
    }
    return 0;
}

void SendGpsCommand(const char* command) {
    const int32_t polls = CharacterPolls();
    auto send = [polls](char c) {
        PortOut(GPS_PORT + UART_DATA, static_cast<uint8_t>(c));
        // Both bits must be set before the next character goes out. When the polls run out,
        // sending simply continues.
        constexpr uint8_t empty = LSR_THR_EMPTY | LSR_TX_EMPTY;
        for (int32_t i = 0; i < polls && (PortIn(GPS_PORT + UART_LSR) & empty) != empty; ++i) {
        }
    };
    for (const char* p = command; *p != '\0'; ++p)
        send(*p);
    send('\r');
    send('\n');
}

int32_t ReadGpsSentence() {
    char c = 0;
    do {
        if (!ReadGpsChar(&c)) return 0;
    } while (c != '$');
    int32_t n = 0;
    int32_t answered = 1;
    // The '$' and the '\r' are not stored. The loop can end with n at GPS_SENTENCE_CHARS, so the
    // buffer needs one more place for the NUL.
    while (n < GPS_SENTENCE_CHARS) {
        // A receiver that falls silent inside a sentence leaves no sentence.
        if (!ReadGpsChar(&c)) {
            answered = 0;
            n = 0;
            break;
        }
        if (c == '\r') break;
        Gps.Sentence[n++] = c;
    }
    Gps.Sentence[n] = '\0';
    // A NUL inside ends the text as it would any string.
    Gps.SentenceLength = static_cast<int32_t>(std::strlen(Gps.Sentence));
    return answered;
}

int32_t SentenceHasChecksum() {
    return std::strchr(Gps.Sentence, '*') != nullptr ? 1 : 0;
}

int32_t SentenceAccepted(const char* type) {
    const char* s = Gps.Sentence;
    const int32_t n = Gps.SentenceLength;
    // The first two characters are skipped, so "GPRMC" matches type "RMC".
    if (n < 5 || std::strncmp(s + 2, type, 3) != 0) return 0;
    const char* star = std::strchr(s, '*');
    if (star == nullptr) return 1;
    int32_t sum = 0;
    for (const char* p = s; p < star; ++p)
        sum ^= static_cast<unsigned char>(*p);
    // The sum is the XOR of the characters before '*'. The last two characters are its hex digits:
    // "4A" gives 4 * 16 + 10 = 74.
    return HexValue(s[n - 2]) * 16 + HexValue(s[n - 1]) == sum ? 1 : 0;
}
