/*
 * Wraps data bytes into one host-link frame, with both checksums taken over everything before
 * them.
 */
#include "hostlink/frame_format.h"
#include <cstring>

int32_t BuildFrame(const uint8_t* data, int32_t n, uint8_t* frame) {
    // Three data bytes give L = 5, sums over bytes 0 to 4 and 7 bytes in all.
    const int32_t length = n + 2;
    frame[0] = static_cast<uint8_t>(length);
    frame[1] = 0;
    if (n > 0) std::memcpy(frame + 2, data, static_cast<size_t>(n));
    uint8_t s1 = 0;
    uint8_t s2 = 0;
    for (int32_t i = 0; i < length; ++i)
        AddToChecksums(frame[i], &s1, &s2);
    frame[length] = s1;
    frame[length + 1] = s2;
    return length + 2;
}
