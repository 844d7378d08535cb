/*
 * Converts the hardware configuration and the sensor scaling between link bytes, structs, JSON and
 * NAME=VALUE assignments. The name arrays drive all of these by index, so their order is the byte
 * order on the link. To change a setting, decode a reply, apply assignments to the struct, then
 * encode or send it. A rejected assignment throws before the struct is touched.
 */
#include "host/lib/instrument_settings.h"
#include "host/byte_reader.h"
#include <cmath>
#include <cstring>

namespace qrvhost {

// The position of a name is the index into Values. Moving an entry also breaks HUMIDITY_C4 and the
// fixed indices 18 and 19 in the decoder.
const std::array<const char*, SENSOR_SCALING_VALUES> SENSOR_SCALING_NAMES = {
    "AmbientTarget1.Offset", "AirTemperature.Offset",
    "Receiver1Temp.Offset",  "Receiver2Temp.Offset",
    "AmbientTarget2.Offset", "AmbientTarget1.Scale",
    "AirTemperature.Scale",  "Receiver1Temp.Scale",
    "Receiver2Temp.Scale",   "AmbientTarget2.Scale",
    "AirPressure.Offset",    "AirPressure.Scale",
    "Humidity.C1",           "Humidity.C2",
    "Humidity.C3",           "Humidity.C4",
    "Irr1.Offset",           "Irr1.Scale",
    "Irr2.Offset",           "Irr2.Scale"};

namespace {

// Index of "Humidity.C4", the one coefficient that travels as a 32-bit integer; the others travel
// as floats.
constexpr size_t HUMIDITY_C4 = 15;

// "Name=value": the two halves; throws SettingError without '='.
std::pair<std::string, std::string> SplitAssignment(const std::string& assignment) {
    // The split is at the first '=', so a second one stays in the value and the number parsers
    // then reject it.
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == assignment.size())
        throw SettingError("'" + assignment + "' is no NAME=VALUE");
    return {assignment.substr(0, eq), assignment.substr(eq + 1)};
}

double ParseNumber(const std::string& name, const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An empty text would pass as 0 here, but SplitAssignment has already refused it. The finite
    // test turns away "nan", "inf" and overflow such as 1e999.
    if (*end != '\0' || !std::isfinite(v))
        throw SettingError("'" + text + "' is no number for " + name);
    return v;
}

long ParseInteger(const std::string& name, const std::string& text) {
    char* end = nullptr;
    // Base 0 accepts C notation: "0x10" is 16 and "010" is 8.
    const long v = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0' || text.empty())
        throw SettingError("'" + text + "' is no integer for " + name);
    return v;
}

void PutWord(Bytes& out, uint32_t v) {
    // Lowest byte first, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

HardwareConfigReply DecodeHardwareConfigReply(std::span<const uint8_t> reply) {
    ByteReader r(reply, "hardware configuration reply");
    HardwareConfigReply c;
    for (size_t i = 0; i < HARDWARE_CONFIG_SIZE; ++i)
        c.Settings[i] = r.u8(HARDWARE_CONFIG_NAMES[i]);
    // The link carries signed thousandths: -250 becomes -0.25.
    for (double& offset : c.FrequencyOffsets)
        offset = r.i16("FrequencyOffset") / 1000.0;
    r.expectEnd();
    return c;
}

nlohmann::ordered_json HardwareConfigToJson(const HardwareConfigReply& config) {
    nlohmann::ordered_json j;
    for (size_t i = 0; i < HARDWARE_CONFIG_SIZE; ++i)
        j[HARDWARE_CONFIG_NAMES[i]] = config.Settings[i];
    j["FrequencyOffset"] = config.FrequencyOffsets;
    return j;
}

void SetHardwareConfigField(std::array<uint8_t, HARDWARE_CONFIG_SIZE>& settings,
                            const std::string& assignment) {
    const auto [name, text] = SplitAssignment(assignment);
    for (size_t i = 0; i < HARDWARE_CONFIG_SIZE; ++i) {
        if (name != HARDWARE_CONFIG_NAMES[i]) continue;
        const long v = ParseInteger(name, text);
        // Checked while still a long, because the cast below would turn 256 into 0.
        if (v < 0 || v > 255) throw SettingError(name + " takes 0..255, not " + text);
        settings[i] = uint8_t(v);
        return;
    }
    throw SettingError("'" + name + "' is no setting of the hardware configuration");
}

SensorScalingSettings DecodeSensorScalingReply(std::span<const uint8_t> reply) {
    ByteReader r(reply, "sensor scaling reply");
    SensorScalingSettings s;
    // A layout word of 1 means 12 flags and 20 coefficients; any other value is read as 8 flags
    // and 18 coefficients. In the short layout flags 8 to 11 stay 0.
    s.TwelveFlags = r.i32("layout") == 1;
    for (size_t k = 0; k < (s.TwelveFlags ? 12u : 8u); ++k)
        s.Flags[k] = r.i32("flag");
    const size_t values = s.TwelveFlags ? SENSOR_SCALING_VALUES : SENSOR_SCALING_VALUES - 2;
    for (size_t k = 0; k < values; ++k)
        s.Values[k] = k == HUMIDITY_C4 ? double(r.i32(SENSOR_SCALING_NAMES[k]))
                                       : double(r.f32(SENSOR_SCALING_NAMES[k]));
    if (!s.TwelveFlags) {
        // Irr2.Offset and Irr2.Scale, which the short layout does not carry, get fixed values so
        // that a later encode has a complete block.
        s.Values[18] = -100.0;
        s.Values[19] = 40.0;
    }
    r.expectEnd();
    return s;
}

Bytes EncodeSensorScalingFrame(const SensorScalingSettings& s) {
    Bytes out;
    // The frame has no layout word: 12 flags and 20 coefficients of 4 bytes each make 128 bytes,
    // within the limit of one frame.
    for (int32_t flag : s.Flags)
        PutWord(out, uint32_t(flag));
    for (size_t k = 0; k < SENSOR_SCALING_VALUES; ++k) {
        if (k == HUMIDITY_C4) {
            PutWord(out, uint32_t(int32_t(s.Values[k])));
        } else {
            const float f = float(s.Values[k]);
            uint32_t bits;
            // Copies the bit pattern rather than converting the value: 1.0 becomes hex 3F800000
            // and is sent as 00 00 80 3F.
            std::memcpy(&bits, &f, 4);
            PutWord(out, bits);
        }
    }
    return out;
}

nlohmann::ordered_json SensorScalingToJson(const SensorScalingSettings& s) {
    nlohmann::ordered_json j;
    j["Layout"] = s.TwelveFlags ? "12 flags" : "8 flags";
    j["Flags"] = s.Flags;
    for (size_t k = 0; k < SENSOR_SCALING_VALUES; ++k) {
        // Narrowed the same way as in the encoder, so the JSON shows the value the link would
        // carry.
        if (k == HUMIDITY_C4)
            j[SENSOR_SCALING_NAMES[k]] = int32_t(s.Values[k]);
        else
            j[SENSOR_SCALING_NAMES[k]] = float(s.Values[k]);
    }
    return j;
}

void SetSensorScalingField(SensorScalingSettings& s, const std::string& assignment) {
    const auto [name, text] = SplitAssignment(assignment);
    // No coefficient name begins with 'F', so this test cannot hide one.
    if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const long k = ParseInteger(name, name.substr(1));
        if (k < 0 || k > 11) throw SettingError("the flags are F0..F11, not " + name);
        s.Flags[size_t(k)] = int32_t(ParseInteger(name, text));
        return;
    }
    for (size_t k = 0; k < SENSOR_SCALING_VALUES; ++k) {
        if (name != SENSOR_SCALING_NAMES[k]) continue;
        s.Values[k] = k == HUMIDITY_C4 ? double(ParseInteger(name, text)) : ParseNumber(name, text);
        return;
    }
    throw SettingError("'" + name + "' is no value of the sensor scaling");
}

} // namespace qrvhost
