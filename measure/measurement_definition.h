// The decoded measurement definition of the running (or last) MDF, and its decoder.
#pragma once

#include <cstdint>

// Sizes of the tables behind the definition's counts.
constexpr int MDF_PRODUCTS = 13;         // selectors stored in the file
constexpr int MDF_FILE_NAME_BYTES = 100; // data file name
constexpr int MDF_MAX_SCANS = 200;
constexpr int MDF_MAX_FRAMES = 200;
constexpr int MDF_MAX_SKY_TIP_ANGLES = 20;
constexpr int TMR_MAX_FREQUENCIES = 50;
constexpr int TMR_MAX_ANGLES = 20;
constexpr int TMR_MAX_COEFFICIENTS = 1000; // per table: angle nodes x frequency nodes
constexpr int TMR_TABLES = 3;
constexpr int MDF_MAX_RETRIEVALS = 100;
constexpr int MDF_RETRIEVAL_NAME_BYTES = 100; // 99 characters and the NUL
constexpr int MDF_MAX_BL_ANGLES = 80;

// Product selectors (index into Products and IntegrationTimes).
constexpr int PRODUCT_LWP = 0;
constexpr int PRODUCT_IWV = 1;
constexpr int PRODUCT_ATN = 2;
constexpr int PRODUCT_HKD = 3;
constexpr int PRODUCT_SPC = 4;
constexpr int PRODUCT_HPC = 6;
constexpr int PRODUCT_TPC = 7;
constexpr int PRODUCT_TPB = 8;
constexpr int PRODUCT_MET = 9;
constexpr int PRODUCT_IRR = 10;
constexpr int PRODUCT_BLB = 11;
constexpr int PRODUCT_BRT = 12;
constexpr int PRODUCT_LV0 = 13; // copy of DetectorVoltageRecording
constexpr int32_t PRODUCT_ON = 3;

// Whether product i's selector is followed by an integration time in the definition file.
bool HasIntegrationTime(int i, int32_t selector);

constexpr int SCAN_CONSTANT_ANGLE = 0;
constexpr int SCAN_GENERAL = 1;
constexpr int SCAN_SATELLITE = 2;
constexpr int SCAN_ASTRO = 3;

constexpr int32_t TMR_BLOCK_PRESENT = 3;

// Fields keep the values of the previously decoded definition when a file leaves them out.
struct MeasurementDefinition {
    int32_t Products[MDF_PRODUCTS + 1] = {};
    int32_t IntegrationTimes[MDF_PRODUCTS] = {}; // by product; product 5 has none
    int32_t StartRepeatMode = 0;
    int32_t ScanSyncEnabled = 0;
    int32_t ScanSyncPeriod = 0;
    char DataFileName[MDF_FILE_NAME_BYTES + 1] = {};

    // Time and storage.
    int32_t UtcFlag = 1;
    int32_t LocalTimeShift = 0;
    int32_t StartFlag = 0;
    int32_t StartTime = 0;
    int32_t SmoothingTS = 0;
    float HumidityThreshold = 70.0f; // "Feuchteschwellwert"
    int32_t TerminationMode = 0;
    int32_t StopMode = 0;
    int32_t Duration = 0;
    int32_t StopTime = 0;
    int32_t FilePeriod = 0;
    int32_t FileNameMode = 0;
    int32_t StoreData = 0;
    int32_t AutonomousOperation = 0;

    int32_t ScanMode = 0;

    // Constant angle.
    float ConstantAngle = 0.0f;
    float ConstantAzimuth = 0.0f;
    float ConstantElevation = 0.0f;

    // General scan.
    int32_t ScanCount = 0;
    float ScanStartElevation[MDF_MAX_SCANS] = {};
    float ScanStopElevation[MDF_MAX_SCANS] = {};
    float ScanElevationStep[MDF_MAX_SCANS] = {};
    float ScanStartAzimuth[MDF_MAX_SCANS] = {};
    float ScanStopAzimuth[MDF_MAX_SCANS] = {};
    float ScanAzimuthStep[MDF_MAX_SCANS] = {};
    int32_t ScanSamples[MDF_MAX_SCANS] = {};
    int32_t FrameCount = 0;
    int32_t FrameStartScan[MDF_MAX_FRAMES] = {};
    int32_t FrameStopScan[MDF_MAX_FRAMES] = {};
    int32_t FrameRepetitions[MDF_MAX_FRAMES] = {};

    // Satellite tracking.
    int32_t SatTrackPeriod = 0;
    int32_t SatStartAtOnce = 0;
    int32_t SatPrn = 0;
    int32_t SatAllVisible = 0;
    float SatMinElevation = 0.0f;
    float SatAzimuthMin = 0.0f;
    float SatAzimuthMax = 0.0f;
    float SatReservedValue = 0.0f; // stored and reported only
    int32_t SatExternalTrigger = 0;

