/*
 * Turns the bytes of the instrument's data files and file listings into plain structures. For a
 * data file, the leading code selects a reader for that kind; the reader takes the header, names
 * the columns and builds a string with one letter per record field, and a shared loop then reads
 * the records by that string. The column list and the field string are built separately and must
 * describe the same values in the same order, because nothing compares them. Layouts that
 * contradict themselves end in a DecodeError rather than a partial result.
 */
#include "host/data_file_reader.h"
#include "host/byte_reader.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace qrvhost {

namespace {

constexpr int32_t CODE_LV0 = 111112;
constexpr int32_t CODE_HKD = 837854832;
constexpr int32_t CODE_MET = 599658944;
constexpr int32_t CODE_BRT = 666666;
constexpr int32_t CODE_BLB = 567845848;
constexpr int32_t CODE_IRT = 671112496;

// Upper bound for channel counts read from a header, and the last count tried when the LV0 layout
// is searched.
constexpr int MAX_CHANNELS = 14;

// Sets no limit of its own on n, so callers must have checked the count first; zero or a negative
// n gives an empty vector.
std::vector<float> Floats(ByteReader& r, int32_t n, const char* field) {
    std::vector<float> v;
    for (int32_t i = 0; i < n; ++i)
        v.push_back(r.f32(field));
    return v;
}

// Both limits are inclusive. It runs before the count is used for reading floats or for sizing the
// field string, where a negative number cast to size_t would become huge.
void CheckCount(int32_t n, int32_t low, int32_t high, const char* what) {
    if (n < low || n > high)
        throw DecodeError(std::string("data file: ") + what + " " + std::to_string(n) +
                          " is out of range");
}

std::string Frequency(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f GHz", double(f));
    return text;
}

std::string Tenths(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

void Add(DataFile& f, std::string name, std::string unit) {
    f.columns.push_back({std::move(name), std::move(unit)});
}

// Reads every record with the layout of `columns`: time, a byte unless noByte, and the fields.
// Field types: 'f' float, 'i' int32, 'a' packed angle (two columns).
void ReadRecords(ByteReader& r, DataFile& f, const std::string& fields, bool leadingByte) {
    // Each record must yield as many values as there are columns. The leading byte fills the first
    // column, and an 'a' takes one float from the file but adds two values, elevation before
    // azimuth, so callers add those two columns in that order.
    for (int32_t s = 0; s < f.samples; ++s) {
        DataRecord rec;
        rec.time = r.i32("record time");
        if (leadingByte) rec.values.push_back(r.u8("record flag"));
        for (char t : fields) {
            if (t == 'f') rec.values.push_back(r.f32("record value"));
            if (t == 'i') rec.values.push_back(r.i32("record value"));
            if (t == 'a') {
                double e, a;
                UnpackAngle(r.f32("record angle"), &e, &a);
                rec.values.push_back(e);
                rec.values.push_back(a);
            }
        }
        f.records.push_back(std::move(rec));
    }
    r.expectEnd();
}

void ReadHkd(ByteReader& r, DataFile& f) {
    f.utc = r.i32("UtcFlag") != 0;
    const int32_t typeAndMask = r.i32("TypeAndMask");
    // One word carries two facts: the low byte is the mask and the rest is the type. For example,
    // 0x0305 gives type 3 and mask 0x05.
    f.radiometerType = typeAndMask >> 8;
    f.hkdMask = typeAndMask & 0xFF;
    std::string fields;
    Add(f, "alarm", "");
    // The groups stand in the record in ascending bit order, so these tests must keep their order.
    // Mask 0x05 gives alarm, longitude, latitude and the two stabilities, read with "ffff" after
    // the leading byte. Bits 0x40 and 0x80 add no columns.
    if (f.hkdMask & 0x01) Add(f, "longitude", "deg"), Add(f, "latitude", "deg"), fields += "ff";
    if (f.hkdMask & 0x02) {
        Add(f, "hot load 1", "K"), Add(f, "hot load 2", "K");
        Add(f, "receiver 1 temperature", "K"), Add(f, "receiver 2 temperature", "K");
        fields += "ffff";
    }
    if (f.hkdMask & 0x04)
        Add(f, "receiver 1 stability", "K"), Add(f, "receiver 2 stability", "K"), fields += "ff";
    if (f.hkdMask & 0x08) Add(f, "free disk", "KB"), fields += "i";
    if (f.hkdMask & 0x10) Add(f, "reserved", ""), fields += "i";
    if (f.hkdMask & 0x20) Add(f, "status", ""), fields += "i";
    ReadRecords(r, f, fields, true);
}

void ReadMet(ByteReader& r, DataFile& f) {
    f.sensorByte = r.u8("SensorByte");
    // The same number sets how many minimum and maximum pairs the header holds and how many floats
    // each record has. A sensor byte whose two low bits are both set gives five, adding the wind
    // columns; otherwise it is three.
    const int32_t s = (f.sensorByte & 3) == 3 ? 5 : 3;
    for (int32_t i = 0; i < s; ++i) {
        f.minimum.push_back(r.f32("Min"));
        f.maximum.push_back(r.f32("Max"));
    }
    f.utc = r.i32("UtcFlag") != 0;
    Add(f, "rain", "");
    Add(f, "pressure", "hPa"), Add(f, "air temperature", "K"), Add(f, "humidity", "%");
    if (s == 5) Add(f, "wind speed", "m/s"), Add(f, "wind direction", "deg");
    ReadRecords(r, f, std::string(size_t(s), 'f'), true);
}

void ReadBrt(ByteReader& r, DataFile& f) {
    f.utc = r.i32("UtcFlag") != 0;
    f.channelCount = r.i32("ChannelCount");
    CheckCount(f.channelCount, 0, MAX_CHANNELS, "channel count");
    f.frequencies = Floats(r, f.channelCount, "Frequencies");
    f.minimum = Floats(r, f.channelCount, "Min");
    f.maximum = Floats(r, f.channelCount, "Max");
    Add(f, "rain", "");
    for (float fr : f.frequencies)
        Add(f, "Tb " + Frequency(fr), "K");
    Add(f, "elevation", "deg"), Add(f, "azimuth", "deg");
    // The brightness temperatures are followed by a single packed angle, which fills the last two
    // columns.
    ReadRecords(r, f, std::string(size_t(f.channelCount), 'f') + "a", true);
}

void ReadBlb(ByteReader& r, DataFile& f) {
    f.channelCount = r.i32("ChannelCount");
    CheckCount(f.channelCount, 0, MAX_CHANNELS, "channel count");
    f.minimum = Floats(r, f.channelCount, "Min");
    f.maximum = Floats(r, f.channelCount, "Max");
    f.utc = r.i32("UtcFlag") != 0;
    f.frequencies = Floats(r, f.channelCount, "Frequencies");
    const int32_t angles = r.i32("AngleCount");
    CheckCount(angles, 0, 1000, "angle count");
    for (int32_t k = 0; k < angles; ++k) {
        const double v = r.f32("Angles");
        const double magnitude = std::fabs(v);
        // Here the azimuth is whole degrees in the thousands and the elevation keeps its fraction,
        // unlike in UnpackAngle, which reads tenths of both. The sign belongs to the elevation:
        // -90030 gives azimuth 90 and elevation -30.
        const double azimuth = std::floor(magnitude / 1000.0);
        const double elevation = magnitude - 1000.0 * azimuth;
        f.scanElevations.push_back(v < 0 ? -elevation : elevation);
        f.scanAzimuths.push_back(azimuth);
    }
    Add(f, "flags", "");
    // Records run channel by channel: one temperature for each scan angle, then that channel's air
    // temperature. Two channels with ten angles make 2 * (10 + 1) = 22 floats, plus the flag byte.
    for (float fr : f.frequencies) {
        for (double e : f.scanElevations)
            Add(f, "Tb " + Frequency(fr) + " at " + Tenths(e) + " deg", "K");
        Add(f, "air temperature " + Frequency(fr), "K");
    }
    ReadRecords(r, f, std::string(size_t(f.channelCount * (angles + 1)), 'f'), true);
}

void ReadIrt(ByteReader& r, DataFile& f) {
    f.minimum = {r.f32("Min")};
    f.maximum = {r.f32("Max")};
    f.utc = r.i32("UtcFlag") != 0;
    const int32_t n = r.i32("IrrCount");
    CheckCount(n, 0, 2, "IRR count");
    f.irrWavelengths = Floats(r, n, "IrrWavelengths");
    Add(f, "rain", "");
    for (float w : f.irrWavelengths) {
        char text[40];
        std::snprintf(text, sizeof text, "IRR %.1f um", double(w));
        Add(f, text, "degC");
    }
    Add(f, "elevation", "deg"), Add(f, "azimuth", "deg");
    ReadRecords(r, f, std::string(size_t(n), 'f') + "a", true);
}

// The LV0 header gives N but not the channel count of both receivers, which may exceed N when
// two channels share a frequency: the count is the one whose header and records fill the file.
int32_t Lv0ChannelCount(std::span<const uint8_t> bytes, int32_t samples, int32_t n) {
    // The smallest count that fits wins. The 24 bytes are the six int32 words before the
    // frequencies. If m is too small, the word taken as the IRR count is really a frequency, whose
    // float bits read as an integer are far above 2, so that m is skipped.
    for (int32_t m = n; m <= MAX_CHANNELS; ++m) {
        const size_t irrAt = 24 + 4 * size_t(m);
        if (bytes.size() < irrAt + 4) break;
        ByteReader r(bytes.subspan(irrAt, 4), "LV0 header");
        const int32_t irr = r.i32("IrrCount");
        if (irr < 0 || irr > 2) continue;
        // After the IRR count come the wavelengths, longitude and latitude (8 bytes), Alpha for m
        // channels and DelT for only n. With m = 2, n = 1 and no IRR the header is 56 bytes and a
        // record 64, so ten samples need a file of exactly 696 bytes.
        const size_t header = irrAt + 4 + 4 * size_t(irr) + 8 + 4 * size_t(m) + 4 * size_t(n);
        const size_t record = 4 + 4 * size_t(m) + 16 + 12 * size_t(m) + 12 + 4 * size_t(irr);
        if (header + size_t(samples) * record == bytes.size()) return m;
    }
    throw DecodeError("LV0 file: no channel layout fills its " + std::to_string(bytes.size()) +
                      " bytes");
}

void ReadLv0(ByteReader& r, DataFile& f, std::span<const uint8_t> bytes) {
    f.radiometerType = r.i32("RadiometerType");
    r.i32("Reserved");
    f.utc = r.i32("UtcFlag") != 0;
    f.channelCount = r.i32("ChannelCount");
    CheckCount(f.channelCount, 0, MAX_CHANNELS, "channel count");
    CheckCount(f.samples, 0, 1 << 26, "sample count");
    // From here m counts the channels of both receivers, while f.channelCount keeps the header's
    // N. Frequencies and alpha have m entries and delT has N, so loops over them must use each
    // vector's own size.
    const int32_t m = Lv0ChannelCount(bytes, f.samples, f.channelCount);
    f.frequencies = Floats(r, m, "Frequencies");
    // Needs no check: Lv0ChannelCount has read the same word at this m and accepted only 0 to 2.
    const int32_t irr = r.i32("IrrCount");
    f.irrWavelengths = Floats(r, irr, "IrrWavelengths");
    f.longitude = r.f32("Longitude");
    f.latitude = r.f32("Latitude");
    f.alpha = Floats(r, m, "Alpha");
    f.delT = Floats(r, f.channelCount, "DelT");
    for (float fr : f.frequencies)
        Add(f, "U " + Frequency(fr), "V");
    Add(f, "elevation", "deg"), Add(f, "azimuth", "deg"), Add(f, "hot load", "K");
    Add(f, "status", "");
    for (const char* name : {"Gain ", "Tsys ", "Tn "})
        for (float fr : f.frequencies)
            Add(f, name + Frequency(fr), name[0] == 'G' ? "V/K" : "K");
    Add(f, "air temperature", "K"), Add(f, "pressure", "hPa"), Add(f, "humidity", "%");
    for (float w : f.irrWavelengths) {
        char text[40];
        std::snprintf(text, sizeof text, "IRR %.1f um", double(w));
        Add(f, text, "degC");
    }
    // Follows the columns above: m voltages, then elevation, azimuth and hot load as floats with
    // an integer status, then three parameters per channel, three weather values and the IRR
    // readings. The angles are two separate floats here, not a packed one, and records have no
    // leading byte.
    std::string fields(size_t(m), 'f');
    fields += "fffi";
    fields += std::string(3 * size_t(m) + 3 + size_t(irr), 'f');
    ReadRecords(r, f, fields, false);
}

} // namespace

const char* DataFileKindName(DataFileKind kind) {
    switch (kind) {
    case DataFileKind::Lv0:
        return "LV0";
    case DataFileKind::Hkd:
        return "HKD";
    case DataFileKind::Met:
        return "MET";
    case DataFileKind::Irt:
        return "IRT";
    case DataFileKind::Brt:
        return "BRT";
    case DataFileKind::Blb:
        return "BLB";
    }
    return "";
}

// The packed value is azimuth * 1000 + elevation, both in tenths of a degree, with the elevation's
// sign on the whole. 12345.6 becomes 123456 tenths, giving azimuth 12.3 and elevation 45.6.
// Rounding comes first because a float holds 12345.6 as slightly less, and truncating would give
// 45.5.
void UnpackAngle(float packed, double* elevation, double* azimuth) {
    const double v = packed;
    const long tenths = std::lround(std::fabs(v) * 10.0);
    *azimuth = double(tenths / 1000) / 10.0;
    const double e = double(tenths % 1000) / 10.0;
    *elevation = v < 0 ? -e : e;
}

DataFile ParseDataFile(std::span<const uint8_t> bytes) {
    ByteReader r(bytes, "data file");
    DataFile f;
    const int32_t code = r.i32("FileCode");
    f.samples = r.i32("Samples");
    if (f.samples < 0) throw DecodeError("data file: negative sample count");
    // Every record has at least 5 bytes: a count the file cannot hold is refused before reading.
    if (size_t(f.samples) > bytes.size() / 4)
        throw DecodeError("data file: " + std::to_string(f.samples) + " samples in " +
                          std::to_string(bytes.size()) + " bytes");
    switch (code) {
    case CODE_LV0:
        f.kind = DataFileKind::Lv0, ReadLv0(r, f, bytes);
        break;
    case CODE_HKD:
        f.kind = DataFileKind::Hkd, ReadHkd(r, f);
        break;
    case CODE_MET:
        f.kind = DataFileKind::Met, ReadMet(r, f);
        break;
    case CODE_IRT:
        f.kind = DataFileKind::Irt, ReadIrt(r, f);
        break;
    case CODE_BRT:
        f.kind = DataFileKind::Brt, ReadBrt(r, f);
        break;
    case CODE_BLB:
        f.kind = DataFileKind::Blb, ReadBlb(r, f);
        break;
    default:
        throw DecodeError("data file: unknown file code " + std::to_string(code));
    }
    return f;
}

std::vector<FileListEntry> ParseFileList(std::span<const uint8_t> bytes) {
    ByteReader r(bytes, "file list");
    const int32_t count = r.i32("EntryCount");
    // The smallest entry has 13 bytes: a length, a one-byte name that is just its terminator, an
    // offset and a size. This refuses an impossible count before the loop starts.
    if (count < 0 || size_t(count) > bytes.size() / 13)
        throw DecodeError("file list: entry count " + std::to_string(count) + " does not fit");
    std::vector<FileListEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = r.i32("NameLength");
        if (length < 1 || size_t(length) > r.left())
            throw DecodeError("file list: entry " + std::to_string(i) + " has a bad name length");
        const auto name = r.bytes(size_t(length), "Name");
        // The length includes the terminating zero, and the assignment below reads up to the first
        // zero, so without this check it could run past the name.
        if (name[size_t(length) - 1] != 0)
            throw DecodeError("file list: entry " + std::to_string(i) + " name is not terminated");
        FileListEntry e;
        e.name.assign(reinterpret_cast<const char*>(name.data()));
        e.offset = r.i32("Offset");
        e.size = r.i32("Size");
        entries.push_back(std::move(e));
    }
    r.expectEnd();
    return entries;
}

std::vector<std::string> ParseNameListing(std::span<const uint8_t> bytes) {
    ByteReader r(bytes, "listing");
    const int32_t count = r.i32("count");
    if (count < 0 || size_t(count) > r.left())
        throw DecodeError("listing: count " + std::to_string(count) + " does not fit");
    std::vector<std::string> names;
    // The reader serves only for the count; the names are scanned directly from byte 4 on. For two
    // names "a" and "bc", the position moves from 4 to 6 to 9, which must equal the size of the
    // listing.
    size_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        if (end >= bytes.size())
            throw DecodeError("listing: name " + std::to_string(i) + " is cut short");
        names.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), end - at);
        at = end + 1;
    }
    if (at != bytes.size()) throw DecodeError("listing: bytes left over after the last name");
    return names;
}

std::string IsoTime(int32_t instrumentTime) {
    // The count is widened before the addition, so that large instrument times do not overflow 32
    // bits where time_t is wider. Zero gives 2001-01-01T00:00:00Z.
    const std::time_t t = std::time_t(instrumentTime) + 978307200; // 2001-01-01 in Unix time
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

} // namespace qrvhost
