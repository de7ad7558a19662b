// Particle systems: emitter definitions with errors naming the key, emission rate, duration and
// lifetime, the two motion modes, and identical particles for identical seeds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

namespace {

namespace fs = std::filesystem;
using eng::Value;
using eng::ValueMap;

// Checks emitter definitions first as key maps passed to parseEmitterDef, then as plist files that
// running particle systems load. The fixture gives a test an engine with a seeded random source
// and a temporary directory on its search path; define must write a file there before a system is
// created from it. Most tests step the system by hand in steps of this length, and one lets the
// director do it and compares the outcome. Particle lists are compared exactly, so the seed must
// be set anew before a run is repeated.
constexpr float kFrame = 1.0f / 60;

// A complete, valid definition that the tests copy and then alter by a key or a few. It leaves out
// emissionRate, so the rate is derived, and its negative duration keeps the emitter running.
ValueMap burst() {
    return {{"emitterType", Value(0)}, {"maxParticles", Value(50)}, {"duration", Value(-1)},
            {"particleLifespan", Value(2.0)}, {"particleLifespanVariance", Value(0.5)},
            {"angle", Value(90)}, {"angleVariance", Value(30)}, {"speed", Value(120)}, {"speedVariance", Value(20)},
            {"gravityx", Value(0)}, {"gravityy", Value(-200)}, {"sourcePositionVariancex", Value(10)},
            {"sourcePositionVariancey", Value(4)}, {"radialAcceleration", Value(5)}, {"radialAccelVariance", Value(1)},
            {"tangentialAcceleration", Value(-3)}, {"tangentialAccelVariance", Value(2)},
            {"startParticleSize", Value(30)}, {"startParticleSizeVariance", Value(5)},
            {"finishParticleSize", Value(4)}, {"finishParticleSizeVariance", Value(1)},
            {"rotationStart", Value(0)}, {"rotationEnd", Value(180)},
            {"startColorRed", Value(1)}, {"startColorGreen", Value(0.5)}, {"startColorBlue", Value(0)}, {"startColorAlpha", Value(1)},
            {"startColorVarianceRed", Value(0)}, {"startColorVarianceGreen", Value(0.1)}, {"startColorVarianceBlue", Value(0)},
            {"startColorVarianceAlpha", Value(0)}, {"finishColorRed", Value(1)}, {"finishColorGreen", Value(1)},
            {"finishColorBlue", Value(1)}, {"finishColorAlpha", Value(0)}, {"blendFuncSource", Value(770)},
            {"blendFuncDestination", Value(1)}, {"textureFileName", Value("Color_Partical.png")}};
}

TEST(EmitterDef, ReadsTheCommonKeys) {
    eng::EmitterDef d;
    std::string why;
    ASSERT_TRUE(eng::parseEmitterDef(burst(), d, &why)) << why;
    EXPECT_EQ(d.maxParticles, 50);
    EXPECT_FLOAT_EQ(d.emissionRate, 25) << "without the key: maxParticles / lifespan";
    EXPECT_EQ(d.duration, -1);
    EXPECT_EQ(d.gravity, eng::Vec2(0, -200));
    EXPECT_EQ(d.sourcePositionVariance, eng::Vec2(10, 4));
    EXPECT_FLOAT_EQ(d.startColorVariance.g, 0.1f);
    EXPECT_FLOAT_EQ(d.finishColor.a, 0);
    EXPECT_EQ(d.blendFuncDestination, 1);
    EXPECT_EQ(d.textureFileName, "Color_Partical.png");
    ValueMap m = burst();
    m["emissionRate"] = Value("40");  // numeric text is a number
    m["duration"] = Value(-7.5);
    ASSERT_TRUE(eng::parseEmitterDef(m, d, &why)) << why;
    // A rate given in the file wins over the derived one, which would be 50 / 2.0 = 25 here.
    EXPECT_FLOAT_EQ(d.emissionRate, 40);
    EXPECT_EQ(d.duration, -1) << "any negative duration means forever";
}

struct BadKey {
    const char* name;
    const char* key;
    Value value;  // Null: the key is removed
    const char* reason;
};

class BadEmitter : public testing::TestWithParam<BadKey> {};

TEST_P(BadEmitter, NamesTheKey) {
    // Starting from a valid map leaves the altered key as the one fault the parser can report.
    ValueMap m = burst();
    if (GetParam().value.isNull())
        m.erase(GetParam().key);
    else
        m[GetParam().key] = GetParam().value;
    eng::EmitterDef d;
    // A marker that differs from the 50 in burst(), so a parser that wrote its output before
    // finding the fault would be noticed.
    d.maxParticles = 1234;
    std::string why;
    EXPECT_FALSE(eng::parseEmitterDef(m, d, &why));
    // The quotes are part of the match: without them a message about speedVariance would also
    // satisfy a search for speed.
    EXPECT_NE(why.find(std::string("\"") + GetParam().key + "\""), std::string::npos) << why;
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
    EXPECT_EQ(d.maxParticles, 1234) << "a failed read leaves the definition alone";
}

// A row removes one key or gives it a wrong type or an out-of-range value. The size row uses -3
// because a finishParticleSize of -1 is accepted and keeps the start size. For maxParticles a
// negative, a fractional and a huge number are all turned down with the same "whole number"
// wording. The last argument makes the row's name the test's name, so names must be unique and
// hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BadEmitter,
    testing::Values(BadKey{"no_max", "maxParticles", Value(), "missing"},
                    BadKey{"no_life", "particleLifespan", Value(), "missing"},
                    BadKey{"negative_max", "maxParticles", Value(-5), "whole number"},
                    BadKey{"fractional_max", "maxParticles", Value(2.5), "whole number"},
                    BadKey{"huge_max", "maxParticles", Value(1e9), "whole number"},
                    BadKey{"word", "speed", Value("fast"), "\"fast\" is not a number"},
                    BadKey{"dict", "angle", Value(ValueMap{}), "not a number"},
                    BadKey{"type", "emitterType", Value(2), "0..1"},
                    BadKey{"colour", "startColorRed", Value(1.5), "0..1"},
                    BadKey{"negative_life", "particleLifespan", Value(-1), "at least 0"},
                    BadKey{"negative_variance", "speedVariance", Value(-1), "at least 0"},
                    BadKey{"size", "finishParticleSize", Value(-3), "at least 0"},
                    BadKey{"rate", "emissionRate", Value(-2), "at least 0"},
                    BadKey{"texture", "textureFileName", Value(5), "not text"}),
    [](const testing::TestParamInfo<BadKey>& info) { return std::string(info.param.name); });

class ParticleTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quillor_particles_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        start(1);
    }
    void TearDown() override {
        engine_.reset();
        fs::remove_all(dir_);
    }
    // Replaces the engine and seeds its random source. Random numbers already drawn would shift
    // the ones that follow, so a repeatable run begins here. Systems made under the old engine
    // should be released before this is called.
    void start(uint64_t seed) {
        engine_.reset();
        engine_ = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>());
        engine_->files().addSearchPath(dir_.string());
        engine_->random().seed(seed);
    }
    void define(const std::string& name, const ValueMap& m) {
        std::ofstream(dir_ / name) << eng::writePlistXml(Value(m));
    }
    // A system held by the test for its whole life.
    eng::ParticleSystem* make(const std::string& file) {
        eng::ParticleSystem* ps = eng::ParticleSystem::create(file);
        // Pairs with the one release that releaseHeld gives each pointer in held_.
        ps->retain();
        held_.push_back(ps);
        return ps;
    }
    static void run(eng::ParticleSystem* ps, int frames) {
        for (int i = 0; i < frames; ++i) ps->update(kFrame);
    }
    // Runs a fresh engine and system from the seed and returns a copy of the particles, which
    // stays valid when the next call replaces the engine. burst.plist must have been defined
    // before.
    std::vector<eng::Particle> simulate(uint64_t seed, int frames) {
        start(seed);
        eng::ParticleSystem* ps = eng::ParticleSystem::create("burst.plist");
        run(ps, frames);
        return ps->particles();
    }
    // Called at the end of the test body, while the engine still exists; TearDown destroys the
    // engine without touching held_.
    void releaseHeld() {
        for (auto* p : held_) p->release();
        held_.clear();
    }
    fs::path dir_;
    std::unique_ptr<eng::Engine> engine_;
    std::vector<eng::ParticleSystem*> held_;
};