    // Astro tracking.
    float AstroLowestStart = 0.0f;
    float AstroLowestStop = 0.0f;
    int32_t AstroCalInterval = 0; // s
    int32_t AstroStartBySun = 0;
    int32_t AstroStopBySun = 0;
    int32_t AstroObject = 0;
    float FixedStarRa = 0.0f;
    float FixedStarDec = 0.0f;
    float OnOffOffset = 0.0f;
    int32_t OnOffEnabled = 0;

    // Relative and noise-diode calibrations.
    int32_t RelCalEnabled = 0;
    int32_t RelCalPeriod = 0;
    int32_t RelCalTriggerMode = 0;
    int32_t RelCalIntTime = 10;
    int32_t NoiseCalEnabled = 0;
    int32_t NoiseCalPeriod = 0;
    int32_t NoiseCalTriggerMode = 0;
    int32_t NoiseCalLogFile = 0;
    int32_t NoiseCalReceiver1 = 0; // this instrument's flag of the two-instrument word
    int32_t NoiseCalReceiver2 = 0;

    // Sky tipping (the band flags live in RunControl: the slave loop sets them too).
    int32_t SkyTipEnabled = 0;
    int32_t SkyTipAngleCount = 0;
    float SkyTipAngles[MDF_MAX_SKY_TIP_ANGLES] = {};
    float SkyTipAzimuth = 0.0f;
    int32_t SkyTipPeriode = 0; // s
    int32_t SkyTipReference = 0;
    int32_t SkyTipStartMode = 0;
    int32_t SkyTipBilateral = 0;
    int32_t SkyTipStoreChi = 0;
    int32_t SkyTipStoreZenit = 0;
    int32_t SkyTipStoreCorr = 0;
    int32_t SkyTipStoreVaria = 0;
    int32_t SkyTipStoreBadCal = 0;
    int32_t SkyTipAppend = 0;
    int32_t MASkyTipZenitThresh = 0;
    int32_t MASkyTipVariaThresh = 0;
    int32_t MASkyTipChiThresh = 0;
    int32_t MASkyTipCorrThresh = 0;
    float MAZenitThresh[2] = {}; // receiver 1, receiver 2
    float MAVariaThresh[2] = {};
    float MAChiThresh[2] = {};
    float MACorrThresh[2] = {};

    int32_t StopRepeatMode = 0;
    int32_t SmoothingHS = 0;
    int32_t TpblPeriode = 0; // s

    // Mean radiating temperature model; entry of angle node n, frequency node i at n*FAnzTmr+i.
    int32_t TmrFlag = 0;
    int32_t FAnzTmr = 0;
    int32_t AngAnzTmr = 0;
    int32_t RetTypeTmr = 0;
    float FTmr[TMR_MAX_FREQUENCIES] = {};
    float AngsTmr[TMR_MAX_ANGLES] = {};
    float OffsetTmr[TMR_MAX_COEFFICIENTS] = {};
    float SensorLTmr[TMR_TABLES][TMR_MAX_COEFFICIENTS] = {};
    float SensorQTmr[TMR_TABLES][TMR_MAX_COEFFICIENTS] = {};

    // Recording and quality settings.
    int32_t DetectorVoltageRecording = 0;
    float SLZenitThresh[2] = {};
    float SLVariaThresh[2] = {};
    float SLChiThresh[2] = {};
    float SLCorrThresh[2] = {};
    float ConstIrrElevation = 0.0f;
    int32_t IrrMirrorEnabled = 0;
    int32_t SkyTipAverager = 0;
    int32_t AveragerDepth = 50;
    int32_t DataQualityManagement = 0;
    int32_t RemoveInterferences = 0;
    int32_t SkydipByRainflag = 0;
    int32_t BlowerAlwaysOn = 0;
    int32_t SkydipsOnlyAtNight = 0;

    // Retrievals and the boundary-layer scan.
    int32_t RetrievalCount = 0;
    char RetrievalNames[MDF_MAX_RETRIEVALS][MDF_RETRIEVAL_NAME_BYTES] = {};
    int32_t BlHumidityRetrieval = 0;
    int32_t BlTemperatureRetrieval = 0;
    int32_t BlScanAngleCount = 0;
    float BlScanAngles[MDF_MAX_BL_ANGLES] = {};
};

extern MeasurementDefinition Mdf;

// Decodes definition file n ("C:\QRV\MDF<n>") into Mdf; with LoggingEnabled it also writes the
// decoding log COM_READ.LOG. Counts beyond their tables are clamped and the surplus values
// skipped. 1 when the file was opened, 0 when it is missing (Mdf unchanged).
int32_t DecodeMdf(int n);

// Clears the general-scan and frame arrays of the definition (start-up).
void ClearScanDefinitionArrays();
// The sky tipping period in seconds that a definition's period code 0..8 stands for; 0 for
// any other code (which leaves the period as it was).
int32_t SkyTipPeriodOfCode(int32_t code);
