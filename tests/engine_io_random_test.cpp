// The seeded random source: one fixed sequence per seed (levels and replays depend on it),
// uniform output, unit floats strictly below 1, and the engine's shortcuts use its source.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "engine/random.h"

namespace {

// Pinned outputs (permuted congruential generator, xor-shift high bits and random rotation,
// fixed stream); changing them changes every seeded game, so they must never drift.
TEST(Random, SequenceOfASeedIsFixed) {
    struct Case { uint64_t seed; std::array<uint32_t, 5> first; };
    for (const Case& c : {Case{1, {0x790386bcu, 0xa43c520fu, 0x41c981b6u, 0xf66255b3u, 0x61dac38fu}},
                          Case{20260101, {0x6c8d8d46u, 0x893696dau, 0xfddb145fu, 0x82e98a5eu, 0x3829acd2u}}}) {
        eng::Random r(c.seed);
        for (uint32_t expected : c.first) EXPECT_EQ(r.next(), expected) << "seed " << c.seed;
    }
}

TEST(Random, ReseedingRestartsAndSeedsDiffer) {
    eng::Random a(7), b(8);
    std::array<uint32_t, 16> first{};
    for (auto& v : first) v = a.next();
    a.seed(7);
    int same = 0;
    for (uint32_t v : first) {
        EXPECT_EQ(a.next(), v);
        same += b.next() == v;
    }
    EXPECT_LT(same, 2);
}

TEST(Random, OutputIsUniform) {
    eng::Random r(99);
    const int n = 160000;
    int buckets[16] = {};
    double sum = 0;
    float lowest = 1, highest = 0;
    for (int i = 0; i < n; ++i) {
        ++buckets[r.next() >> 28];
        float u = r.nextUnit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
        sum += u;
        float x = r.range(-3.0f, 5.0f);
        ASSERT_GE(x, -3.0f);
        ASSERT_LE(x, 5.0f);
    }
    double chi = 0, expected = n / 16.0;
    for (int b : buckets) chi += (b - expected) * (b - expected) / expected;
    EXPECT_LT(chi, 37.7) << "chi-square over 15 degrees of freedom, p = 0.001";
    EXPECT_NEAR(sum / n, 0.5, 0.005);
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

TEST(Random, ShortcutsDrawFromTheCurrentEngine) {
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>());
    engine.random().seed(42);
    eng::Random reference(42);
    EXPECT_EQ(eng::randomU32(), reference.next());
    EXPECT_EQ(eng::randomU32(), reference.next());
    EXPECT_EQ(eng::randomUnit(), reference.nextUnit());
}

}  // namespace
