// The engine's random source: a permuted congruential generator (64-bit state, 32-bit output
// by xor-shift and a data-dependent rotation). Our own code, so one seed gives one sequence
// on every machine and standard library.
#include "engine/random.h"

#include "engine/engine.h"

namespace eng {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kStream = 0x5851f42d4c957f2dULL;  // fixed stream: the seed alone picks the sequence
}  // namespace

void Random::seed_(uint64_t s) {
    state_ = 0;
    inc_ = (kStream << 1) | 1;
    next();
    state_ += s;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    uint32_t rot = static_cast<uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

// Only the top 24 bits: a float has 24 bits of mantissa, so more would round 0xffffffff up to 1.
float Random::nextUnit() { return static_cast<float>(next() >> 8) * 0x1p-24f; }

float Random::range(float lo, float hi) { return lo + (hi - lo) * nextUnit(); }

uint32_t randomU32() { return Engine::current().random().next(); }
float randomUnit() { return Engine::current().random().nextUnit(); }

}  // namespace eng
