// The instrument's settings as the host reads and writes them: the hardware configuration
// (D7, DA) and the sensor scaling (D8, D9), under readable names.
#pragma once

#include "host/frame_codec.h"
#include "host/status_block.h"
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>

namespace qrvhost {

class SettingError : public std::runtime_error {
  public:
    explicit SettingError(const std::string& what) : std::runtime_error(what) {}
};

// The settings of QRV.CFG in the order of their bytes on the link: HARDWARE_CONFIG_NAMES.
constexpr size_t HARDWARE_CONFIG_SIZE = HARDWARE_CONFIG_NAMES.size();

struct HardwareConfigReply {
    std::array<uint8_t, HARDWARE_CONFIG_SIZE> Settings{};
    std::array<double, 7> FrequencyOffsets{}; // receiver 2, GHz (the link carries MHz)
};

HardwareConfigReply DecodeHardwareConfigReply(std::span<const uint8_t> reply);
nlohmann::ordered_json HardwareConfigToJson(const HardwareConfigReply& config);
// "Name=value" on a setting; throws SettingError for an unknown name or a value beyond a byte.
void SetHardwareConfigField(std::array<uint8_t, HARDWARE_CONFIG_SIZE>& settings,
                            const std::string& assignment);

// The sensor scaling: flags F0..F11 and the coefficients of the nine blocks.
constexpr size_t SENSOR_SCALING_VALUES = 20;
// Coefficient names in the link's order ("AmbientTarget1.Offset", ..., "Irr2.Scale").
extern const std::array<const char*, SENSOR_SCALING_VALUES> SENSOR_SCALING_NAMES;

struct SensorScalingSettings {
    bool TwelveFlags = true; // the layout of SENSOR.SCL
    std::array<int32_t, 12> Flags{};
    std::array<double, SENSOR_SCALING_VALUES> Values{}; // Humidity.C4 is an integer
};

// D8's reply; an 8-flag file has no IRR 2 block, which then keeps its usual values.
SensorScalingSettings DecodeSensorScalingReply(std::span<const uint8_t> reply);
// D9's frame: always 12 flags and every block.
Bytes EncodeSensorScalingFrame(const SensorScalingSettings& scaling);
nlohmann::ordered_json SensorScalingToJson(const SensorScalingSettings& scaling);
// "F3=1" for a flag, "Irr1.Scale=40.5" for a coefficient; throws SettingError.
void SetSensorScalingField(SensorScalingSettings& scaling, const std::string& assignment);

} // namespace qrvhost
