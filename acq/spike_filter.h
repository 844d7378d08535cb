// The spike filter: per receiver and channel column the FilterDepth smallest and largest
// counts of a run of conversions, removed from its sum afterwards. Columns 0..6 are the
// detector channels, column 7 the receiver temperature input.
#pragma once

#include <cstdint>

constexpr int MAX_FILTER_DEPTH = 5;
constexpr int SPIKE_FILTER_COLUMNS = 8;

struct SpikeFilterColumn {
    int32_t FilterMin[MAX_FILTER_DEPTH] = {100000, 100000, 100000, 100000, 100000}; // ascending
    int32_t FilterMax[MAX_FILTER_DEPTH] = {};                                       // descending
};

struct SpikeFilterState {
    SpikeFilterColumn Column[2][SPIKE_FILTER_COLUMNS]; // receiver 1, receiver 2
};

extern SpikeFilterState SpikeFilter;

// FilterDepth of the configuration, kept within 1..MAX_FILTER_DEPTH.
int SpikeFilterDepth();
// Resets the columns 0..N1-1 of receiver 1 and 0..N2-1 of receiver 2.
void ResetSpikeFilter();
void ResetSpikeFilterChannel(int receiver, int column);
void InsertSpikeFilter(int32_t count, int receiver, int column);
// Sum of the column's FilterDepth minima and maxima: what removing the extremes takes off.
int64_t SpikeFilterExtremes(int receiver, int column);
