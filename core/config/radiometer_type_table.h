// The fixed description of every radiometer type: one row per type number 1..18.
#pragma once

#include "core/state.h"
#include <cstdint>

struct RadiometerTypeRow {
    int32_t Type;
    const char* Name;
    int32_t ChannelCountRx1;
    float Receiver1Frequencies[CHANNELS_PER_RECEIVER]; // GHz
    int32_t ChannelCountRx2;
    float Receiver2Frequencies[CHANNELS_PER_RECEIVER];
    // Averaging windows, the same for every window slot of a receiver.
    int32_t TsysWindowRx1, TsysWindowRx2;
    int32_t GainWindowRx1, GainWindowRx2;
    // Receiver-1 slots that carry the window values: the channel count, or all seven.
    int32_t WindowSlotsRx1;
    float BeamWidthDeg[MAX_CHANNELS]; // per slot
    int32_t Receiver1Present, Receiver2Present;
    int32_t SkyTipCapable[2];
    int32_t HasNoiseDiode[2];
    int32_t HasInternalTarget;
    int32_t ManualTargetChange;
    int32_t SplitHotLoadSensors;
    int32_t FitNonLinearity;
    int32_t DualHousingReceiver1;
    int32_t Rec2FrequencyCorrection;
    int32_t SkyTipMinChannels;
    int32_t SecondMirrorAxis;
    int32_t Receiver1ChannelOrder;
    // Elevation stepper steps per turn the type fixes; 0 when the stepper resolution decides.
    int32_t ElevationStepsPerTurn;
    // The type has no elevation mirror controller.
    int32_t NoElevationMirror;
    // The elevation positioner goes to 0.0 degrees after referencing and at each measurement
    // start; its step count is then a quarter turn.
    int32_t ElevationHomeAtZero;
    // Receiver 1 never switches its noise diode during integrations.
    int32_t NoNoiseSwitchingRx1;
    // Saving a calibration also writes the DelT offsets.
    int32_t WritesDelTOnSave;
    // The calibration integration reports the second housing's diode (status bit 23) although
    // receiver 2 has no channels.
    int32_t ReportsSecondHousingDiode;
    // In a switched integration receiver 1's channels 0 and 1 mark the diodes of their own
    // housings.
    int32_t DiodeMarksPerHousing;
};

constexpr int RADIOMETER_TYPE_COUNT = 18;

// The row of a type number, or null for a number outside 1..18.
const RadiometerTypeRow* FindRadiometerTypeRow(int32_t type);
