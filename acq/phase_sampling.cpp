/*
 * Turns detector conversions into mean voltages. Sweeps add good counts to per-channel sums and
 * feed the same counts to the spike filter, whose extremes are then taken off the sums. The filter
 * is shared state, so it must be reset before a run and read before the next reset. Means are
 * formed last, by pooling the sums of the chosen phases.
 */
#include "acq/phase_sampling.h"
#include "acq/board.h"
#include "acq/spike_filter.h"
#include "hostlink/host_poll.h"
#include <cmath>

namespace {

inline void Convert(ChannelSums* sums, int receiver, int channel) {
    int32_t ok = 0;
    const int32_t count = ReadDetector(receiver, channel, &ok);
    // A failed conversion must skip sum, count and filter alike, or the three would no longer
    // describe the same samples.
    if (!ok) return;
    sums->Sum[receiver - 1][channel] += count;
    sums->Count[receiver - 1][channel] += 1;
    InsertSpikeFilter(count, receiver, channel);
}

void RemoveReceiverSpikes(ChannelSums* sums, const ChannelSums* run, int receiver) {
    const int depth = SpikeFilterDepth();
    const int rx = receiver - 1;
    for (int c = 0; c < ChannelCountOf(receiver); ++c) {
        // At depth 2 a channel needs at least 5 conversions: 4 are removed and 1 remains, so the
        // count cannot reach 0 here.
        if (run->Count[rx][c] <= 2 * depth) continue;
        sums->Sum[rx][c] -= SpikeFilterExtremes(receiver, c);
        sums->Count[rx][c] -= 2 * depth;
    }
}

} // namespace

// Clamped to 0..CHANNELS_PER_RECEIVER, so loops up to this count stay inside the per-channel
// arrays.
int32_t ChannelCountOf(int receiver) {
    const int32_t n = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    if (n < 0) return 0;
    return n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

void RunSweeps(ChannelSums* sums, int32_t sweeps, int poll, int receiver1, int receiver2) {
    const int32_t n1 = receiver1 ? ChannelCountOf(1) : 0;
    const int32_t n2 = receiver2 ? ChannelCountOf(2) : 0;
    for (int32_t sweep = 0; sweep < sweeps; ++sweep) {
        if (poll == POLL_BEFORE_SWEEP) HostPoll();
        for (int c = 0; c < n1; ++c)
            Convert(sums, 1, c);
        for (int c = 0; c < n2; ++c)
            Convert(sums, 2, c);
        if (poll == POLL_AFTER_SWEEP) HostPoll();
    }
}

void RemoveSpikes(ChannelSums* sums, const ChannelSums* run, int receiver1, int receiver2) {
    if (!run) run = sums;
    if (receiver1) RemoveReceiverSpikes(sums, run, 1);
    if (receiver2) RemoveReceiverSpikes(sums, run, 2);
}

void SamplePhase(ChannelSums* sums, int32_t sweeps, int poll) {
    ResetSpikeFilter();
    RunSweeps(sums, sweeps, poll, 1, 1);
    RemoveSpikes(sums, nullptr, 1, 1);
}

float CountsToVolts(int64_t sum, int32_t count) {
    if (count < 1) return 0.0f;
    return static_cast<float>(static_cast<float>(sum) / COUNTS_PER_VOLT /
                              static_cast<float>(count));
}

float PhaseVolts(const ChannelSums* phases, int n, int first, int step, int receiver, int channel,
                 int32_t* samples) {
    int64_t sum = 0;
    int32_t count = 0;
    for (int p = first; p < n; p += step) {
        // Phases are weighted by their good conversions, since sums and counts are pooled before
        // dividing.
        sum += phases[p].Sum[receiver - 1][channel];
        count += phases[p].Count[receiver - 1][channel];
    }
    if (samples) *samples = count;
    return CountsToVolts(sum, count);
}

void SetChannelStatusBit(int receiver, int channel, float volts) {
    // Receiver 1 uses bits from 0 and receiver 2 bits from 8; receiver 2's channel 3 is bit 11.
    const uint32_t bit = 1u << ((receiver - 1) * 8 + channel);
    SetStatusBits(bit, volts > VOLTAGE_STATUS_THRESHOLD ? 1 : 0);
}

bool NoiseStepResponds(float on, float off) {
    const float step = on - off;
    // The relative test catches small signals: 0.46 V against 0.40 V is only 0.06 V but 15 %.
    // Callers check that off is positive first.
    return std::fabs(step) > 0.1 || std::fabs(step / off) > 0.1;
}