// Compares with exact equality, in list order and with no tolerance: the same seed and the same
// steps must give the same floats. Velocity and radius are not compared.
bool sameParticles(const std::vector<eng::Particle>& a, const std::vector<eng::Particle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].pos == b[i].pos) || !(a[i].color == b[i].color) || a[i].size != b[i].size ||
            a[i].timeToLive != b[i].timeToLive || a[i].rotation != b[i].rotation)
            return false;
    return true;
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    define("burst.plist", burst());
    // 90 frames are 1.5 s, about 37 particles at 25 a second. The size check below keeps two empty
    // lists from passing as equal.
    std::vector<eng::Particle> a = simulate(77, 90), b = simulate(77, 90), c = simulate(78, 90);
    ASSERT_GT(a.size(), 20u);
    EXPECT_TRUE(sameParticles(a, b));
    EXPECT_FALSE(sameParticles(a, c));
}

TEST_F(ParticleTest, EmitsAtItsRateForItsDurationThenAgesOut) {
    ValueMap m = burst();
    m["particleLifespanVariance"] = Value(0);
    m["particleLifespan"] = Value(1.0);
    // The cap of 100 lies far above the 0.5 s × 30 = 15 particles to come, so the rate and the
    // duration alone decide the count. With no lifespan variance each particle lives one second.
    m["maxParticles"] = Value(100);
    m["emissionRate"] = Value(30);
    m["duration"] = Value(0.5);
    define("timed.plist", m);
    eng::ParticleSystem* ps = make("timed.plist");
    EXPECT_TRUE(ps->isUpdateScheduled());
    EXPECT_TRUE(ps->isActive());
    run(ps, 15);  // 0.25 s at 30 per second
    EXPECT_NEAR(static_cast<double>(ps->particleCount()), 7.5, 1.0);
    run(ps, 15);  // duration over
    EXPECT_FALSE(ps->isActive());
    size_t emitted = ps->particleCount();
    EXPECT_NEAR(static_cast<double>(emitted), 15, 1.0);
    run(ps, 20);  // t = 0.83 s: nothing new, nothing dead yet
    EXPECT_EQ(ps->particleCount(), emitted);
    run(ps, 25);  // t = 1.25 s: those born before 0.25 s are gone
    EXPECT_LT(ps->particleCount(), emitted);
    EXPECT_GT(ps->particleCount(), 0u);
    run(ps, 20);  // t = 1.58 s: all gone
    EXPECT_EQ(ps->particleCount(), 0u);
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    run(ps, 6);
    EXPECT_GT(ps->particleCount(), 0u);
    releaseHeld();
}

TEST_F(ParticleTest, NeverMoreThanMaxParticles) {
    ValueMap m = burst();
    m["maxParticles"] = Value(12);
    // 1000 a second is about 16 per frame, more than the cap of 12 from the first frame on.
    // Lifespans are at least 1.5 s, so none should die within these 60 frames and the count ends
    // at exactly 12.
    m["emissionRate"] = Value(1000);
    define("dense.plist", m);
    eng::ParticleSystem* ps = make("dense.plist");
    for (int i = 0; i < 60; ++i) {
        ps->update(kFrame);
        ASSERT_LE(ps->particleCount(), 12u);
    }
    EXPECT_EQ(ps->particleCount(), 12u);
    releaseHeld();
}

TEST_F(ParticleTest, StoppedBeforeTheFirstFrameEmitsNothingUntilReset) {
    define("burst.plist", burst());
    eng::ParticleSystem* ps = make("burst.plist");
    ps->stopSystem();
    run(ps, 30);
    EXPECT_EQ(ps->particleCount(), 0u);
    // The setters replace the colours read from the file while its variances stay: red varies by 0
    // and green by 0.1. Start and end are both green, so ageing does not bring red in.
    ps->setStartColor({0, 1, 0, 1});
    ps->setEndColor({0, 1, 0, 1});
    ps->resetSystem();
    run(ps, 10);
    ASSERT_GT(ps->particleCount(), 0u);
    for (const eng::Particle& p : ps->particles()) {
        EXPECT_NEAR(p.color.r, 0.0f, 1e-5);
        EXPECT_GE(p.color.g, 0.85f) << "green within its variance of 0.1";
    }
    releaseHeld();
}

