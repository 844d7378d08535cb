// A seeded pseudo-random source (xoshiro256**), the same sequence on every platform.
#pragma once

#include <cstdint>

namespace sim {

class NoiseSource {
  public:
    explicit NoiseSource(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t next();
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Standard normal (polar method).
    double normal();

  private:
    uint64_t s_[4] = {};
    double spare_ = 0.0;
    bool hasSpare_ = false;
};

} // namespace sim
