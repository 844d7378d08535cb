// What every integration shares: sweeps over the detector channels of both receivers, the sums
// and counts of good conversions per channel, the removal of the spike filter's extremes and
// the mean voltage of a channel.
#pragma once

#include "core/state.h"
#include <cstdint>

constexpr int MAX_PHASES = 10;
constexpr float VOLTAGE_STATUS_THRESHOLD = 0.2f;

struct ChannelSums {
    int64_t Sum[2][CHANNELS_PER_RECEIVER] = {};
    int32_t Count[2][CHANNELS_PER_RECEIVER] = {};
};

// When a sweep calls HostPoll: before its conversions (brightness-temperature integrations) or
// after them (voltage integrations).
constexpr int POLL_BEFORE_SWEEP = 0;
constexpr int POLL_AFTER_SWEEP = 1;

// `sweeps` sweeps; each converts receiver 1's channels 0..N1-1 (when receiver1 is set) and then
// receiver 2's channels 0..N2-1 (when receiver2 is set). A good conversion adds to its channel's
// sum and count and goes into the spike filter; a failed one is left out.
void RunSweeps(ChannelSums* sums, int32_t sweeps, int poll, int receiver1, int receiver2);
// Takes the spike filter's FilterDepth smallest and largest counts off every channel of the
// flagged receivers whose conversions in this run (`run` counts of the run, or the sums' own
// counts when run is null) exceed 2 x FilterDepth.
void RemoveSpikes(ChannelSums* sums, const ChannelSums* run, int receiver1, int receiver2);
// One phase: spike filter reset, the sweeps over both receivers, removal of the extremes.
void SamplePhase(ChannelSums* sums, int32_t sweeps, int poll);

// Mean voltage of a sum of counts; 0.0 without samples.
float CountsToVolts(int64_t sum, int32_t count);
// Mean voltage of receiver r's channel c over the phases p = first, first + step, ... < n;
// *samples (when given) receives the number of good conversions.
float PhaseVolts(const ChannelSums* phases, int n, int first, int step, int receiver, int channel,
                 int32_t* samples);
// Sets (volts > 0.2) or clears receiver r's channel c status bit.
void SetChannelStatusBit(int receiver, int channel, float volts);
// Noise-diode response of a channel: the step exceeds 0.1 V or 10 % of the noise-off voltage.
bool NoiseStepResponds(float on, float off);

int32_t ChannelCountOf(int receiver);
