// One total-power repetition of the absolute calibration: the ambient and cold targets, each
// with and without noise, and the internal target of the type that has one.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "acq/integration_steps.h"
#include "acq/voltage_integrations.h"
#include "calib/absolute_calibration.h"
#include "calib/calibrations.h"
#include "calib/operator_dialogue.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"

namespace {

// MeasureTargets runs Hot, Cold, ColdWithNoise, HotWithNoise: taking the cold target first in the
// noise pair saves a mirror move. The two internal phases run for type 12 only.
enum class Phase { Hot, Cold, ColdWithNoise, HotWithNoise, Internal, InternalWithNoise };

// Sums of the repetition, by receiver and channel.
struct Sums {
    // The first index is the receiver number minus 1. The members have no initializers, so a Sums
    // must be value-initialized before anything is added.
    float UH[2][CHANNELS_PER_RECEIVER];
    float UHN[2][CHANNELS_PER_RECEIVER];
    float UC[2][CHANNELS_PER_RECEIVER];
    float UCN[2][CHANNELS_PER_RECEIVER];
    float UI[CHANNELS_PER_RECEIVER];
    float UIN[CHANNELS_PER_RECEIVER];
};

bool Calibrated(int r) {
    return AbsCalParams.CalibrateReceiver[r - 1] != 0;
}

// Clamped to 0..CHANNELS_PER_RECEIVER because the result bounds the indexing of the sums and
// voltage arrays.
int32_t ChannelsOf(int r) {
    const int32_t n = r == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

// Adds one integration to the sums of its phase. With noise switching a single integration yields
// both voltages, so Hot and Cold already feed the noise sums and the noise phases add a second
// share to all four; the divisor in MeasureTargets has to match this.
void Accumulate(Sums& s, Phase phase, int r, const float* off, const float* on) {
    const int x = r - 1;
    const bool switching = NoiseSwitchingOn(r);
    for (int c = 0; c < ChannelsOf(r); ++c) {
        switch (phase) {
        case Phase::Hot:
            s.UH[x][c] += off[c];
            if (switching) s.UHN[x][c] += on[c];
            break;
        case Phase::Cold:
            s.UC[x][c] += off[c];
            if (switching) s.UCN[x][c] += on[c];
            break;
        case Phase::ColdWithNoise:
            // Without noise switching the noise-off output carries the noise-on voltage.
            if (switching) s.UC[x][c] += off[c];
            s.UCN[x][c] += switching ? on[c] : off[c];
            break;
        case Phase::HotWithNoise:
            if (switching) s.UH[x][c] += off[c];
            s.UHN[x][c] += switching ? on[c] : off[c];
            break;
        case Phase::Internal:
            // UI and UIN exist for receiver 1 only.
            if (r == 1) s.UI[c] += off[c];
            break;
        case Phase::InternalWithNoise:
            if (r == 1) s.UIN[c] += off[c];
            break;
        }
    }
}

// The voltage that codes 106 and 107 show of receiver r's channel c.
float Shown(int r, int c, const float* off, const float* on) {
    return NoiseSwitchingOn(r) ? on[c] : off[c];
}

// N integrations of one phase; 0 when cancelled.
int32_t IntegratePhase(Sums& sums, Phase phase, int noise) {
    // Manual types keep the HotLoadTemp they were given. The internal phases are left out because
    // the divisor in MeasureTargets counts only the two or four target phases; the cold ones do
    // count, so the mean spans the whole measurement.
    const bool addsHotLoad = !Radiometer.ManualTargetChange && phase != Phase::Internal &&
                             phase != Phase::InternalWithNoise;
    for (int32_t i = 0; i < AbsCalParams.IntegrationsPerPhase; ++i) {
        if (addsHotLoad) AbsCalParams.HotLoadTemp += ReadAmbientTarget();
        float off[2][CHANNELS_PER_RECEIVER] = {};
        float on[2][CHANNELS_PER_RECEIVER] = {};
        IntegrateCalibration(off[0], on[0], off[1], on[1], noise);
        for (int r = 1; r <= 2; ++r)
            if (Calibrated(r)) Accumulate(sums, phase, r, off[r - 1], on[r - 1]);
        if (Calibrated(1)) AbsCal.LatestVolts[0] = Shown(1, 0, off[0], on[0]);
        // The second display value is channel 1 of a dual-housing receiver 1, which takes
        // precedence over receiver 2.
        if (Calibrated(1) && Radiometer.DualHousingReceiver1)
            AbsCal.LatestVolts[1] = Shown(1, 1, off[0], on[0]);
        else if (Calibrated(2))
            AbsCal.LatestVolts[1] = Shown(2, 0, off[1], on[1]);
        // The internal phases sum the noise-off output, so that one is shown whatever Shown chose.
        if (phase == Phase::Internal || phase == Phase::InternalWithNoise)
            AbsCal.LatestVolts[0] = off[0][0];
        // A cancel leaves the sums incomplete; callers return at once without writing the row.
        if (!AfterIntegration()) return 0;
    }
    return 1;
}

// The elevation posted tells the host which target is meant, not where the mirror stands: the cold
// phase posts 0 even when the mirror was sent to 180 or 90.
void PostPhase(float elevation, const char* text) {
    PostHostMessage(MSG_PHASE, 0, elevation, nullptr);
    PostHostText(text);
}

void MoveToAmbientTarget() {
    if (HwConfig.ElevationEncoder)
        MoveElevationAndIrr(-90.0f, 0);
    else
        ReferenceElevation();
}

// ComputeRow tests the same condition before it uses UHN and UCN for the linear detector, so the
// two must stay in step.
bool NoisePhasesRun() {
    return (Radiometer.HasNoiseDiode[0] || Radiometer.HasNoiseDiode[1]) &&
           !Radiometer.HasInternalTarget;
}

bool AnyWithoutSwitching() {
    return !NoiseSwitchingOn(1) || !NoiseSwitchingOn(2);
}

// Noise diodes of the calibrated receivers without noise switching on.
void SwitchOnUnswitchedDiodes() {
    // 1 turns a diode on; -1 is passed for a receiver that is not to be switched on here.
    const int on1 = Calibrated(1) && !NoiseSwitchingOn(1) ? 1 : -1;
    const int on2 = Calibrated(2) && !NoiseSwitchingOn(2) ? 1 : -1;
    SetSwitches(on1, on2);
}

void NoiseOutputsOff() {
    SetSwitches(0, 0);
    ParkNoiseDiodes();
}

} // namespace

int32_t MeasureTargets(int k) {
    const int32_t n = AbsCalParams.IntegrationsPerPhase;
    // One static buffer serves all repetitions, so it is cleared on each call and the function
    // must not be entered again while it runs.
    static Sums sums;
    sums = Sums{};
    PostChannelHeadings();
    AbsCal.IntegrationCount = 0.0f;
    // HotLoadTemp serves as a running sum from here until it is divided after the last target
    // phase.
    if (!Radiometer.ManualTargetChange) AbsCalParams.HotLoadTemp = 0.0f;

    PostHostText("Moving elevation mirror to ambient target...");
    if (State.RadiometerType == 12) {
        MoveElevationAndIrr(0.0f, 0);
        PostHostText("Change to Ambient Target and press 'Continue'!");
        // A Cancel pressed here is not tested at once; AfterIntegration finds it after the first
        // integration of the Hot phase.
        WaitForOperator();
    } else {
        MoveToAmbientTarget();
    }
    WaitBoardCycles(2);
    PostPhase(-90.0f, "Now integrating on ambient temp. target...");
    // The Hot and Cold phases need the diodes parked, or the voltages without noise would contain
    // it.
    ParkNoiseDiodes();
    WaitBoardCycles(1);
    if (!IntegratePhase(sums, Phase::Hot, 0)) return ABSCAL_CANCELLED;

    // The mirror stays where it is and the operator swaps the target in front of it.
    if (Radiometer.ManualTargetChange && Radiometer.HasInternalTarget) {
        PostHostText("Change to Cold Target and press 'Continue'!");
        WaitForOperator();
    } else {
        PostHostText("Moving mirror to cold target...");
        if (Radiometer.SecondMirrorAxis) {
            MoveElevationAndIrr(90.0f, 0);
            MoveExtAxis(-90.0f);
        } else {
            MoveElevationAndIrr(AbsCalParams.ColdTargetSide ? 180.0f : 0.0f, 0);
        }
    }
    WaitBoardCycles(2);
    PostPhase(0.0f, "Now integrating on cold target...");
    if (!IntegratePhase(sums, Phase::Cold, 0)) return ABSCAL_CANCELLED;

    const bool noisePhases = NoisePhasesRun();
    if (noisePhases) {
        PostHostText("Adding noise to receiver inputs...");
        SwitchOnUnswitchedDiodes();
        // Only diodes that have just been turned on need time to settle; switched receivers
        // measure both states within each integration.
        if (AnyWithoutSwitching()) WaitBoardCycles(3);
        if (!IntegratePhase(sums, Phase::ColdWithNoise, 1)) return ABSCAL_CANCELLED;
        PostHostText("Moving elevation mirror back to ambient target...");
        MoveToAmbientTarget();
        WaitBoardCycles(3);
        PostPhase(-90.0f, "Now integrating on ambient temp. target...");
        if (!IntegratePhase(sums, Phase::HotWithNoise, 1)) return ABSCAL_CANCELLED;
        NoiseOutputsOff();
    }
    // Each integration added one reading. With N = 10 the four phases give 40 readings, divided by
    // 4 * 10; without noise phases it is 20 by 2 * 10.
    if (!Radiometer.ManualTargetChange)
        AbsCalParams.HotLoadTemp /= float((noisePhases ? 4 : 2) * n);

    if (State.RadiometerType == 12) {
        PostHostText("Moving calibration mirror to internal target...");
        MoveElevationAndIrr(-90.0f, 0);
        WaitBoardCycles(3);
        PostPhase(-90.0f, "Now integrating on internal ambient temp. target...");
        if (!IntegratePhase(sums, Phase::Internal, 0)) return ABSCAL_CANCELLED;
        PostHostText("Adding noise to internal target...");
        // A receiver with noise switching needs no separate turning on.
        if (!NoiseSwitchingOn(1) && Calibrated(1)) {
            SetSwitches(1, -1);
            WaitBoardCycles(30);
        }
        if (!IntegratePhase(sums, Phase::InternalWithNoise, 1)) return ABSCAL_CANCELLED;
        NoiseOutputsOff();
    }

    // With noise switching a receiver's sums collect both noise phases too.
    CalibrationRow& row = AbsCal.Rows[k];
    for (int r = 1; r <= 2; ++r) {
        // With N = 10, noise switching and noise phases, UH holds 10 values from Hot and 10 from
        // HotWithNoise, hence 20. Without switching each sum is fed by one phase only, hence 10.
        const float divisor = float(n * (NoiseSwitchingOn(r) && noisePhases ? 2 : 1));
        for (int c = 0; c < ChannelsOf(r); ++c) {
            if (r == 1) {
                AbsCal.UI[c] = sums.UI[c] / divisor;
                AbsCal.UIN[c] = sums.UIN[c] / divisor;
            }
            // Slots of a receiver that is not calibrated keep the zeros of the reset row.
            if (!Calibrated(r)) continue;
            const int s = SlotOf(r, c);
            const int x = r - 1;
            row.UH[s] = sums.UH[x][c] / divisor;
            row.UHN[s] = sums.UHN[x][c] / divisor;
            row.UC[s] = sums.UC[x][c] / divisor;
            row.UCN[s] = sums.UCN[x][c] / divisor;
        }
    }
    Calibration.MeanHotLoadTemp[0] = Calibration.MeanHotLoadTemp[1] = AbsCalParams.HotLoadTemp;
    // The next repetition overwrites HotLoadTemp, while RecomputeRowWithAlpha needs this row's own
    // value after all repetitions are done.
    row.MeanHotLoadTemp = AbsCalParams.HotLoadTemp;
    return ABSCAL_OK;
}
