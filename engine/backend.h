// The one interface every backend implements (engine/headless, engine/sdl). Game code never
// sees it; the engine's Audio, Device and Director call through it.
#pragma once
#include <string>

#include "engine/geometry.h"

namespace eng {

class Engine;

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    // The window size in points; the engine gives it to the director when it starts.
    virtual Size windowSize() const { return {640, 1136}; }

    // Audio output. Paths are full paths; volumes 0..1.
    virtual void musicPlay(const std::string& path, bool loop) {}
    virtual void musicStop() {}
    virtual void musicSetVolume(float volume) {}
    virtual void effectPlay(unsigned id, const std::string& path, bool loop, float gain) {}
    virtual void effectStop(unsigned id) {}
    virtual void effectsSetVolume(float volume) {}
    virtual void audioEnd() {}

    // Device services.
    virtual void vibrate(float seconds) {}
    virtual bool openURL(const std::string& url) { return true; }

    // The frame: gather the platform's input into the engine's input queue (window points go
    // through Director::frameToWorld), then draw the director's drawn scene and fade overlay.
    virtual void pollEvents(Engine& engine) {}
    virtual void present(Engine& engine) {}
    // Waits out the rest of a frame of `seconds` (runApplication calls it after each frame;
    // a real backend sleeps or waits for vsync, the headless one returns at once).
    virtual void pace(double seconds) {}
    virtual bool quitRequested() const { return false; }
};

}  // namespace eng
