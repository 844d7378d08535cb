// The sky tipping calibration: the voltages of one run, the fit of the zenith opacities and the
// parameters it derives, the Tn averager and the run's logs.
#pragma once

#include "calib/calibrations.h"
#include "core/state.h"
#include <cstdint>

constexpr int SKY_TIP_MAX_ANGLES = 20;
constexpr int SKY_TIP_POSITIONS = 30; // table size: sky positions and the ambient target
constexpr int SKY_TIP_ITERATIONS = 20;
constexpr int SKY_TIP_INTEGRATIONS = 10; // per position
constexpr int AVERAGER_MAX_DEPTH = 99;
constexpr int32_t AVERAGER_MAGIC = 12345;

constexpr float COSMIC_BACKGROUND_K = 2.7f;
constexpr float ZENITH_START_K = 30.0f;
constexpr float BILATERAL_LIMIT_K = 0.7f;
constexpr float TAN_SQUARED_ZENITH = 1000000.0f;

// Results of a receiver in a run.
constexpr int32_t TIP_STOPPED = 0;
constexpr int32_t TIP_RUNNING = 1;
constexpr int32_t TIP_SUCCESS = 2;
constexpr int32_t TIP_FAILURE = 3;

constexpr const char* SKY_TIP_AVERAGER_PATH = "C:\\QRV\\SKT.AVG";
constexpr const char* SKY_TIP_AVERAGER_TEMP_PATH = "C:\\QRV\\SKT.TMP";
constexpr const char* SKY_DIP_LOG_PATH = "C:\\QRV\\SkyDip.LOG";
constexpr const char* DICKE_ZENITH_PATH = "C:\\QRV\\SD_TBS.DAT";

// Alpha, Tsys, Gain and Tn of one receiver's seven channels.
struct ReceiverParameters {
    float Alpha[CHANNELS_PER_RECEIVER] = {};
    float Tsys[CHANNELS_PER_RECEIVER] = {};
    float Gain[CHANNELS_PER_RECEIVER] = {};
    float Tn[CHANNELS_PER_RECEIVER] = {};
};

struct SlotParameters {
    float Alpha = 0.0f;
    float Tsys = 0.0f;
    float Gain = 0.0f;
    float Tn = 0.0f;
};

struct SkyTipState {
    // Measurement: position 0 the zenith, 1..A-1 the lower angles, A the ambient target.
    float SkyTipVoltages[MAX_CHANNELS][SKY_TIP_POSITIONS] = {};
    float Airmass[SKY_TIP_POSITIONS] = {};
    float TanSquared[SKY_TIP_POSITIONS] = {};
    float ZenithNoiseVolts[MAX_CHANNELS] = {};
    float AmbientNoiseVolts[MAX_CHANNELS] = {};
    // Dicke variant: with the Dicke switch on at the ambient target and the zenith, and the
    // noise-diode difference at the ambient target.
    float AmbientSwitchedVolts[MAX_CHANNELS] = {};
    float ZenithSwitchedVolts[MAX_CHANNELS] = {};
    float NoiseDifference[MAX_CHANNELS] = {};
    int32_t BilateralConsistent[MAX_CHANNELS] = {};
    // Whether each receiver's channels were measured in this run.
    int32_t TakingPart[2] = {};
    // The run's hot-load temperature (K) and the receiver temperatures (Dicke variant).
    float HotLoadTemp = 0.0f;
    float ReceiverTemp[2] = {};
    int32_t AngleCount = 0;
    int32_t ReceiverResult[2] = {};

    // Fit results per slot.
    float TauZenith[MAX_CHANNELS] = {};
    float LinearCorrelation[MAX_CHANNELS] = {};
    float ChiSquare[MAX_CHANNELS] = {};
    float SkyTipVariance[MAX_CHANNELS] = {};
    float SlantOpacity[MAX_CHANNELS][SKY_TIP_POSITIONS] = {};
    float BeamCorrection[MAX_CHANNELS][SKY_TIP_POSITIONS] = {};
    int32_t TauSuccess[MAX_CHANNELS] = {};
    float ZenithHistory[MAX_CHANNELS][SKY_TIP_ITERATIONS] = {};
    float ZenithTemp[MAX_CHANNELS] = {};
    float Tmr[MAX_CHANNELS] = {};
    // Whether the slot's fit completed in the last iteration.
    int32_t FittedLast[MAX_CHANNELS] = {};
    ReceiverParameters OldParameters[2];
    ReceiverParameters NewParameters[2];
    int32_t AveragerUpdated[MAX_CHANNELS] = {};
    int32_t AveragerUsed = 0;
};

// The Tn averager's store, oldest entry first.
struct SkyTipAveragerStore {
    int32_t Depth = 0;
    int32_t Count[MAX_CHANNELS] = {};
    int32_t Time[MAX_CHANNELS][AVERAGER_MAX_DEPTH] = {};
    float Input[MAX_CHANNELS][AVERAGER_MAX_DEPTH] = {};
    float Mean[MAX_CHANNELS][AVERAGER_MAX_DEPTH] = {};
};

extern SkyTipState SkyTip;
extern SkyTipAveragerStore SkyTipAverager;

// Mean radiating temperature model.
void LoadDefaultTmrCoefficients();
// Mean radiating temperature (K) at a frequency (GHz) for the present weather and elevation.
float ComputeTmr(float frequencyGHz);

// Air mass and tan^2 of a sky elevation (degrees).
float AirmassOf(float elevationDeg);
float TanSquaredOf(float elevationDeg);
// Slope through the origin of opacity over air mass for n points, with the chi^2 value
// (10^6 x mean squared residual); returns the absolute linear correlation (0.0 when undefined).
float FitOpacitySlope(const float* airmass, const float* opacity, int n, float* slope,
                      float* chiSquare);

// New Alpha, Tsys, Gain, Tn of a slot from the ambient and zenith voltages without and with
// the noise diode; RJ temperatures of the ambient target and the zenith. 1 with `out` filled,
// 0 when the voltages do not determine them (out unchanged).
int32_t DeriveParametersWithNoise(int slot, float ta, float tz, float va, float vaN, float vz,
                                  float vzN, SlotParameters* out);

// The fit over the measured positions, the quality tests, the update and the save
// (total-power and Dicke variants). They set the receiver results.
void RunSkyTipFit();
void RunDickeSkyTipFit();
// Writes ABSCAL.CLB with the new parameter blocks for the successful receivers and takes them
// into memory. 1 when saved; 0 when the old file could not be read or the new one written
// (nothing changes then).
int32_t SaveSkyTipCalibration(float hotLoadTemp, const ReceiverParameters* newBlocks,
                              const int32_t* successful);

// The Tn averager and SKT.AVG (LoadSkyTipAverager with the procedures).
float PushSkyTipAverager(int slot, float tn, int32_t time);
void WriteSkyTipAverager(const int32_t* updated);

// SkyDip.LOG after a total-power run.
void AppendSkyDipLog();
// System temperature implied by a zenith temperature (log line "Tsys if calibrated").
float TsysIfCalibrated(int slot);

// The Dicke variant that RunSkyTipping hands over to.
void RunDickeSkyTipping();
