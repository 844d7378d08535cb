/*
 * Steps for integrations that build mean voltages from switched phases: fix the diodes that do not
 * toggle, sample the phases while toggling the others, then hand the voltages on as a level-0
 * sample. Receivers are numbered 1 and 2 in calls but 0 and 1 in arrays.
 */
#include "acq/voltage_integration_steps.h"
#include "acq/board.h"
#include "acq/integration.h"
#include "acq/integration_steps.h"
#include "acq/level0_sample.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include "measure/measurement_definition.h"

void HandOverVoltages(const float* volts1, const float* volts2) {
    if (!Mdf.DetectorVoltageRecording) return;
    for (int c = 0; c < ChannelCountOf(1); ++c)
        Integration.Level0Voltages[0][c] = volts1[c];
    for (int c = 0; c < ChannelCountOf(2); ++c)
        Integration.Level0Voltages[1][c] = volts2[c];
    // Voltages and angles go into the shared Integration state first, because the record call
    // receives only zeros as arguments.
    CopyLevel0Angles();
    RecordLevel0Sample(0, 0, 0, 0, 0);
}

void HoldUnswitchedDiodes(int noise) {
    if (HwConfig.DickeSwitching == 1) return;
    bool any = false;
    if (!NoiseSwitchingOn(1)) {
        SetSwitches(noise ? 1 : 0, -1);
        any = true;
    }
    if (!NoiseSwitchingOn(2)) {
        SetSwitches(-1, noise ? 1 : 0);
        any = true;
    }
    // One settling delay serves both receivers, and it is skipped when no switch was set.
    if (any) DelayMs(HwConfig.SwitchDelayMs);
}

void SampleSwitchedPhases(ChannelSums* phases, bool switched[2]) {
    const bool dicke = HwConfig.DickeSwitching == 1;
    switched[0] = NoiseSwitchingOn(1) || dicke;
    switched[1] = NoiseSwitchingOn(2) && !dicke;
    for (int p = 0; p < MAX_PHASES; ++p) {
        if (switched[0] || switched[1]) {
            // Phase 0 is on and phase 9 off, so toggled diodes end switched off.
            const int state = p % 2 == 0 ? 1 : 0;
            SetSwitches(switched[0] ? state : -1, switched[1] ? state : -1);
            DelayMs(HwConfig.SwitchDelayMs);
        }
        SamplePhase(&phases[p], Integration.ChannelRate, POLL_AFTER_SWEEP);
    }
}
