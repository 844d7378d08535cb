#include "core/main_loop.h"
#include "core/state.h"
#include <cmath>

// Sorts the compact frequency list ascending and drops every frequency within 0.001 GHz of the
// one before it, so that the data channel order lists each frequency once.
void SortChannels() {
    float* frequency = State.SortedFrequencies;
    int32_t* index = State.SortedChannelIndex;
    int n = State.DistinctChannelCount;
    if (n < 0) n = 0;
    if (n > MAX_CHANNELS) n = MAX_CHANNELS;
    for (int i = 0; i < n; ++i)
        index[i] = i;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (frequency[i] - frequency[j] > 0.001f) {
                float f = frequency[i];
                frequency[i] = frequency[j];
                frequency[j] = f;
                int32_t k = index[i];
                index[i] = index[j];
                index[j] = k;
            }
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (std::fabs(frequency[i] - frequency[i + 1]) < 0.001f) {
            for (int k = i + 1; k + 1 < n; ++k) {
                frequency[k] = frequency[k + 1];
                index[k] = index[k + 1];
            }
            --n;
        }
    }
    State.DistinctChannelCount = n;
}
