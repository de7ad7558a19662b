// Particle definitions in the common emitter property-list format (XML plist, keys sorted) and
// the small white textures they name; the game tints colour bursts at run time, so textures
// stay white. Directions follow the emitter convention: degrees counter-clockwise, 90 = up.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "tools/assets/assetgen.h"
#include "tools/assets/assetgen_paint.h"

namespace assetgen {

namespace {

// Fills Emitter records with numbers, turns each into property-list text and hands it out as an
// Asset, next to four small white pictures drawn with cairo. addParticles is the entry point: it
// appends the textures first, then sets up four emitters and passes each to particleFile, which
// keeps a copy and calls plistText when the asset's make function runs. An emitter refers to its
// picture by file name alone, so Emitter::texture and the name given to makePicture must stay
// equal. The emitters share no state: each starts from the struct's defaults and sets what
// differs.
constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1. The same struct holds a colour and its variance, a spread to both
// sides: 0.7 with variance 0.3 means 0.4 to 1.0.
struct Rgba {
    double r, g, b, a;
};

// The defaults describe a white upward puff that shrinks and fades, with alpha going from 1 to 0.
// A Var field is the half-width around its partner, so angle 90 with angleVar 30 covers 60 to 120
// degrees. A changed default reaches each emitter in addParticles that does not set that field.
struct Emitter {
    std::string texture;
    int maxParticles = 50;
    double duration = 0.1;
    double lifespan = 0.5, lifespanVar = 0.1;
    double angle = 90, angleVar = 30;
    double speed = 200, speedVar = 50;
    double gravityX = 0, gravityY = 0;
    double sourceVarX = 0, sourceVarY = 0;
    double radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    double startSize = 20, startSizeVar = 5, finishSize = 5, finishSizeVar = 2;
    double rotationStart = 0, rotationStartVar = 0, rotationEnd = 0, rotationEndVar = 0;
    Rgba startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0}, finishColor{1, 1, 1, 0}, finishColorVar{0, 0, 0, 0};
    int blendSource = 770, blendDestination = 771;
};

// Prints four decimals and cuts the idle ones: 0.12 gives "0.1200", then "0.12"; 270 gives
// "270.0000", then "270." and "270". The point stops the loop, so zeros of the whole part survive.
std::string real(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative value such as -0.00001 prints as "-0.0000" and would be left as "-0".
    if (s == "-0") s = "0";
    return s;
}

// Writes the emitter as an XML property list; std::map keeps the keys sorted.
std::string plistText(const Emitter& e) {
    // Values are gathered by property-list type, because the type decides the tag they get; the
    // three maps are merged before writing.
    std::map<std::string, std::string> reals, ints, strings;
    auto color = [&](const std::string& prefix, const Rgba& c) {
        reals[prefix + "Red"] = real(c.r);
        reals[prefix + "Green"] = real(c.g);
        reals[prefix + "Blue"] = real(c.b);
        reals[prefix + "Alpha"] = real(c.a);
    };
    // Zeros are built strings moved in, not literals: assigning a literal trips a false
    // -Wrestrict of the optimiser in release builds.
    ints["emitterType"] = std::to_string(0);
    ints["maxParticles"] = std::to_string(e.maxParticles);
    ints["blendFuncSource"] = std::to_string(e.blendSource);
    ints["blendFuncDestination"] = std::to_string(e.blendDestination);
    reals["duration"] = real(e.duration);
    reals["particleLifespan"] = real(e.lifespan);
    reals["particleLifespanVariance"] = real(e.lifespanVar);
    reals["angle"] = real(e.angle);
    reals["angleVariance"] = real(e.angleVar);
    reals["speed"] = real(e.speed);
    reals["speedVariance"] = real(e.speedVar);
    reals["gravityx"] = real(e.gravityX);
    reals["gravityy"] = real(e.gravityY);
    reals["sourcePositionx"] = real(0);
    reals["sourcePositiony"] = real(0);
    reals["sourcePositionVariancex"] = real(e.sourceVarX);
    reals["sourcePositionVariancey"] = real(e.sourceVarY);
    reals["radialAcceleration"] = real(e.radialAccel);
    reals["radialAccelVariance"] = real(e.radialAccelVar);
    reals["tangentialAcceleration"] = real(e.tangentialAccel);
    reals["tangentialAccelVariance"] = real(e.tangentialAccelVar);
    reals["startParticleSize"] = real(e.startSize);
    reals["startParticleSizeVariance"] = real(e.startSizeVar);
    reals["finishParticleSize"] = real(e.finishSize);
    reals["finishParticleSizeVariance"] = real(e.finishSizeVar);
    reals["rotationStart"] = real(e.rotationStart);
    reals["rotationStartVariance"] = real(e.rotationStartVar);
    reals["rotationEnd"] = real(e.rotationEnd);
    reals["rotationEndVariance"] = real(e.rotationEndVar);
    // The radial-mode fields, unused by gravity emitters.
    for (const char* key : {"maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond",
                            "rotatePerSecondVariance"})
        reals[key] = real(0);
    color("startColor", e.startColor);
    color("startColorVariance", e.startColorVar);
    color("finishColor", e.finishColor);
    color("finishColorVariance", e.finishColorVar);
    strings["textureFileName"] = e.texture;

    // Merging interleaves the three types in one key order. The order is by byte, capitals before
    // small letters, so radialAccelVariance stands before radialAcceleration. If a key were in two
    // maps, the later loop would win: string over integer over real.
    std::map<std::string, std::string> lines;
    for (auto& [k, v] : reals) lines[k] = "\t<real>" + v + "</real>\n";
    for (auto& [k, v] : ints) lines[k] = "\t<integer>" + v + "</integer>\n";
    for (auto& [k, v] : strings) lines[k] = "\t<string>" + v + "</string>\n";
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (auto& [k, line] : lines) out += "\t<key>" + k + "</key>\n" + line;
    out += "</dict>\n</plist>\n";
    return out;
}

// The emitter is captured by value, so the asset stays valid after the caller's local variable is
// gone, and the text is built when make is called.
Asset particleFile(std::string name, std::string role, Emitter e) {
    Asset a;
    a.name = std::move(name);
    a.kind = Kind::Particle;
    a.role = std::move(role);
    a.make = [e] { return plistText(e); };
    return a;
}

// ---- textures ----------------------------------------------------------------------------

void drawChunk(cairo_t* cr) {
    roundRect(cr, 3, 3, 26, 26, 7);
    // White at the top to 78% grey at the bottom: a tint multiplied over it keeps this shading.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 3, 0, 29);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.78, 0.78, 0.78, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void drawSpark(cairo_t* cr) {
    // The gradient reaches alpha 0 at radius 16, exactly the edge of the 32 px picture. The
    // corners lie 22.6 px out and take the last stop, so painting the whole surface leaves them
    // transparent.
    cairo_pattern_t* g = cairo_pattern_create_radial(16, 16, 0, 16, 16, 16);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void drawStarTexture(cairo_t* cr) {
    // The centre sits one pixel low because a star with a point on top reaches less far down than
    // up: from 2 to about 29 in a 32 px picture.
    starPath(cr, 16, 17, 15, 6, 5);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
}

void drawConfetti(cairo_t* cr) {
    roundRect(cr, 1, 1, 14, 22, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    // Darkens the lower half of the strip (12 to 23) by 12%, so a turning piece shows two tones
    // even under a tint.
    cairo_rectangle(cr, 1, 12, 14, 11);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_fill(cr);
}

}  // namespace

void addParticles(std::vector<Asset>& out) {
    out.push_back(makePicture("Particle_Chunk.png", 32, 32, "particle texture: block chunk (tinted)", "particles",
                              drawChunk));
    out.push_back(makePicture("Particle_Spark.png", 32, 32, "particle texture: soft spark", "particles", drawSpark));
    out.push_back(makePicture("Particle_Star.png", 32, 32, "particle texture: star", "particles", drawStarTexture));
    out.push_back(makePicture("Particle_Confetti.png", 16, 24, "particle texture: confetti strip", "particles",
                              drawConfetti));

    // Colour burst at a cutter's mouth, sprayed back towards the board (the game rotates the
    // system per side and tints it with the block's colour; it is shown at scale 0.35).
    Emitter colour;
    colour.texture = "Particle_Chunk.png";
    colour.maxParticles = 40;
    colour.duration = 0.12;
    colour.lifespan = 0.5;
    colour.lifespanVar = 0.15;
    // Straight down, with a spread from 215 to 325 degrees; gravityY is negative, which also pulls
    // down.
    colour.angle = 270;
    colour.angleVar = 55;
    colour.speed = 520;
    colour.speedVar = 180;
    colour.gravityY = -900;
    colour.sourceVarX = 60;
    colour.sourceVarY = 10;
    // Sizes are set before scaling: 54 at the scale of 0.35 shows as about 19 units.
    colour.startSize = 54;
    colour.startSizeVar = 18;
    colour.finishSize = 12;
    colour.finishSizeVar = 6;
    colour.rotationStartVar = 180;
    colour.rotationEnd = 0;
    colour.rotationEndVar = 360;
    colour.finishColor = {1, 1, 1, 0};
    out.push_back(particleFile("Color_Partical.plist", "colour burst of a cut block (tinted per colour)", colour));

    // Chain break: steel bits and sparks in every direction (shown at scale 0.55).
    Emitter chain;
    chain.texture = "Particle_Spark.png";
    chain.maxParticles = 48;
    chain.duration = 0.1;
    chain.lifespan = 0.6;
    chain.lifespanVar = 0.2;
    chain.angle = 90;
    // Half a turn to either side of 90 covers the full circle.
    chain.angleVar = 180;
    chain.speed = 320;
    chain.speedVar = 120;
    chain.gravityY = -500;
    chain.sourceVarX = 30;
    chain.sourceVarY = 30;
    chain.startSize = 40;
    chain.startSizeVar = 14;
    chain.finishSize = 8;
    chain.startColor = {0.95, 0.97, 1.0, 1};
    chain.startColorVar = {0.05, 0.05, 0.0, 0};
    chain.finishColor = {1.0, 0.85, 0.4, 0};
    chain.blendDestination = 1;  // additive: sparks glow
    out.push_back(particleFile("Chain_Partical.plist", "chain break sparks", chain));

    // Robot bump: a small ring of golden stars.
    Emitter bump;
    bump.texture = "Particle_Star.png";
    bump.maxParticles = 18;
    bump.duration = 0.08;
    bump.lifespan = 0.45;
    bump.lifespanVar = 0.1;
    bump.angle = 90;
    // Full circle again, and gravity stays at its default of 0, so the stars spread evenly as a
    // ring: at 170 units a second for 0.45 seconds they travel about 77 units.
    bump.angleVar = 180;
    bump.speed = 170;
    bump.speedVar = 40;
    bump.startSize = 26;
    bump.startSizeVar = 8;
    bump.finishSize = 6;
    bump.rotationStartVar = 90;
    bump.rotationEnd = 180;
    bump.rotationEndVar = 90;
    bump.startColor = {1.0, 0.92, 0.4, 1};
    bump.startColorVar = {0, 0.08, 0.2, 0};
    bump.finishColor = {1.0, 1.0, 1.0, 0};
    out.push_back(particleFile("smallSuccessParticles.plist", "sparkle where a block bounces off a robot", bump));

    // Celebration: confetti falling from above the top of the screen over its whole width.
    Emitter confetti;
    confetti.texture = "Particle_Confetti.png";
    confetti.maxParticles = 240;
    // New strips appear for 2.5 seconds and live up to 5.0, so the last one is gone about 7.5
    // seconds after the start.
    confetti.duration = 2.5;
    confetti.lifespan = 4.2;
    confetti.lifespanVar = 0.8;
    confetti.angle = 270;
    confetti.angleVar = 25;
    confetti.speed = 180;
    confetti.speedVar = 90;
    // Together with the speed this carries a strip off the screen: falling straight, it covers 180
    // * 4.2 + 60 * 4.2 * 4.2, about 1814 units, in a mean lifetime, against a canvas 1136 high.
    confetti.gravityY = -120;
    confetti.sourceVarX = 340;
    confetti.sourceVarY = 30;
    confetti.tangentialAccelVar = 40;
    confetti.startSize = 24;
    confetti.startSizeVar = 8;
    confetti.finishSize = 20;
    confetti.finishSizeVar = 6;
    confetti.rotationStartVar = 180;
    confetti.rotationEnd = 360;
    confetti.rotationEndVar = 540;
    // With the variance below, red spans 0.4 to 1.0 and green and blue 0.2 to 1.0, which gives
    // mixed colours without a tint. The final alpha is 0.6 to 1.0, so strips leave the screen
    // instead of fading out.
    confetti.startColor = {0.7, 0.6, 0.6, 1};
    confetti.startColorVar = {0.3, 0.4, 0.4, 0};
    confetti.finishColor = {0.7, 0.6, 0.6, 0.8};
    confetti.finishColorVar = {0.3, 0.4, 0.4, 0.2};
    out.push_back(particleFile("full_particle.plist", "level complete confetti over the whole screen", confetti));
    (void)kPi;
}

}  // namespace assetgen
