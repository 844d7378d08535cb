// The frame of the host link: length byte L (data bytes + 2), kind byte (0), data, and the two
// checksum bytes S1 (sum of bytes 0..L-1) and S2 (sum of the running values of S1), mod 256.
#pragma once

#include <cstdint>

// The largest length byte a receiver can check: kind, 251 data bytes and both checksums fit
// into the 254 bytes it keeps after the length byte.
constexpr int32_t MAX_FRAME_LENGTH_BYTE = 253;

// Adds one byte to the running checksums.
inline void AddToChecksums(uint8_t byte, uint8_t* s1, uint8_t* s2) {
    *s1 = static_cast<uint8_t>(*s1 + byte);
    *s2 = static_cast<uint8_t>(*s2 + *s1);
}

// Writes the frame of n data bytes (0..251) into frame (n + 4 bytes); returns its length.
int32_t BuildFrame(const uint8_t* data, int32_t n, uint8_t* frame);
