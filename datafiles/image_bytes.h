// Little-endian fields written into and read from byte images.
#pragma once

#include <cstdint>
#include <cstring>

inline void StoreInt32(uint8_t* p, int32_t v) {
    const uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}
inline void StoreFloat(uint8_t* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    StoreInt32(p, int32_t(u));
}
inline int32_t LoadInt32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}
inline float LoadFloat(const uint8_t* p) {
    const uint32_t u = uint32_t(LoadInt32(p));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// Appends fields at a write position inside a buffer of fixed capacity; a field that does not
// fit sets `full` and is not written.
struct ImageWriter {
    uint8_t* bytes;
    int32_t capacity;
    int32_t position;
    bool full = false;

    bool room(int32_t n) {
        if (full || capacity - position < n) full = true;
        return !full;
    }
    void int32(int32_t v) {
        if (room(4)) StoreInt32(bytes + position, v), position += 4;
    }
    void real(float v) {
        if (room(4)) StoreFloat(bytes + position, v), position += 4;
    }
    void byte(int32_t v) {
        if (room(1)) bytes[position++] = uint8_t(v);
    }
};
