// Little-endian fields of the instrument's replies and files as the tests read them, over any
// byte container (a reply's bytes, a file's text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace test {

template <typename Bytes> int Uint16At(const Bytes& b, size_t at) {
    return int(uint8_t(b.at(at))) | int(uint8_t(b.at(at + 1))) << 8;
}

template <typename Bytes> int Int16At(const Bytes& b, size_t at) {
    return int16_t(uint16_t(Uint16At(b, at)));
}

template <typename Bytes> int32_t Int32At(const Bytes& b, size_t at) {
    return int32_t(uint32_t(uint8_t(b.at(at))) | uint32_t(uint8_t(b.at(at + 1))) << 8 |
                   uint32_t(uint8_t(b.at(at + 2))) << 16 | uint32_t(uint8_t(b.at(at + 3))) << 24);
}

template <typename Bytes> float FloatAt(const Bytes& b, size_t at) {
    const int32_t bits = Int32At(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Reads a reply's fields in order.
struct ReplyReader {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    int u8() { return b.at(at++); }
    int u16() { return Take(Uint16At(b, at), 2); }
    int i16() { return Take(Int16At(b, at), 2); }
    int32_t i32() { return Take(Int32At(b, at), 4); }
    float f32() {
        const float f = FloatAt(b, at);
        at += 4;
        return f;
    }
    bool done() const { return at == b.size(); }

  private:
    int32_t Take(int32_t value, size_t n) {
        at += n;
        return value;
    }
};

} // namespace test
