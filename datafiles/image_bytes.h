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

// Fields appended at a write position inside a buffer of fixed capacity; a field that does
// not fit sets `full` and is not written.
struct ImageWriter {
    uint8_t* bytes;
    int32_t capacity;
    int32_t position;
    bool full;
};

inline bool ImageRoom(ImageWriter* w, int32_t n) {
    if (w->full || w->capacity - w->position < n) w->full = true;
    return !w->full;
}
inline void PutImageInt32(ImageWriter* w, int32_t v) {
    if (!ImageRoom(w, 4)) return;
    StoreInt32(w->bytes + w->position, v);
    w->position += 4;
}
inline void PutImageFloat(ImageWriter* w, float v) {
    if (!ImageRoom(w, 4)) return;
    StoreFloat(w->bytes + w->position, v);
    w->position += 4;
}
inline void PutImageByte(ImageWriter* w, int32_t v) {
    if (ImageRoom(w, 1)) w->bytes[w->position++] = uint8_t(v);
}
