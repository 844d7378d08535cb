// The instrument's status block (reply to B2), every field decoded to its physical value.
#pragma once

#include "host/frame_codec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qrvhost {

// The hardware configuration bytes in the order the instrument sends them.
constexpr std::array<const char*, 22> HARDWARE_CONFIG_NAMES = {"InclinationSensor",
                                                               "RainSensorReadout",
                                                               "HumiditySensorType",
                                                               "NoiseSwitchingRec1",
                                                               "NoiseSwitchingRec2",
                                                               "ElevationEncoder",
                                                               "IrrInterface",
                                                               "SecondAmbientSensor",
                                                               "VerifyLca",
                                                               "GpsType",
                                                               "DickeSwitching",
                                                               "SwitchDelayMs",
                                                               "SecondIrr",
                                                               "InverseNoiseBias",
                                                               "Receiver1TempReadout",
                                                               "Receiver2TempReadout",
                                                               "IrrMotorDrive",
                                                               "OverheadPercent",
                                                               "FilterDepth",
                                                               "CommLineDetection",
                                                               "PcVersion",
                                                               "ElevStepperResolution"};

// The radiometer type whose second positioner axis adds a field and replaces the elevation.
constexpr int SECOND_MIRROR_AXIS_TYPE = 10;

struct StatusBlock {
    int radiometerType = 0;
    int calibrationFileStatus = 0; // 0 not found, 1 found, 2 corrupted
    int secondIrr = 0;
    int irrMotorDrive = 0;
    std::optional<int> irrMirrorEnabled; // only with the IRR motor drive
    int32_t reserved = 0;
    int clockResponding = 0;
    int receiversPresent = 0; // bit 0 receiver 1, bit 1 receiver 2
    uint32_t currentTime = 0;
    std::string radiometerName;
    double programVersion = 0; // sent as version x 100
    int programBuild = 0;
    int gpsPresent = 0;
    std::optional<float> longitude, latitude; // only with GPS
    int acquisitionBoardResponding = 0;
    int elevationOk = 0;
    int infraredRadiometers = 0; // 2 x second IRR + IRR installed
    int azimuthPresent = 0;
    std::optional<int> extAxisOk; // only the type with the second mirror axis
    std::optional<int> irrOk;     // only with the IRR motor drive
    int weatherStationPresent = 0;
    double receiverTemp1 = 0, receiverTemp2 = 0, targetSensorTemp = 0; // K
    int secondAmbientSensor = 0;
    std::optional<double> targetSensorTemp2;               // K, only with the second sensor
    double receiverTempDrift1 = 0, receiverTempDrift2 = 0; // K
    uint32_t statusWord = 0;
    double airTemperature = 0, metPressure = 0, relativeHumidity = 0, windSpeed = 0,
           windDirection = 0;
    int32_t freeDiskKB = 0;
    // The elevation, or for the second-axis type that axis' angle; degrees.
    double currentElevation = 0, currentIrrAngle = 0, currentAzimuth = 0;
    std::array<int, 22> hardwareConfig{};
    std::array<double, 7> frequencyOffsets{};                       // GHz
    std::vector<double> receiver1Frequencies, receiver2Frequencies; // GHz
    std::vector<double> irrWavelengths;                             // um
};

// Throws DecodeError when the bytes do not have the block's layout (short or left over).
StatusBlock DecodeStatusBlock(std::span<const uint8_t> reply);

nlohmann::ordered_json StatusBlockToJson(const StatusBlock& s);
// One "Name: value" line per field.
std::string FormatStatusBlock(const StatusBlock& s);

} // namespace qrvhost
