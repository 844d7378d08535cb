// Parking the noise diodes, and the check of the noise diodes of receivers that do not switch
// them during the integration.
#include "acq/noise_diodes.h"
#include "acq/board.h"
#include "acq/integration.h"
#include "acq/phase_sampling.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"

namespace {

constexpr int CHECK_SETTLE_MS = 10;

int NoiseSwitching(int receiver) {
    return receiver == 1 ? HwConfig.NoiseSwitchingRec1 : HwConfig.NoiseSwitchingRec2;
}

// One good conversion of a channel, tried a bounded number of times; -1 when none came.
float CheckVolts(int receiver, int channel) {
    for (int attempt = 0; attempt < NOISE_CHECK_ATTEMPTS; ++attempt) {
        int32_t ok = 0;
        const int32_t count = ReadDetector(receiver, channel, &ok);
        if (ok) return static_cast<float>(count / COUNTS_PER_VOLT);
    }
    return -1.0f;
}

void ConvertAll(float volts[2][CHANNELS_PER_RECEIVER]) {
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < ChannelCountOf(r); ++c)
            volts[r - 1][c] = CheckVolts(r, c);
}

// Assigns the mark when the channel can be tested (a positive noise-off voltage).
void Test(NoiseDiodeMarks* marks, int mark, float on, float off) {
    if (!(off > 0.0f) || on < 0.0f) return;
    marks->Responds[mark] = NoiseStepResponds(on, off);
}

} // namespace

void ParkNoiseDiodes() {
    if (HwConfig.InverseNoiseBias != 1) return;
    SetSwitches(1, HwConfig.DickeSwitching ? -1 : 1);
}

bool NoiseCheckNeeded() {
    for (int r = 1; r <= 2; ++r)
        if (NoiseSwitching(r) == 0 && Radiometer.HasNoiseDiode[r - 1] == 1) return true;
    return false;
}

void CheckNoiseDiodes(NoiseDiodeMarks* marks) {
    float on[2][CHANNELS_PER_RECEIVER] = {};
    float off[2][CHANNELS_PER_RECEIVER] = {};
    SetSwitches(1, 1);
    DelayMs(CHECK_SETTLE_MS);
    ConvertAll(on);
    SetSwitches(0, 0);
    DelayMs(CHECK_SETTLE_MS);
    ConvertAll(off);

    if (Radiometer.DualHousingReceiver1) {
        // The second housing's channel tells about receiver 2's diode.
        if (ChannelCountOf(1) > 0) Test(marks, 0, on[0][0], off[0][0]);
        if (ChannelCountOf(1) > 1) Test(marks, 1, on[0][1], off[0][1]);
    } else if (NoiseSwitching(1) == 0 && Radiometer.HasNoiseDiode[0] == 1) {
        for (int c = 0; c < ChannelCountOf(1); ++c)
            Test(marks, 0, on[0][c], off[0][c]);
    }
    if (NoiseSwitching(2) == 0 && Radiometer.HasNoiseDiode[1] == 1)
        for (int c = 0; c < ChannelCountOf(2); ++c)
            Test(marks, 1, on[1][c], off[1][c]);
}
