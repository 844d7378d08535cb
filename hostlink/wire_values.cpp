/*
 * Turns numbers into little-endian bytes in a caller's buffer and back. A message is built by
 * calling the writers in field order with one shared position, while the readers take a fixed
 * offset that the caller works out. No function knows the buffer's size, so the caller must make
 * sure there is room.
 */
#include "hostlink/wire_values.h"
#include <cmath>
#include <cstring>

void PutUint8(uint8_t* buffer, int32_t* position, int32_t value) {
    buffer[(*position)++] = static_cast<uint8_t>(value);
}

void PutInt16(uint8_t* buffer, int32_t* position, int32_t value) {
    // Shifting an unsigned copy sends negative values in two's complement: -2 goes out as FE FF.
    const uint32_t v = static_cast<uint32_t>(value);
    buffer[(*position)++] = static_cast<uint8_t>(v);
    buffer[(*position)++] = static_cast<uint8_t>(v >> 8);
}

void PutInt32(uint8_t* buffer, int32_t* position, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        buffer[(*position)++] = static_cast<uint8_t>(v >> (8 * i));
}

void PutFloat(uint8_t* buffer, int32_t* position, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt32(buffer, position, static_cast<int32_t>(bits));
}

void PutBytes(uint8_t* buffer, int32_t* position, const void* bytes, int32_t n) {
    // A count of zero or less leaves the position alone; a negative one would turn into a huge
    // size_t below.
    if (n <= 0) return;
    std::memcpy(buffer + *position, bytes, static_cast<size_t>(n));
    *position += n;
}

void PutScaled(uint8_t* buffer, int32_t* position, double value, double factor) {
    double scaled = std::trunc(value * factor);
    // A value far outside the field (or not a number) must not make the conversion undefined.
    if (!(scaled > -2147483648.0)) scaled = -2147483648.0;
    if (scaled > 2147483647.0) scaled = 2147483647.0;
    // Only the low two bytes leave here: 50660 is C5E4 hex, sent as E4 C5. GetUint16 gives 50660
    // back, GetInt16 gives -14876.
    PutInt16(buffer, position, static_cast<int32_t>(scaled));
}

int32_t GetInt16(const uint8_t* buffer, int32_t position) {
    return static_cast<int16_t>(GetUint16(buffer, position));
}

uint16_t GetUint16(const uint8_t* buffer, int32_t position) {
    return static_cast<uint16_t>(buffer[position] | (buffer[position + 1] << 8));
}

int32_t GetInt32(const uint8_t* buffer, int32_t position) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | buffer[position + i];
    return static_cast<int32_t>(v);
}

float GetFloat(const uint8_t* buffer, int32_t position) {
    const uint32_t bits = static_cast<uint32_t>(GetInt32(buffer, position));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
