// The properties that the radiometer type fixes: filled once at start-up from the type table.
#pragma once

#include "core/state.h"
#include <cstdint>

// Holds the type's properties in one global, Radiometer, which ApplyRadiometerType fills from
// State.RadiometerType. The arrays of MAX_CHANNELS are indexed by slot, with receiver 2 starting
// at CHANNELS_PER_RECEIVER, while the two-element arrays are indexed by receiver.
struct RadiometerTypeProperties {
    float PlanckFactor[MAX_CHANNELS] = {};
    int32_t TsysWindow[MAX_CHANNELS] = {};
    int32_t GainWindow[MAX_CHANNELS] = {};
    // In square radians; 0 where the type table gives no beam width.
    float BeamWidthSquared[MAX_CHANNELS] = {};
    int32_t Receiver1Present = 0;
    int32_t Receiver2Present = 0;
    int32_t SkyTipCapable[2] = {};
    int32_t HasNoiseDiode[2] = {};
    int32_t HasInternalTarget = 0;
    int32_t ManualTargetChange = 0;
    int32_t SplitHotLoadSensors = 0;
    int32_t FitNonLinearity = 0;
    int32_t DualHousingReceiver1 = 0;
    int32_t Rec2FrequencyCorrection = 0;
    int32_t SkyTipMinChannels = 0;
    int32_t SecondMirrorAxis = 0;
    int32_t Receiver1ChannelOrder = 0;
    // 0 means the type does not fix the number and the stepper resolution decides.
    int32_t ElevationStepsPerTurn = 0;
    int32_t NoElevationMirror = 0;
    int32_t ElevationHomeAtZero = 0;
    int32_t NoNoiseSwitchingRx1 = 0;
    int32_t WritesDelTOnSave = 0;
    int32_t ReportsSecondHousingDiode = 0;
    int32_t DiodeMarksPerHousing = 0;
};

extern RadiometerTypeProperties Radiometer;

void ApplyRadiometerType();
float SignOf(float x);
int32_t SignOfInt(int32_t n);
