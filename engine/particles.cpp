// Particle systems: the emitter definition read from a property list, then emission and motion
// stepped by the node's per-frame update, drawing every random number from the engine's seeded
// source so that a seed gives the same particles in every run. Positions are in the system's
// own space, with the emitter at its origin.
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>

#include "engine/device.h"
#include "engine/engine.h"

namespace eng {

namespace {

// Effects are made again for every cut and every coin: a bad file is worth one line, not one a burst.
void reportOnce(const std::string& message) {
    // With no engine the first test short-circuits, so the engine is never asked for and the
    // message is logged every time. The message goes in as an argument, not as the format, so a
    // percent sign in a file name is printed as it is.
    if (!Engine::exists() || Engine::current().firstReport("particles\n" + message)) logPrint(LogPriority::Error, "particles", "%s", message.c_str());
}

constexpr float kPi = 3.14159265358979323846f;
constexpr float kSameAsStart = -1;  // finish size / minimum radius that keeps the start value
constexpr int kMaxParticlesLimit = 100000;

// Typed reads from one map that share a single verdict: `ok` starts true and no reader sets it
// back once a key has failed. An absent optional key leaves the caller's value alone, which is how
// the defaults of EmitterDef survive.
struct KeyReader {
    const ValueMap& map;
    std::string* why;
    bool ok = true;

    bool fail(const std::string& key, const std::string& what) {
        // Only the first failure is written, so the reason names the key that stopped the reading;
        // `why` may be null.
        if (ok && why) *why = "key \"" + key + "\": " + what;
        ok = false;
        return false;
    }

    // A number under `key`; numeric text counts (some tools write numbers as strings).
    bool number(const std::string& key, float& out, bool required = false) {
        auto it = map.find(key);
        if (it == map.end()) return required ? fail(key, "missing") : true;
        const Value& v = it->second;
        switch (v.getType()) {
            case Value::Type::Integer:
            case Value::Type::Real:
            case Value::Type::Bool:
                out = v.asFloat();
                break;
            case Value::Type::String: {
                const std::string& s = v.asString();
                char* end = nullptr;
                double d = std::strtod(s.c_str(), &end);
                // The parse must reach the end of the text: "12" and "1e3" pass, "12px" and the
                // empty string do not.
                if (s.empty() || end == s.c_str() || *end != 0) return fail(key, "\"" + s + "\" is not a number");
                out = static_cast<float>(d);
                break;
            }
            default:
                return fail(key, "is not a number");
        }
        // Text such as "nan" or "inf" gets through strtod and is stopped here. A NaN would slip
        // past the range checks of the callers, since every comparison with it is false.
        if (!std::isfinite(out)) return fail(key, "is not a finite number");
        return true;
    }

    bool atLeast(const std::string& key, float& out, float lo, bool required = false) {
        if (!number(key, out, required)) return false;
        if (out < lo) return fail(key, "must be at least " + format("%g", lo) + ", is " + format("%g", out));
        return true;
    }

    bool integer(const std::string& key, int& out, int lo, int hi, bool required = false) {
        float f = static_cast<float>(out);
        if (!number(key, f, required)) return false;
        // The range is checked while the value is still a float, so the cast below cannot
        // overflow. The limits used here, up to 100000, are exact in a float. 2.5 is refused
        // rather than rounded.
        if (f != std::floor(f) || f < static_cast<float>(lo) || f > static_cast<float>(hi))
            return fail(key, format("must be a whole number in %d..%d, is %g", lo, hi, f));
        out = static_cast<int>(f);
        return true;
    }

    bool size(const std::string& key, float& out) {
        if (!number(key, out)) return false;
        // Of the negative numbers exactly -1 is let through, because emitOne compares with it to
        // skip the change over life; -0.5 is an error.
        if (out < 0 && out != kSameAsStart) return fail(key, "must be at least 0 (or -1), is " + format("%g", out));
        return true;
    }

