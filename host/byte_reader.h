// Reads the little-endian fields of a reply in order; running past the end throws DecodeError.
#pragma once

#include "host/link_error.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace qrvhost {

// Holds a view, not a copy, so the reply's bytes must outlive the reader. Each read goes through
// take, which moves the offset, so fields must be read in layout order.
class ByteReader {
  public:
    ByteReader(std::span<const uint8_t> bytes, std::string what)
        : bytes_(bytes), what_(std::move(what)) {}

    uint8_t u8(const char* field) { return take(1, field)[0]; }
    int16_t i16(const char* field) { return int16_t(u16(field)); }
    uint16_t u16(const char* field) {
        const uint8_t* p = take(2, field);
        // Bytes 0x34 0x12 give 0x1234.
        return uint16_t(p[0] | p[1] << 8);
    }
    int32_t i32(const char* field) { return int32_t(u32(field)); }
    uint32_t u32(const char* field) {
        const uint8_t* p = take(4, field);
        // Each byte is widened to unsigned before shifting, as a shift by 24 could otherwise reach
        // the sign bit of int.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    float f32(const char* field) {
        const uint32_t bits = u32(field);
        float value;
        // Copying the bits avoids reading an integer through a float pointer.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The span points into the reply itself.
    std::span<const uint8_t> bytes(size_t n, const char* field) { return {take(n, field), n}; }

    size_t left() const { return bytes_.size() - offset_; }
    // Throws when bytes are left over: the reply is longer than its layout.
    void expectEnd() const {
        if (left() != 0)
            throw DecodeError(what_ + ": " + std::to_string(left()) +
                              " bytes left over after the last field");
    }

  private:
    const uint8_t* take(size_t n, const char* field) {
        // The check comes before the offset moves, so a failed read consumes nothing and left()
        // cannot wrap below zero.
        if (left() < n)
            throw DecodeError(what_ + " ends inside " + field + " (byte " +
                              std::to_string(offset_) + " of " + std::to_string(bytes_.size()) +
                              ")");
        const uint8_t* p = bytes_.data() + offset_;
        offset_ += n;
        return p;
    }

    std::span<const uint8_t> bytes_;
    std::string what_;
    size_t offset_ = 0;
};

} // namespace qrvhost