TEST_F(ParticleTest, GravityModeFallsRadialModeCircles) {
    // With no emitterType the system runs in gravity mode. A cap of 1 leaves a single particle to
    // follow, and a rate of 60 emits it on the first frame.
    ValueMap still = {{"maxParticles", Value(1)}, {"particleLifespan", Value(10)}, {"emissionRate", Value(60)},
                      {"speed", Value(0)}, {"gravityx", Value(0)}, {"gravityy", Value(-100)}, {"finishParticleSize", Value(-1)}};
    define("fall.plist", still);
    eng::ParticleSystem* fall = make("fall.plist");
    run(fall, 61);  // emitted on the first frame and moved from then on: 61 frames of fall
    ASSERT_EQ(fall->particleCount(), 1u);
    const eng::Particle& p = fall->particles()[0];
    // t is about 1.017 s, so the formula gives y = -51.7. Stepping speed and place once per frame
    // lands about 0.85 from that, whichever is stepped first, which the tolerance of 1.5 covers.
    float t = 61 * kFrame;
    EXPECT_NEAR(p.pos.x, 0, 1e-3);
    EXPECT_NEAR(p.pos.y, -100 * t * t / 2, 1.5) << "y = g t^2 / 2, stepped per frame";
    EXPECT_NEAR(p.dir.y, -100 * t, 0.01);
    EXPECT_FLOAT_EQ(p.size, 10) << "finish size -1 keeps the start size";

    ValueMap circle = {{"emitterType", Value(1)}, {"maxParticles", Value(1)}, {"particleLifespan", Value(1)},
                       {"emissionRate", Value(60)}, {"angle", Value(0)}, {"maxRadius", Value(100)},
                       {"minRadius", Value(0)}, {"rotatePerSecond", Value(90)}};
    define("circle.plist", circle);
    eng::ParticleSystem* ring = make("circle.plist");
    // 31 frames are 0.517 s of a one-second life: the radius is then about 100 × 0.483 = 48.3 and
    // the angle 90 × 0.517 = 46.5 degrees, both within 2 of the round figures below.
    run(ring, 31);
    ASSERT_EQ(ring->particleCount(), 1u);
    const eng::Particle& q = ring->particles()[0];
    EXPECT_NEAR(q.radius, 50, 2.0) << "the radius shrinks from max to min over the life";
    EXPECT_NEAR(q.pos.length(), q.radius, 1e-3);
    EXPECT_NEAR(std::atan2(q.pos.y, q.pos.x) * 180 / 3.14159265f, 45, 2.0) << "90 degrees a second for half a second";
    releaseHeld();
}

// In the node tree the director's frames step the system: the same particles as stepping it
// by hand, and after removal it is no longer stepped (the sanitizer build sees a stale call).
TEST_F(ParticleTest, TheDirectorsFramesStepASystemInTheTree) {
    define("burst.plist", burst());
    std::vector<eng::Particle> byHand = simulate(5, 30);
    // simulate has used up random numbers, so the engine is built and seeded again. The lists can
    // match only if a director frame advances the system by the same step as run does.
    start(5);
    eng::Scene* scene = eng::Scene::create();
    engine_->director().runWithScene(scene);
    eng::ParticleSystem* ps = eng::ParticleSystem::create("burst.plist");
    // The system is moved away from the origin, yet its particles must equal those of an unmoved
    // one: pos does not include the node's position.
    ps->setPosition(320, 568);
    scene->addChild(ps, 10);
    for (int i = 0; i < 30; ++i) engine_->director().stepFrame();
    EXPECT_TRUE(sameParticles(ps->particles(), byHand));
    // The test holds no reference of its own to ps, so the pointer is not used after this.
    ps->removeFromParent();
    for (int i = 0; i < 10; ++i) engine_->director().stepFrame();
}

TEST_F(ParticleTest, ABadDefinitionIsLoggedAndEmitsNothing) {
    ValueMap m = burst();
    m["startColorRed"] = Value("red");
    define("bad.plist", m);
    std::ofstream(dir_ / "cut.plist") << "<plist><dict><key>maxParticles</key>";
    struct Case { const char* file; const char* reason; };
    for (Case c : {Case{"bad.plist", "startColorRed"}, Case{"cut.plist", "truncated"}, Case{"none.plist", "not found"}}) {
        eng::clearLog();
        // create still returns a system for an unreadable definition; it is inactive, and the
        // reset below must not bring it to life.
        eng::ParticleSystem* ps = make(c.file);
        EXPECT_FALSE(ps->isActive());
        ps->resetSystem();
        run(ps, 30);
        EXPECT_EQ(ps->particleCount(), 0u) << c.file;
        // File name and reason must stand in the same log line; finding them in two separate lines
        // is not enough.
        bool named = false;
        for (const eng::LogLine& l : eng::logLines())
            named |= l.text.find(c.file) != std::string::npos && l.text.find(c.reason) != std::string::npos;
        EXPECT_TRUE(named) << c.file;
    }
    releaseHeld();
}

}  // namespace
