// Particle systems from emitter definitions in property-list files (the common emitter keys:
// gravity and radial modes, emission rate, life, speed, angle, colours, sizes, texture file).
// Simulated on the engine's clock with the engine's random source: deterministic under a seed.
#pragma once
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/value.h"

namespace eng {

struct EmitterDef {
    int emitterType = 0;  // 0 gravity, 1 radial
    int maxParticles = 100;
    float emissionRate = 0;  // particles per second; "emissionRate", else maxParticles / lifespan
    float duration = -1;  // seconds; -1 forever
    float lifespan = 1, lifespanVariance = 0;
    float angle = 90, angleVariance = 0;
    float speed = 100, speedVariance = 0;
    Vec2 gravity;
    Vec2 sourcePositionVariance;
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;
    float startSize = 10, startSizeVariance = 0, finishSize = 10, finishSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0, rotatePerSecond = 0,
          rotatePerSecondVariance = 0;
    Color4F startColor, startColorVariance{0, 0, 0, 0}, finishColor, finishColorVariance{0, 0, 0, 0};
    int blendFuncSource = 770, blendFuncDestination = 771;
    std::string textureFileName;
};

// Reads an emitter definition; false with a reason when a required key ("maxParticles",
// "particleLifespan") is missing, or any value is not a number or out of range (names the key).
// A finish size (or minimum radius) of -1 means "the same as at the start".
bool parseEmitterDef(const ValueMap& map, EmitterDef& out, std::string* why);

struct Particle {
    Vec2 pos, dir;
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0;
    float timeToLive = 0, radialAccel = 0, tangentialAccel = 0;
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
};

class ParticleSystem : public Node {
public:
    // A missing or bad file logs one line naming it and gives a system that emits nothing.
    static ParticleSystem* create(const std::string& plistFile);
    const EmitterDef& def() const { return def_; }
    void setStartColor(Color4F c) { def_.startColor = c; }
    void setEndColor(Color4F c) { def_.finishColor = c; }
    void stopSystem();   // stop emitting; living particles fade out
    void resetSystem();  // start emitting again from the beginning
    bool isActive() const { return active_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    void update(float dt) override;  // scheduled automatically while the system lives
    std::string className() const override { return "ParticleSystem"; }

protected:
    ParticleSystem() = default;

private:
    void emitOne();
    void advance(Particle& p, float dt) const;
    EmitterDef def_;
    bool valid_ = false;  // the definition was read; an invalid system never emits
    std::vector<Particle> particles_;
    bool active_ = false;
    float elapsed_ = 0, emitCounter_ = 0;
};

}  // namespace eng
