// IntegrateNoiseDifference: the noise-diode step of every channel, from eight alternations of a
// noise-on and a noise-off block.
#include "acq/board.h"
#include "acq/integration.h"
#include "acq/spike_filter.h"
#include "acq/voltage_integration_steps.h"
#include "acq/voltage_integrations.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"

namespace {

constexpr int REPETITIONS = 8;

// One block: receiver 1's sweeps, then receiver 2's, each followed by the removal of its
// extremes from the accumulated sums when this block's run filled the filter.
void SampleBlock(ChannelSums* total, int sw0) {
    SetSwitches(sw0, 0);
    DelayMs(HwConfig.SwitchDelayMs);
    ResetSpikeFilter();
    for (int r = 1; r <= 2; ++r) {
        ChannelSums run;
        RunSweeps(&run, Integration.ChannelRate, POLL_AFTER_SWEEP, r == 1, r == 2);
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
            total->Sum[r - 1][c] += run.Sum[r - 1][c];
            total->Count[r - 1][c] += run.Count[r - 1][c];
        }
        RemoveSpikes(total, &run, r == 1, r == 2);
    }
}

} // namespace

void IntegrateNoiseDifference(float* d1, float* d2) {
    BeginIntegration();
    ChannelSums on, off;
    for (int i = 0; i < REPETITIONS; ++i) {
        SampleBlock(&on, 1);
        SampleBlock(&off, 0);
    }
    float* d[2] = {d1, d2};
    for (int r = 1; r <= 2; ++r) {
        if (ChannelCountOf(r) <= 0) continue;
        const int rx = r - 1;
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
            // A slot without good conversions in either block has no step.
            const bool both = on.Count[rx][c] > 0 && off.Count[rx][c] > 0;
            d[rx][c] = both ? CountsToVolts(on.Sum[rx][c], on.Count[rx][c]) -
                                  CountsToVolts(off.Sum[rx][c], off.Count[rx][c])
                            : 0.0f;
        }
    }
    EndIntegration();
}
