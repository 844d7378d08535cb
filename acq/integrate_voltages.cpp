// IntegrateVoltages and IntegrateTipVoltages: mean voltages without switching.
#include "acq/integration.h"
#include "acq/spike_filter.h"
#include "acq/voltage_integration_steps.h"
#include "acq/voltage_integrations.h"
#include "measure/run_control.h"

namespace {

constexpr int VOLTAGE_SWEEP_FACTOR = 10;
constexpr int TIP_PHASES = 10;
constexpr int TIP_SWEEP_FACTOR = 2;

// A channel without good conversions is not written; what its array holds beforehand therefore
// decides the result.
void WriteMeans(const ChannelSums& sums, int receiver, float* volts) {
    for (int c = 0; c < ChannelCountOf(receiver); ++c)
        if (sums.Count[receiver - 1][c] > 0)
            volts[c] = CountsToVolts(sums.Sum[receiver - 1][c], sums.Count[receiver - 1][c]);
}

} // namespace

// One long run of 10 x ChannelRate sweeps with a single spike removal at the end; channels without
// samples keep their earlier voltage.
void IntegrateVoltages(float* volts1, float* volts2) {
    BeginIntegration();
    ChannelSums sums;
    ResetSpikeFilter();
    RunSweeps(&sums, VOLTAGE_SWEEP_FACTOR * Integration.ChannelRate, POLL_AFTER_SWEEP, 1, 1);
    // The sums hold just this run, so null lets their own counts decide whether the filter was
    // filled.
    RemoveSpikes(&sums, nullptr, 1, 1);
    WriteMeans(sums, 1, volts1);
    WriteMeans(sums, 2, volts2);
    HandOverVoltages(volts1, volts2);
    EndIntegration();
}

// Ten phases of 2 x ChannelRate sweeps, each with its own spike removal, so extremes are discarded
// throughout the integration and not once overall.
void IntegrateTipVoltages(float* volts1, float* volts2) {
    BeginIntegration();
    const int use1 = RunControl.SkyTipBand1Enabled ? 1 : 0;
    const int use2 = RunControl.SkyTipBand2Enabled ? 1 : 0;
    // Zeroing first means a disabled band, or a channel without samples, reports 0.0 and not an
    // old voltage.
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
        volts1[c] = volts2[c] = 0.0f;
    ChannelSums sums;
    for (int p = 0; p < TIP_PHASES; ++p) {
        // The extremes the filter holds are this phase's: they come off when the phase filled
        // it.
        ChannelSums phase;
        ResetSpikeFilter();
        RunSweeps(&phase, TIP_SWEEP_FACTOR * Integration.ChannelRate, POLL_AFTER_SWEEP, use1, use2);
        for (int rx = 0; rx < 2; ++rx) {
            for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
                sums.Sum[rx][c] += phase.Sum[rx][c];
                sums.Count[rx][c] += phase.Count[rx][c];
            }
        }
        // The extremes come off the running total, but the phase's own counts decide: the total's
        // counts include earlier phases and could pass the test when this phase had too few
        // conversions.
        RemoveSpikes(&sums, &phase, use1, use2);
    }
    float* volts[2] = {volts1, volts2};
    const int use[2] = {use1, use2};
    for (int r = 1; r <= 2; ++r) {
        // A disabled band also keeps its channel status bits.
        if (!use[r - 1]) continue;
        WriteMeans(sums, r, volts[r - 1]);
        for (int c = 0; c < ChannelCountOf(r); ++c)
            SetChannelStatusBit(r, c, volts[r - 1][c]);
    }
    HandOverVoltages(volts1, volts2);
    EndIntegration();
}
