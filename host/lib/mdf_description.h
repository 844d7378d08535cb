// A measurement definition as the host describes it: every field of a definition file under
// its own name, read from a readable JSON description.
//
// JSON keys are the field names. Counts are not written: they are the lengths of their arrays
// (ScanStartElevation..., FrameStartScan..., SkyTipAngles, FTmr, AngsTmr, RetrievalNames,
// BlScanAngles). Integration times are an object keyed by product name ("LWP", "IWV", "ATN",
// "HKD", "SPC", "HPC", "TPC", "TPB", "MET", "IRR", "BLB", "BRT"); a time may be given only for a
// product whose selector calls for it. The storage word is StoreData and AutonomousOperation;
// the sky tipping period is SkyTipPeriode in seconds (one of the nine periods the file can
// code) or SkyTipPeriodCode; the Tmr block is present when the object "Tmr" is. Unknown keys
// are refused, so a misspelt field never goes unnoticed.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrvhost {

class MdfDescriptionError : public std::runtime_error {
  public:
    explicit MdfDescriptionError(const std::string& what) : std::runtime_error(what) {}
};

constexpr int MDF_PRODUCT_COUNT = 13;
// Product names by selector index; index 5 has no product.
extern const std::array<const char*, MDF_PRODUCT_COUNT> MDF_PRODUCT_NAMES;

struct MdfTmrModel {
    int32_t RetTypeTmr = 0;
    std::vector<float> FTmr;
    std::vector<float> AngsTmr;
    std::vector<float> OffsetTmr;                 // AngsTmr.size() x FTmr.size()
    std::array<std::vector<float>, 3> SensorLTmr; // each like OffsetTmr
    std::array<std::vector<float>, 3> SensorQTmr; // only with RetTypeTmr 1
};

struct MdfDescription {
    std::string Name; // the definition's name in the batch list (not part of the file)

    std::array<int32_t, MDF_PRODUCT_COUNT> Products{};
    std::array<int32_t, MDF_PRODUCT_COUNT> IntegrationTimes{};
    int32_t StartRepeatMode = 0;
    int32_t ScanSyncEnabled = 0;
    int32_t ScanSyncPeriod = 0;
    std::string DataFileName;

    int32_t UtcFlag = 1;
    int32_t LocalTimeShift = 0;
    int32_t StartFlag = 0;
    int32_t StartTime = 0;
    int32_t SmoothingTS = 0;
    float HumidityThreshold = 70.0f;
    int32_t TerminationMode = 0;
    int32_t StopMode = 0;
    int32_t Duration = 0;
    int32_t StopTime = 0;
    int32_t FilePeriod = 0;
    int32_t FileNameMode = 0;
    int32_t StoreData = 0;
    int32_t AutonomousOperation = 0;

    int32_t ScanMode = 0;
    float ConstantAngle = 0.0f;
    std::vector<float> ScanStartElevation, ScanStopElevation, ScanElevationStep;
    std::vector<float> ScanStartAzimuth, ScanStopAzimuth, ScanAzimuthStep;
    std::vector<int32_t> ScanSamples;
    std::vector<int32_t> FrameStartScan, FrameStopScan, FrameRepetitions;
    int32_t SatTrackPeriod = 0;
    int32_t SatStartAtOnce = 0;
    int32_t SatPrn = 0;
    int32_t SatAllVisible = 0;
    float SatMinElevation = 0.0f;
    float SatAzimuthMin = 0.0f;
    float SatAzimuthMax = 0.0f;
    float SatReserved = 0.0f;
    int32_t SatExternalTrigger = 0;
    float AstroLowestStart = 0.0f;
    float AstroLowestStop = 0.0f;
    int32_t AstroCalInterval = 0;
    int32_t AstroStartBySun = 0;
    int32_t AstroStopBySun = 0;
    int32_t AstroObject = 0;
    float FixedStarRa = 0.0f;
    float FixedStarDec = 0.0f;
    float OnOffOffset = 0.0f;
    int32_t OnOffEnabled = 0;

    int32_t RelCalEnabled = 0;
    int32_t RelCalPeriod = 0;
    int32_t RelCalTriggerMode = 0;
    int32_t RelCalIntTime = 10;
    int32_t NoiseCalEnabled = 0;
    int32_t NoiseCalPeriod = 0;
    int32_t NoiseCalTriggerMode = 0;
    int32_t NoiseCalLogFile = 0;
    int32_t NoiseCalReceiver1 = 0; // two-instrument words: bit 0 master, bit 1 slave
    int32_t NoiseCalReceiver2 = 0;

    int32_t SkyTipEnabled = 0;
    int32_t SkyTipBand1Enabled = 0; // two-instrument words
    int32_t SkyTipBand2Enabled = 0;
    std::vector<float> SkyTipAngles;
    float SkyTipAzimuth = 0.0f;
    int32_t SkyTipPeriodCode = 0;             // 0..8: 300 s .. 86400 s
    int32_t SkyTipReference = 1;              // 1 relative to the run start, 0 aligned to the clock
    std::array<int32_t, 12> SkyTipSwitches{}; // SkyTipStartMode .. MASkyTipCorrThresh
    std::array<float, 2> MAZenitThresh{}, MAVariaThresh{}, MAChiThresh{}, MACorrThresh{};

    int32_t StopRepeatMode = 0;
    int32_t SmoothingHS = 0;
    int32_t TpblPeriode = 0;
    bool HasTmr = false;
    MdfTmrModel Tmr;

    int32_t DetectorVoltageRecording = 0;
    std::array<float, 2> SLZenitThresh{}, SLVariaThresh{}, SLChiThresh{}, SLCorrThresh{};
    float ConstIrrElevation = 0.0f;
    int32_t IrrMirrorEnabled = 0;
    int32_t SkyTipAverager = 0;
    int32_t AveragerDepth = 50;
    int32_t DataQualityManagement = 0;
    int32_t RemoveInterferences = 0;
    int32_t SkydipByRainflag = 0;
    int32_t BlowerAlwaysOn = 0;
    int32_t SkydipsOnlyAtNight = 0;
    std::vector<std::string> RetrievalNames;
    int32_t BlHumidityRetrieval = 0;
    int32_t BlTemperatureRetrieval = 0;
    std::vector<float> BlScanAngles;
};

// The names of the twelve sky tipping switches, in file order.
extern const std::array<const char*, 12> MDF_SKY_TIP_SWITCH_NAMES;
// The sky tipping periods (s) by period code.
extern const std::array<int32_t, 9> MDF_SKY_TIP_PERIODS;

// Whether the file holds an integration time after product i with this selector.
bool MdfHasIntegrationTime(int product, int32_t selector);

// Reads and checks one definition; throws MdfDescriptionError naming the field at fault.
MdfDescription ParseMdfDescription(const nlohmann::json& json);

struct MdfBatchDescription {
    std::string BatchFileName; // empty: a single definition
    int32_t BatchRepetitions = 1;
    std::vector<MdfDescription> Definitions;
};

// {"BatchFileName": ..., "BatchRepetitions": ..., "Definitions": [ ... ]}
MdfBatchDescription ParseMdfBatchDescription(const nlohmann::json& json);

} // namespace qrvhost
