#include "acq/board.h"

// Averages `samples` good conversions of a housekeeping input. Failed conversions are taken
// again, up to five per call, after which the reading is 0 V. Of three or more samples, a lowest
// or highest count standing more than 1000 counts apart from its neighbour is dropped.
float ReadHousekeepingVolts(int input, int samples) {
    if (samples < 1) samples = 1;
    int64_t sum = 0;
    int count = 0;
    int failures = 0;
    int32_t lowest = 0, secondLowest = 0, highest = 0, secondHighest = 0;
    while (count < samples) {
        int32_t ok = 0;
        const int32_t value = ReadHousekeepingRaw(input, &ok);
        if (!ok) {
            if (++failures >= HOUSEKEEPING_MAX_FAILURES) {
                sum = 0;
                break;
            }
            continue;
        }
        if (count == 0) {
            lowest = secondLowest = highest = secondHighest = value;
        } else if (count == 1) {
            lowest = value < lowest ? value : lowest;
            secondLowest = value < secondLowest ? secondLowest : value;
            highest = secondLowest;
            secondHighest = lowest;
        } else {
            if (value < lowest) {
                secondLowest = lowest;
                lowest = value;
            } else if (value < secondLowest) {
                secondLowest = value;
            }
            if (value > highest) {
                secondHighest = highest;
                highest = value;
            } else if (value > secondHighest) {
                secondHighest = value;
            }
        }
        sum += value;
        ++count;
    }
    if (samples > 2 && sum > 0) {
        if (secondLowest - lowest > 1000) {
            sum -= lowest;
            --count;
        }
        if (highest - secondHighest > 1000) {
            sum -= highest;
            --count;
        }
    }
    if (count <= 0 || sum <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(sum) / (count * COUNTS_PER_VOLT));
}
