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

    // The frame: gather the platform's input into the engine's input queue, then draw.
    virtual void pollEvents(Engine& engine) {}
    virtual void present(Engine& engine) {}
    virtual bool quitRequested() const { return false; }
};

}  // namespace eng
