// The instrument's data poll message (reply to A2 and A4), every part decoded to physical
// values. The layout depends on the instrument's role (a slave leaves out the master's parts)
// and on its channel and infrared radiometer counts, which the status block (B2) tells.
#pragma once

#include "host/frame_codec.h"
#include "host/status_block.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qrvhost {

enum class InstrumentRole { Master, Slave };

struct PollContext {
    InstrumentRole role = InstrumentRole::Master;
    int receiver1Channels = 0; // C1
    int receiver2Channels = 0; // C2
    int dataChannels = 0;      // N: the distinct frequencies of both receivers
    int irrCount = 0;
    std::vector<double> dataChannelFrequencies; // GHz, ascending
    // From the latest definition summary (-1 until one arrived): the satellite sample and the
    // boundary-layer block depend on them.
    int scanMode = -1;
    int boundaryLayerAngles = -1;
};

// The frequencies of both receivers sorted, those within 0.001 GHz of the one before dropped.
PollContext PollContextFromStatus(const StatusBlock& status, InstrumentRole role);

// Bits of the new-records mask.
constexpr uint16_t POLL_HOUSEKEEPING = 0x0008;
constexpr uint16_t POLL_SATELLITE = 0x0010;
constexpr uint16_t POLL_BRIGHTNESS = 0x0020;
constexpr uint16_t POLL_INFRARED = 0x0040;
constexpr uint16_t POLL_BOUNDARY_LAYER = 0x0800;
constexpr uint16_t POLL_METEO = 0x1000;
constexpr uint16_t POLL_CONTINUOUS_SCAN = 0x2000;
constexpr uint16_t POLL_AZIMUTH_SWEEP = 0x4000;
constexpr uint16_t POLL_DETECTOR_VOLTAGES = 0x8000;

struct SatelliteList {
    std::vector<int> numbers;
    std::vector<double> elevations, azimuths; // degrees
    int status = 0;
};

struct DefinitionSummary {
    std::vector<int> products; // 14 selectors
    int filePeriods = 0;
    int32_t batchLength = 0;
    int32_t definitionNumber = 0; // 1-based
    int runningIndex = 0;
    int options = 0; // bit 0 bilateral tipping ... bit 6 StoreData
    int scanMode = 0;
    std::vector<float> skyTipAngles;
    int dataQualityManagement = 0, removeInterferences = 0;
    int32_t lastRelCal = 0, nextRelCal = 0, relCalIntTime = 0, relCalPeriod = 0;
    int32_t lastNoiseCal = 0, nextNoiseCal = 0, noiseCalPeriod = 0;
    int32_t lastSkyTip = 0, nextSkyTip = 0, skyTipPeriod = 0;
    float corrThresh[2] = {}, chiThresh[2] = {};
    int skydipsOnlyAtNight = 0;
    // Satellite tracking only.
    std::optional<int> satelliteFlags;
    int satTrackPeriod = 0, satPrn = 0;
    double satMinElevation = 0, satAzimuthMin = 0, satAzimuthMax = 0;
    int satReserved = 0;
    std::vector<std::string> retrievals;
    int blHumidityRetrieval = 0, blTemperatureRetrieval = 0;
    std::vector<float> blAngles;
    // Integration times of the selected products, by product index.
    std::vector<std::pair<int, int>> integrationTimes;
};

struct ReceiverTemperatures {
    double receiver1 = 0, receiver2 = 0, target = 0; // K
    std::optional<double> target2;
    double drift1 = 0, drift2 = 0; // K
    uint32_t statusWord = 0;
};

struct MeteoValues {
    double airTemperature = 0, pressure = 0, humidity = 0, windSpeed = 0, windDirection = 0;
    int32_t freeDiskKB = 0;
};

struct CalibrationEvent {
    int32_t last = 0, next = 0;
};

struct FilePeriodInfo {
    int32_t periodStart = 0, measurementStart = 0, nextPeriodStart = 0;
    std::string baseName;
};