    bool color(const std::string& prefix, Color4F& out, bool variance) {
        const char* channels[] = {"Red", "Green", "Blue", "Alpha"};
        float* dst[] = {&out.r, &out.g, &out.b, &out.a};
        for (int i = 0; i < 4; ++i) {
            // The four keys are the prefix plus a channel name, as in "startColorRed".
            std::string key = prefix + channels[i];
            if (!number(key, *dst[i])) return false;
            // A small tolerance for files written with float rounding.
            if (*dst[i] < -0.001f || *dst[i] > 1.001f) return fail(key, "must lie in 0..1, is " + format("%g", *dst[i]));
            // A variance keeps its tiny overshoot, as emitOne clamps the sum it goes into; a base
            // colour is brought into 0..1 at once.
            if (!variance) *dst[i] = std::clamp(*dst[i], 0.0f, 1.0f);
        }
        return true;
    }
};

Color4F clampColor(Color4F c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

}  // namespace

// Fills a local definition and moves it to `out` only at the end, so after a failure the caller's
// definition is unchanged.
bool parseEmitterDef(const ValueMap& map, EmitterDef& out, std::string* why) {
    EmitterDef d;
    KeyReader r{map, why};
    // The && chain is used for its early stop: the first bad key ends the reading. Its own result
    // is dropped, since r.ok carries the same answer.
    r.integer("emitterType", d.emitterType, 0, 1) && r.integer("maxParticles", d.maxParticles, 0, kMaxParticlesLimit, true) &&
        r.atLeast("particleLifespan", d.lifespan, 0, true) && r.atLeast("particleLifespanVariance", d.lifespanVariance, 0) &&
        r.number("duration", d.duration) && r.number("angle", d.angle) && r.atLeast("angleVariance", d.angleVariance, 0) &&
        r.number("speed", d.speed) && r.atLeast("speedVariance", d.speedVariance, 0) &&
        r.number("gravityx", d.gravity.x) && r.number("gravityy", d.gravity.y) &&
        r.atLeast("sourcePositionVariancex", d.sourcePositionVariance.x, 0) &&
        r.atLeast("sourcePositionVariancey", d.sourcePositionVariance.y, 0) &&
        r.number("radialAcceleration", d.radialAcceleration) && r.atLeast("radialAccelVariance", d.radialAccelVariance, 0) &&
        r.number("tangentialAcceleration", d.tangentialAcceleration) &&
        r.atLeast("tangentialAccelVariance", d.tangentialAccelVariance, 0) &&
        r.atLeast("startParticleSize", d.startSize, 0) && r.atLeast("startParticleSizeVariance", d.startSizeVariance, 0) &&
        r.size("finishParticleSize", d.finishSize) && r.atLeast("finishParticleSizeVariance", d.finishSizeVariance, 0) &&
        r.number("rotationStart", d.rotationStart) && r.atLeast("rotationStartVariance", d.rotationStartVariance, 0) &&
        r.number("rotationEnd", d.rotationEnd) && r.atLeast("rotationEndVariance", d.rotationEndVariance, 0) &&
        r.atLeast("maxRadius", d.maxRadius, 0) && r.atLeast("maxRadiusVariance", d.maxRadiusVariance, 0) &&
        r.size("minRadius", d.minRadius) && r.atLeast("minRadiusVariance", d.minRadiusVariance, 0) &&
        r.number("rotatePerSecond", d.rotatePerSecond) && r.atLeast("rotatePerSecondVariance", d.rotatePerSecondVariance, 0) &&
        r.color("startColor", d.startColor, false) && r.color("startColorVariance", d.startColorVariance, true) &&
        r.color("finishColor", d.finishColor, false) && r.color("finishColorVariance", d.finishColorVariance, true) &&
        r.integer("blendFuncSource", d.blendFuncSource, 0, 0xFFFF) &&
        r.integer("blendFuncDestination", d.blendFuncDestination, 0, 0xFFFF);
    if (!r.ok) return false;
    // A negative duration of any size means "forever".
    if (d.duration < 0) d.duration = -1;
    auto rate = map.find("emissionRate");
    if (rate != map.end()) {
        if (!r.atLeast("emissionRate", d.emissionRate, 0)) return false;
    } else {
        // Without a rate, the full count is spread over one lifespan: 100 particles living 2 s
        // give 50 per second. A lifespan of 0 gives rate 0, which emits nothing and avoids the
        // division.
        d.emissionRate = d.lifespan > 0 ? static_cast<float>(d.maxParticles) / d.lifespan : 0;
    }
    auto tex = map.find("textureFileName");
    if (tex != map.end()) {
        if (tex->second.getType() != Value::Type::String) {
            if (why) *why = "key \"textureFileName\": is not text";
            return false;
        }
        d.textureFileName = tex->second.asString();
    }
    out = std::move(d);
    return true;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* ps = new ParticleSystem();
    ps->init();
    autoreleased(ps);
    PlistResult r = files().readPlist(plistFile);
    std::string why;
    if (!r.ok()) {
        reportOnce(r.error);
    } else if (r.root.getType() != Value::Type::Map) {
        reportOnce(plistFile + ": the root of the emitter definition is not a dict");
    } else if (!parseEmitterDef(r.root.asValueMap(), ps->def_, &why)) {
        reportOnce(plistFile + ": " + why);
    } else {
        ps->valid_ = true;
        ps->active_ = true;
    }
    // Scheduled even when the definition failed: update then finds an inactive system with no
    // particles and does nothing.
    ps->scheduleUpdate();
    return ps;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

// Drops the living particles too. Taking `active_` from `valid_` keeps a system whose file failed
// from starting on its defaults.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCounter_ = 0;
    active_ = valid_;
}

// Draws one particle's start values and its change per second, which advance then applies. The
// random source is shared with the engine, so adding, removing or reordering a spread() call
// changes what a given seed produces.
void ParticleSystem::emitOne() {
    Random& rnd = Engine::current().random();
    auto spread = [&]() { return rnd.range(-1.0f, 1.0f); };
    const EmitterDef& d = def_;
    Particle p;
    p.timeToLive = std::max(0.0f, d.lifespan + d.lifespanVariance * spread());
    p.pos = Vec2(d.sourcePositionVariance.x * spread(), d.sourcePositionVariance.y * spread());
    // Divisor for the rates below; 1 stands in for a life of 0 to avoid dividing by zero. Such a
    // particle is dropped in the same update that emits it.
    float life = p.timeToLive > 0 ? p.timeToLive : 1;

    Color4F start = clampColor({d.startColor.r + d.startColorVariance.r * spread(), d.startColor.g + d.startColorVariance.g * spread(),
                                d.startColor.b + d.startColorVariance.b * spread(), d.startColor.a + d.startColorVariance.a * spread()});
    Color4F end = clampColor({d.finishColor.r + d.finishColorVariance.r * spread(), d.finishColor.g + d.finishColorVariance.g * spread(),
                              d.finishColor.b + d.finishColorVariance.b * spread(), d.finishColor.a + d.finishColorVariance.a * spread()});
    p.color = start;
    // Rates that reach the end colour as life runs out: alpha from 1 to 0 over 2 s is -0.5 per
    // second.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life, (end.a - start.a) / life};

    p.size = std::max(0.0f, d.startSize + d.startSizeVariance * spread());
    // With -1 the size rate stays at its default 0, and no random number is drawn for the end
    // size.
    if (d.finishSize != kSameAsStart) {
        float endSize = std::max(0.0f, d.finishSize + d.finishSizeVariance * spread());
        p.deltaSize = (endSize - p.size) / life;
    }
    p.rotation = d.rotationStart + d.rotationStartVariance * spread();
    float endRotation = d.rotationEnd + d.rotationEndVariance * spread();
    p.deltaRotation = (endRotation - p.rotation) / life;

    float a = (d.angle + d.angleVariance * spread()) * kPi / 180;
    if (d.emitterType == 0) {
        float speed = d.speed + d.speedVariance * spread();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = d.radialAcceleration + d.radialAccelVariance * spread();
        p.tangentialAccel = d.tangentialAcceleration + d.tangentialAccelVariance * spread();
    } else {
        // Radial mode starts at the maximum radius and moves towards the minimum: 100 to 0 over 4
        // s is -25 per second.
        float startRadius = d.maxRadius + d.maxRadiusVariance * spread();
        p.radius = startRadius;
        if (d.minRadius != kSameAsStart) {
            float endRadius = d.minRadius + d.minRadiusVariance * spread();
            p.deltaRadius = (endRadius - startRadius) / life;
        }
        p.angle = a;
        // Held in radians per second despite the field's name, because advance adds it straight to
        // the angle, which is in radians.
        p.degreesPerSecond = (d.rotatePerSecond + d.rotatePerSecondVariance * spread()) * kPi / 180;
        // Replaces the position drawn from the source variance above, which therefore has no
        // effect in radial mode.
        p.pos = Vec2(std::cos(a) * p.radius, std::sin(a) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) const {
    if (def_.emitterType == 0) {
        // Radial acceleration pushes away from the emitter, tangential turns around it.
        Vec2 radial;
        float len = p.pos.length();
        // At the emitter itself there is no direction, so `radial` stays zero and only gravity
        // acts. At (3,4) the length is 5, radial is (0.6,0.8) and tangential (-0.8,0.6), a quarter
        // turn counterclockwise.
        if (len > 0) radial = p.pos * (1 / len);
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + def_.gravity;
        // Velocity changes before position, so the new speed already counts in this step: upward
        // speed 100 under gravity -100 with dt 0.1 becomes 90 and moves the particle 9.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        // A negative radius would put the particle on the opposite side of the emitter, so it
        // stops at the centre.
        p.radius = std::max(0.0f, p.radius + p.deltaRadius * dt);
        p.pos = Vec2(std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius);
    }
    p.color = clampColor({p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                          p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt});
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

// Emits first, then ages everything, so a new particle already loses a full dt in its first
// update. Ageing runs outside the active test, which lets living particles finish after a stop.
void ParticleSystem::update(float dt) {
    if (active_) {
        if (def_.emissionRate > 0) {
            float interval = 1 / def_.emissionRate;
            size_t limit = static_cast<size_t>(def_.maxParticles);
            if (particles_.size() < limit) emitCounter_ += dt;
            // The remainder carries over to the next frame: at 10 per second a dt of 0.25 emits
            // two and leaves about 0.05.
            while (particles_.size() < limit && emitCounter_ >= interval) {
                emitOne();
                emitCounter_ -= interval;
            }
            // A full system saves up no time, otherwise the first free places would be filled in a
            // burst. Places freed by the ageing below are used from the next update on.
            if (particles_.size() >= limit) emitCounter_ = 0;
        }
        elapsed_ += dt;
        // Checked after emission, so a duration of 0 still emits during one update before
        // stopping; -1 never gets here.
        if (def_.duration >= 0 && elapsed_ >= def_.duration) stopSystem();
    }
    // Age and move; a particle whose life is over is dropped, keeping the others' order.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        advance(p, dt);
        // Survivors slide down over the dropped ones in a single pass: if the second of three
        // dies, the third moves to index 1 and the resize cuts the list to two.
        if (kept != i) particles_[kept] = p;
        ++kept;
    }
    particles_.resize(kept);
}

}  // namespace eng
