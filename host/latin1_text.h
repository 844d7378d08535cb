// The instrument's texts are 8-bit; taken as Latin-1 they become valid UTF-8 on the host, so
// that every decoded text can go into JSON.
#pragma once

#include <cstdint>
#include <string>

namespace qrvhost {

inline void AppendLatin1(std::string* text, uint8_t b) {
    if (b < 0x80) {
        *text += char(b);
    } else {
        *text += char(0xC0 | (b >> 6));
        *text += char(0x80 | (b & 0x3F));
    }
}

} // namespace qrvhost
