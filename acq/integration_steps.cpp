/*
 * Keeps the shared integration state and counts nested integrations in it, so that an inner one
 * ending does not make the outer one look finished; it also closes a measurement by copying the
 * antenna angles before the sample is recorded.
 */
#include "acq/integration_steps.h"
#include "acq/integration.h"
#include "acq/level0_sample.h"
#include "acq/phase_sampling.h"
#include "core/config/hardware_config.h"
#include "measure/measurement_definition.h"

IntegrationState Integration;

bool NoiseSwitchingOn(int receiver) {
    return (receiver == 1 ? HwConfig.NoiseSwitchingRec1 : HwConfig.NoiseSwitchingRec2) == 1;
}

void FinishLevel0Sample() {
    CopyLevel0Angles();
    if (Mdf.DetectorVoltageRecording) RecordLevel0Sample(1, 1, 1, 1, 1);
}

void SetNoiseDiodeBits(const NoiseDiodeMarks& marks) {
    const uint32_t bits[2] = {STATUS_NOISE_DIODE_RX1, STATUS_NOISE_DIODE_RX2};
    for (int r = 1; r <= 2; ++r) {
        if (ChannelCountOf(r) <= 0) continue;
        SetStatusBits(bits[r - 1], marks.Responds[r - 1] ? 1 : 0);
    }
}

void BeginIntegration() {
    ++Integration.IntegrationDepth;
}

void EndIntegration() {
    // A surplus call leaves the depth at 0; a negative depth would hide the next integration.
    if (Integration.IntegrationDepth > 0) --Integration.IntegrationDepth;
}

bool IntegrationRunning() {
    return Integration.IntegrationDepth > 0;
}
