/*
 * Keeps the smallest and largest counts of each channel in sorted lists, so that a run's extremes
 * can be removed without storing its samples. Each count is offered to both lists after a reset,
 * and the sum of the entries is read at the end. All steps use the same clamped depth, which must
 * not change between reset and reading.
 */
#include "acq/spike_filter.h"
#include "core/config/hardware_config.h"
#include "core/state.h"

SpikeFilterState SpikeFilter;

namespace {

SpikeFilterColumn* ColumnOf(int receiver, int column) {
    // Columns outside the table give null, which the callers turn into no action or a sum of 0.
    if (receiver < 1 || receiver > 2 || column < 0 || column >= SPIKE_FILTER_COLUMNS)
        return nullptr;
    return &SpikeFilter.Column[receiver - 1][column];
}

// Stores count at `level`, shifting that level and the later ones down (the last falls off).
void InsertAt(int32_t* levels, int depth, int level, int32_t count) {
    // Runs from the end so that each entry is copied before it is overwritten.
    for (int d = depth - 1; d > level; --d)
        levels[d] = levels[d - 1];
    levels[level] = count;
}

} // namespace

int SpikeFilterDepth() {
    const int depth = HwConfig.FilterDepth;
    if (depth < 1) return 1;
    return depth > MAX_FILTER_DEPTH ? MAX_FILTER_DEPTH : depth;
}

void ResetSpikeFilterChannel(int receiver, int column) {
    SpikeFilterColumn* c = ColumnOf(receiver, column);
    if (c) *c = SpikeFilterColumn{};
}

void ResetSpikeFilter() {
    for (int column = 0; column < State.ChannelCountRx1 && column < SPIKE_FILTER_COLUMNS; ++column)
        ResetSpikeFilterChannel(1, column);
    for (int column = 0; column < State.ChannelCountRx2 && column < SPIKE_FILTER_COLUMNS; ++column)
        ResetSpikeFilterChannel(2, column);
}

void InsertSpikeFilter(int32_t count, int receiver, int column) {
    SpikeFilterColumn* c = ColumnOf(receiver, column);
    if (!c) return;
    const int depth = SpikeFilterDepth();
    // Equal counts do not displace an entry.
    for (int level = 0; level < depth; ++level) {
        // FilterMin ascends: at depth 2, {100, 120} becomes {100, 110} for a count of 110, and
        // {100, 100} for a second 100.
        if (c->FilterMin[level] > count) {
            InsertAt(c->FilterMin, depth, level, count);
            break;
        }
    }
    for (int level = 0; level < depth; ++level) {
        // FilterMax descends, so the first smaller entry marks the place.
        if (c->FilterMax[level] < count) {
            InsertAt(c->FilterMax, depth, level, count);
            break;
        }
    }
}

// The sum covers 2 x depth counts, so the caller must lower its sample count by the same number.
int64_t SpikeFilterExtremes(int receiver, int column) {
    const SpikeFilterColumn* c = ColumnOf(receiver, column);
    if (!c) return 0;
    int64_t sum = 0;
    for (int level = 0; level < SpikeFilterDepth(); ++level)
        sum += c->FilterMin[level] + c->FilterMax[level];
    return sum;
}
