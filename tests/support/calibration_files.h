// The test side's own reading of the calibration files: ABSCAL.CLB and its history records,
// built and taken apart byte by byte, so that a misreading in the program shows up as a
// failing test.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace caltest {

// Stored low byte first, so an ABSCAL.CLB starts with the bytes 02 F9 4D 1B.
constexpr int32_t CLB_MAGIC = 0x1B4DF902;
constexpr int32_t HIS_MAGIC = 0x025BFDE9;

// Pairs are indexed by receiver. The 14-entry arrays hold seven slots for each receiver, so
// channel c of receiver rx is at rx * 7 + c.
struct ClbFile {
    int32_t Magic = CLB_MAGIC;
    int32_t Type = 3;
    int32_t Calibrated[2] = {1, 1};
    int32_t Time[2] = {1000, 2000};
    float AirTemp[2] = {290.0f, 291.0f};
    float Pressure[2] = {1010.0f, 1011.0f};
    float HotLoad[2] = {293.0f, 294.0f};
    float Ln2[2] = {77.0f, 77.5f};
    std::vector<float> Frequencies[2];
    int32_t ChannelCalibrated[14] = {};
    float Gain[14] = {};
    float Tn[14] = {};
    float Tsys[14] = {};
    float Alpha[14] = {};

    // Every channel of n1 / n2 calibrated with plausible values.
    static ClbFile Plausible(int n1, int n2) {
        // n1 and n2 must stay within 0 to 7: there are seven slots a receiver, and ParseRecord
        // refuses a larger count.
        ClbFile f;
        for (int c = 0; c < n1; ++c)
            f.Frequencies[0].push_back(22.0f + float(c));
        for (int c = 0; c < n2; ++c)
            f.Frequencies[1].push_back(51.0f + float(c));
        for (int s = 0; s < 14; ++s) {
            const int c = s % 7;
            // With n1 = 5 and n2 = 7, slots 0-4 and 7-13 are marked calibrated. Slots 5 and 6 are
            // marked 0 but still get distinct gains and temperatures, so a slot mix-up shows in
            // the values.
            const bool used = s < 7 ? c < n1 : c < n2;
            f.ChannelCalibrated[s] = used ? 1 : 0;
            f.Gain[s] = 0.004f + 0.0001f * float(s);
            f.Tn[s] = 250.0f + float(s);
            f.Tsys[s] = 500.0f + 10.0f * float(s);
            f.Alpha[s] = 1.0f;
        }
        return f;
    }
};

inline void PutI32(std::string* out, int32_t v) {
    // Shifting an unsigned copy gives the low byte first whatever the byte order of the machine
    // running the test.
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out->push_back(char(uint8_t(u >> (8 * i))));
}

inline void PutF32(std::string* out, float v) {
    int32_t bits;
    // Copies the bit pattern, so a float survives writing and reading without rounding.
    std::memcpy(&bits, &v, 4);
    PutI32(out, bits);
}

inline int32_t GetI32(const std::string& in, size_t at) {
    uint32_t u = 0;
    // at() throws std::out_of_range past the end; ParseRecord relies on this to notice a short
    // record.
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(uint8_t(in.at(at + size_t(i)))) << (8 * i);
    return int32_t(u);
}

inline float GetF32(const std::string& in, size_t at) {
    const int32_t bits = GetI32(in, at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The record after the magic (what ABSCAL.HIS repeats).
inline std::string RecordBytes(const ClbFile& f) {
    // The order here is the file format, and ParseRecord must mirror it. The fixed part takes 360
    // bytes, plus 4 for each frequency.
    std::string b;
    PutI32(&b, f.Type);
    for (int rx = 0; rx < 2; ++rx)
        PutI32(&b, f.Calibrated[rx]);
    for (int rx = 0; rx < 2; ++rx)
        PutI32(&b, f.Time[rx]);
    for (const float* pair : {f.AirTemp, f.Pressure, f.HotLoad, f.Ln2})
        for (int rx = 0; rx < 2; ++rx)
            PutF32(&b, pair[rx]);
    // Five zero words; ParseRecord rejects a record in which one of them is not zero.
    for (int i = 0; i < 5; ++i)
        PutI32(&b, 0);
    for (int rx = 0; rx < 2; ++rx) {
        // The count precedes its list, so the offsets of everything behind it depend on both
        // frequency counts.
        PutI32(&b, int32_t(f.Frequencies[rx].size()));
        for (float x : f.Frequencies[rx])
            PutF32(&b, x);
    }
    for (int s = 0; s < 14; ++s)
        PutI32(&b, f.ChannelCalibrated[s]);
    for (const float* column : {f.Gain, f.Tn, f.Tsys, f.Alpha})
        for (int s = 0; s < 14; ++s)
            PutF32(&b, column[s]);
    return b;
}

inline std::string ClbBytes(const ClbFile& f) {
    std::string b;
    PutI32(&b, f.Magic);
    return b + RecordBytes(f);
}

// Parses a record (what follows the magic); false when the bytes do not hold a whole one.
inline bool ParseRecord(const std::string& b, size_t at, ClbFile* f) {
    // Fields are stored as they are read, so after a false return *f may be partly overwritten.
    try {
        size_t p = at;
        // Each call reads at p and moves it on by 4, so the calls must stay in file order.
        auto i32 = [&] {
            const int32_t v = GetI32(b, p);
            p += 4;
            return v;
        };
        auto f32 = [&] {
            const float v = GetF32(b, p);
            p += 4;
            return v;
        };
        f->Type = i32();
        for (int rx = 0; rx < 2; ++rx)
            f->Calibrated[rx] = i32();
        for (int rx = 0; rx < 2; ++rx)
            f->Time[rx] = i32();
        for (float* pair : {f->AirTemp, f->Pressure, f->HotLoad, f->Ln2})
            for (int rx = 0; rx < 2; ++rx)
                pair[rx] = f32();
        for (int i = 0; i < 5; ++i)
            if (i32() != 0) return false;
        for (int rx = 0; rx < 2; ++rx) {
            const int32_t n = i32();
            // Checked before the loop, so a damaged count cannot drive a long run of reads.
            if (n < 0 || n > 7) return false;
            f->Frequencies[rx].clear();
            for (int c = 0; c < n; ++c)
                f->Frequencies[rx].push_back(f32());
        }
        for (int s = 0; s < 14; ++s)
            f->ChannelCalibrated[s] = i32();
        for (float* column : {f->Gain, f->Tn, f->Tsys, f->Alpha})
            for (int s = 0; s < 14; ++s)
                column[s] = f32();
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

inline bool ParseClb(const std::string& b, ClbFile* f) {
    if (b.size() < 4) return false;
    // A magic of any value is accepted here and kept in f->Magic.
    f->Magic = GetI32(b, 0);
    return ParseRecord(b, 4, f) &&
           b.size() == 364 + 4 * (f->Frequencies[0].size() + f->Frequencies[1].size());
}

// Bare floats without magic or count, 4 * n bytes in all; n = 0 gives an empty string.
inline std::string FloatFile(const float* values, int n) {
    std::string b;
    for (int i = 0; i < n; ++i)
        PutF32(&b, values[i]);
    return b;
}

} // namespace caltest
