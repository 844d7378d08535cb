// The absolute calibration's working state and the steps its files share.
#pragma once

#include "core/state.h"
#include <cstdint>

// Repetitions are R = 600 / (4 N) with N at least 4.
constexpr int32_t MAX_REPETITIONS = 45;
constexpr int32_t MIN_INTEGRATIONS_PER_PHASE = 4;
constexpr int32_t MAX_INTEGRATIONS_PER_PHASE = 150;
constexpr int32_t INTEGRATIONS_PER_CALIBRATION = 600;
// The cold target radiates this much above the boiling nitrogen, K.
constexpr float COLD_LOAD_EXCESS_K = 1.9f;

// Results of a repetition and of the whole procedure.
constexpr int32_t ABSCAL_CANCELLED = 0;
constexpr int32_t ABSCAL_OK = 1;
constexpr int32_t ABSCAL_NO_COLD_RESPONSE = 2;
constexpr int32_t ABSCAL_NO_NOISE_RESPONSE = 3;

// One repetition's voltages and fitted parameters, by slot.
struct CalibrationRow {
    float UH[MAX_CHANNELS] = {};
    float UHN[MAX_CHANNELS] = {};
    float UC[MAX_CHANNELS] = {};
    float UCN[MAX_CHANNELS] = {};
    float Gain[MAX_CHANNELS] = {};
    float Tsys[MAX_CHANNELS] = {};
    float Tn[MAX_CHANNELS] = {};
    float Alpha[MAX_CHANNELS] = {};
    // Alpha was fitted, and Gain, Tsys and Tn were all computed, for the slot in this row.
    int32_t AlphaSet[MAX_CHANNELS] = {};
    int32_t ParamsSet[MAX_CHANNELS] = {};
    float MeanHotLoadTemp = 0.0f;
};

struct AbsoluteCalibrationState {
    CalibrationRow Rows[MAX_REPETITIONS];
    int32_t Repetitions = 0;
    int32_t SlotActive[MAX_CHANNELS] = {};
    // Internal ambient target without and with noise, receiver 1.
    float UI[CHANNELS_PER_RECEIVER] = {};
    float UIN[CHANNELS_PER_RECEIVER] = {};
    // Integrations of the current repetition, over all its phases.
    float IntegrationCount = 0.0f;
    // The latest voltages of the channels that codes 106 and 107 show.
    float LatestVolts[2] = {};
    float RememberedElevation = 0.0f;
    float RememberedExtAngle = 0.0f;
};

extern AbsoluteCalibrationState AbsCal;

// Repetitions for the radiometer type and N (1 for internal-target and manual types).
int32_t RepetitionCount(int32_t integrationsPerPhase);
// Slots of the receivers being calibrated.
void RebuildSlotActive();
// Effective temperature of the cold load, K.
float ColdLoadTemp();

// Clears ContinueRequest, posts code 1002 and polls the host until Continue or Cancel.
void WaitForOperator();
// After each integration: counts it (code 105), then 0 when a Cancel is pending, else posts
// the latest voltages (106, 107) and returns 1.
int32_t AfterIntegration();
// Codes 103, 104, 106 and 107 at the start of a repetition.
void PostChannelHeadings();

// Total power: measures the targets for row k and computes the row. ABSCAL_* result.
int32_t MeasureTargets(int k);
int32_t ComputeRow(int k);
// The exponent of the detector law fitted to one slot of a row.
float FitNonLinearity(int k, int s);
// Recomputes Tsys, Tn and Gain of row k with each slot's mean Alpha.
void RecomputeRowWithAlpha(int k, const float* meanAlpha);
// Chooses for each active slot the row whose cold voltage lies nearest the middle of the
// rows' range and takes its parameters into the calibration set. With `alphaOfRow` the slot's
// Alpha is that row's, otherwise meanAlpha's.
void SelectRows(const float* meanAlpha, bool alphaOfRow);

// Dicke switching: the six phases of one repetition, writing the set and UC of row k.
int32_t RunDickeRepetition(int k);
