/*
 * Turns the type number in State.RadiometerType into the channel setup in State and the properties
 * in Radiometer. ApplyRadiometerType clears the per-channel data, looks up the table row, then
 * copies channels and properties and derives the physical constants. State.RadiometerType must be
 * set before the call. Per-slot arrays hold receiver 1 from index 0 and receiver 2 from
 * CHANNELS_PER_RECEIVER.
 */
#include "core/config/radiometer_type.h"
#include "core/config/radiometer_type_table.h"
#include <cstring>

RadiometerTypeProperties Radiometer;

namespace {

constexpr double PLANCK_FACTOR_PER_GHZ = 0.048; // h/k in K per GHz
constexpr double RADIANS_PER_DEGREE = 0.0174533;
constexpr size_t MAX_TYPE_NAME = 19;

void CopyProperties(const RadiometerTypeRow& row) {
    RadiometerTypeProperties& r = Radiometer;
    r.Receiver1Present = row.Receiver1Present;
    r.Receiver2Present = row.Receiver2Present;
    for (int i = 0; i < 2; ++i) {
        r.SkyTipCapable[i] = row.SkyTipCapable[i];
        r.HasNoiseDiode[i] = row.HasNoiseDiode[i];
    }
    r.HasInternalTarget = row.HasInternalTarget;
    r.ManualTargetChange = row.ManualTargetChange;
    r.SplitHotLoadSensors = row.SplitHotLoadSensors;
    r.FitNonLinearity = row.FitNonLinearity;
    r.DualHousingReceiver1 = row.DualHousingReceiver1;
    r.Rec2FrequencyCorrection = row.Rec2FrequencyCorrection;
    r.SkyTipMinChannels = row.SkyTipMinChannels;
    r.SecondMirrorAxis = row.SecondMirrorAxis;
    r.Receiver1ChannelOrder = row.Receiver1ChannelOrder;
    r.ElevationStepsPerTurn = row.ElevationStepsPerTurn;
    r.NoElevationMirror = row.NoElevationMirror;
    r.ElevationHomeAtZero = row.ElevationHomeAtZero;
    r.NoNoiseSwitchingRx1 = row.NoNoiseSwitchingRx1;
    r.WritesDelTOnSave = row.WritesDelTOnSave;
    r.ReportsSecondHousingDiode = row.ReportsSecondHousingDiode;
    r.DiodeMarksPerHousing = row.DiodeMarksPerHousing;
}

void CopyChannels(const RadiometerTypeRow& row) {
    State.ChannelCountRx1 = row.ChannelCountRx1;
    State.ChannelCountRx2 = row.ChannelCountRx2;
    for (int c = 0; c < row.ChannelCountRx1; ++c)
        State.Receiver1Frequencies[c] = row.Receiver1Frequencies[c];
    for (int c = 0; c < row.ChannelCountRx2; ++c)
        State.Receiver2Frequencies[c] = row.Receiver2Frequencies[c];
    // Receiver 1 uses its own slot count because some types fill more window slots than they have
    // channels: type 5 has 6 channels but 7 slots.
    for (int s = 0; s < row.WindowSlotsRx1; ++s) {
        Radiometer.TsysWindow[s] = row.TsysWindowRx1;
        Radiometer.GainWindow[s] = row.GainWindowRx1;
    }
    for (int c = 0; c < row.ChannelCountRx2; ++c) {
        Radiometer.TsysWindow[CHANNELS_PER_RECEIVER + c] = row.TsysWindowRx2;
        Radiometer.GainWindow[CHANNELS_PER_RECEIVER + c] = row.GainWindowRx2;
    }
}

// Must run after CopyChannels, since it reads the frequencies from State. Channels the type lacks
// have frequency 0 and so get factor 0; 90 GHz gives 0.048 * 90 = 4.32 K.
void ComputeChannelConstants(const RadiometerTypeRow& row) {
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        Radiometer.PlanckFactor[c] =
            static_cast<float>(PLANCK_FACTOR_PER_GHZ * State.Receiver1Frequencies[c]);
        Radiometer.PlanckFactor[CHANNELS_PER_RECEIVER + c] =
            static_cast<float>(PLANCK_FACTOR_PER_GHZ * State.Receiver2Frequencies[c]);
    }
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        // Squared in radians: 4.3 degrees is about 0.07505 rad, stored as about 0.00563.
        const double w = row.BeamWidthDeg[s] * RADIANS_PER_DEGREE;
        Radiometer.BeamWidthSquared[s] = static_cast<float>(w * w);
    }
}

} // namespace

void ApplyRadiometerType() {
    // CopyChannels writes only the slots the new type uses, so values from an earlier type would
    // otherwise remain in the others.
    std::memset(State.Receiver1Frequencies, 0, sizeof State.Receiver1Frequencies);
    std::memset(State.Receiver2Frequencies, 0, sizeof State.Receiver2Frequencies);
    std::memset(Radiometer.TsysWindow, 0, sizeof Radiometer.TsysWindow);
    std::memset(Radiometer.GainWindow, 0, sizeof Radiometer.GainWindow);

    const RadiometerTypeRow* row = FindRadiometerTypeRow(State.RadiometerType);
    if (!row) {
        // An unknown type runs on with no channels and an empty name.
        State.RadiometerTypeName[0] = '\0';
        State.ChannelCountRx1 = 0;
        State.ChannelCountRx2 = 0;
        return;
    }
    // At most 19 characters are copied, so with the terminator the name needs up to 20 bytes.
    const size_t nameLength = strnlen(row->Name, MAX_TYPE_NAME);
    std::memcpy(State.RadiometerTypeName, row->Name, nameLength);
    State.RadiometerTypeName[nameLength] = '\0';
    CopyChannels(*row);
    CopyProperties(*row);
    ComputeChannelConstants(*row);
}

// Zero counts as positive, so the result is never 0 and can be used as a factor without cancelling
// a value.
float SignOf(float x) {
    return x >= 0.0f ? 1.0f : -1.0f;
}
int32_t SignOfInt(int32_t n) {
    return n < 0 ? -1 : 1;
}