struct HousekeepingBlock {
    uint32_t time = 0;
    int radiometerType = 0, mask = 0;
    std::optional<float> longitude, latitude;
    std::optional<double> hotLoad1, hotLoad2, receiver1, receiver2; // K
    std::optional<double> stability1, stability2;                   // K
    std::optional<int32_t> freeDiskKB;
    std::optional<uint32_t> statusWord;
};

struct BrightnessBlock {
    uint32_t time = 0;
    int rain = 0;
    std::vector<double> temperatures; // K, data channel order
    float packedAngle = 0;
    double elevation = 0, azimuth = 0; // unpacked
};

struct BoundaryLayerBlock {
    uint32_t time = 0;
    int flags = 0;
    std::vector<std::vector<double>> channels; // per data channel: A + 1 values
};

struct MeteoBlock {
    int sensorByte = 0;
    uint32_t time = 0;
    int rain = 0;
    double pressure = 0, airTemperature = 0, humidity = 0;
    std::optional<double> windSpeed, windDirection;
};

struct InfraredBlock {
    uint32_t time = 0;
    int rain = 0;
    std::vector<double> temperatures;
    float packedAngle = 0;
};

struct ScanSummaryBlock {
    uint32_t midTime = 0;
    std::vector<double> angles; // six (continuous scan) or four (azimuth sweep) values
    int content = 0;
    std::optional<int> positions;
};

struct SatelliteSample {
    int source = 0, satellite = 0;
    double elevation = 0, azimuth = 0;
};

struct DetectorVoltageBlock {
    uint32_t time = 0;
    std::vector<double> voltages1, voltages2;
    double elevation = 0, azimuth = 0, targetTemperature = 0;
    uint32_t statusWord = 0;
    int flags = 0;
    std::vector<double> gain, tsys, tn; // C1 + C2 values when present
    std::optional<double> airTemperature, pressure, humidity;
    std::vector<double> irr;
};

struct PollMessage {
    std::optional<int> ackWait; // master only
    std::optional<double> requestedElevation, requestedAzimuth;
    int motionFlags = 0;
    std::optional<double> movingElevation, movingExtAxis, movingIrr, movingAzimuth;
    int trackPhase = 0;
    std::optional<int32_t> nextTrackTime;
    std::optional<int> triggerWait;
    std::optional<SatelliteList> satellites;

    // The rest, absent from a short reply (acknowledgement or moving axes).
    bool complete = false;
    uint32_t time = 0;
    std::optional<DefinitionSummary> definition;
    int housekeepingFlags = 0;
    std::optional<ReceiverTemperatures> receiverTemperatures;
    std::optional<MeteoValues> meteo;
    double elevation = 0, irrAngle = 0, azimuth = 0;
    int activityFlags = 0;
    std::optional<int> calibrationEvents; // master only
    std::optional<CalibrationEvent> relCal, noiseCal, skyTip;
    std::optional<int32_t> startTime; // master only
    int operatingMode = 0;
    uint16_t newRecords = 0;
    std::optional<uint16_t> blockMaskB, blockMaskA;
    std::optional<FilePeriodInfo> filePeriod;
    std::optional<HousekeepingBlock> housekeeping;
    std::optional<BoundaryLayerBlock> boundaryLayer;
    std::optional<BrightnessBlock> brightness;
    std::optional<MeteoBlock> meteoBlock;
    std::optional<InfraredBlock> infrared;
    std::optional<ScanSummaryBlock> continuousScan, azimuthSweep;
    std::optional<SatelliteSample> satellite;
    std::optional<DetectorVoltageBlock> detectorVoltages;
};

// Throws DecodeError when the bytes do not have the message's layout. A definition summary in
// the message is used for its own blocks and kept in the context for later messages.
PollMessage DecodePollMessage(std::span<const uint8_t> reply, PollContext& context);

// Elevation and azimuth of a packed pointing angle.
void UnpackAngles(float packed, double* elevation, double* azimuth);

nlohmann::ordered_json PollMessageToJson(const PollMessage& m);
// Readable lines, one part of the message per line.
std::string FormatPollMessage(const PollMessage& m);
// One line per brightness-temperature block: time, mode and every channel's temperature.
std::string FormatBrightnessLine(const PollMessage& m);

} // namespace qrvhost
