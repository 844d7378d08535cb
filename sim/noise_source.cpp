/*
 * Produces a repeatable stream of pseudo-random numbers: one 64-bit seed is spread over the four
 * state words, next() steps them, and normal() builds on the uniform values. All draws share that
 * state, so one extra draw shifts everything after it.
 */
#include "sim/noise_source.h"
#include <cmath>

namespace sim {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void NoiseSource::reseed(uint64_t seed) {
    for (uint64_t& s : s_)
        s = SplitMix(seed);
    // A spare left from the old sequence would otherwise be the first normal value after
    // reseeding.
    hasSpare_ = false;
}

uint64_t NoiseSource::next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

double NoiseSource::normal() {
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_;
    }
    double u, v, s;
    do {
        u = 2.0 * uniform() - 1.0;
        v = 2.0 * uniform() - 1.0;
        // Points outside the unit circle are drawn again, as is s = 0, whose logarithm is
        // infinite.
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    spare_ = v * f;
    hasSpare_ = true;
    return u * f;
}

} // namespace sim
