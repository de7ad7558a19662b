// The random source: uniform unsigned 32-bit numbers from one seeded generator of our own, so a
// seed gives the same game on every machine and library.
#pragma once
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) { seed_(seed); }
    void seed(uint64_t s) { seed_(s); }
    uint32_t next();           // uniform 0 .. 2^32 - 1
    float nextUnit();          // the top 24 bits of next() × 2^-24, in [0, 1)
    float range(float lo, float hi);  // lo + (hi - lo) × nextUnit()

private:
    void seed_(uint64_t s);
    uint64_t state_ = 0, inc_ = 0;
};

// The current engine's source.
uint32_t randomU32();
float randomUnit();

}  // namespace eng
