// The desktop backend: a real window and renderer (SDL2), pictures (libpng, SDL2_image), labels
// (SDL2_ttf), sound (SDL2_mixer). Mouse as touch, Escape / Backspace as the back key, closing
// the window as quit. Only the desktop program and its tests see this header; game code
// reaches the backend through engine/backend.h alone.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/draw_walk.h"
#include "engine/input.h"
#include "engine/window_input.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Texture;

namespace eng {

class Node;

struct SdlOptions {
    std::string title = "Quillor";
    // The device frame the game is told about, in points. The window starts at `window`
    // pixels (when zero: the frame, shrunk to fit the screen) and shows the frame letterboxed.
    Size frame{450, 800};
    Size window{0, 0};
    bool resizable = true;
    bool hidden = false;   // no window on screen (tests that only read pixels back)
    bool vsync = true;
    bool pace = true;      // false: no waiting between frames (tests draw as fast as they can)
    bool audio = true;     // false: never open the audio device (mute)
    // Pictures and label texts not drawn for this many frames (10 s at 60 a second) give their
    // textures back; a picture is decoded again when it is next drawn.
    unsigned keepFrames = 600;
};

// An 8-bit RGBA picture of the window, rows from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Color4B at(int x, int y) const;  // a transparent black outside the picture
};

class SdlBackend : public Backend {
public:
    // Opens the window and the renderer; on failure `ok()` is false and `error()` says why.
    // Sound that cannot start (no device) leaves the backend silent, never failed.
    explicit SdlBackend(SdlOptions options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;
    bool ok() const;
    const std::string& error() const;
    bool hasAudio() const;  // an audio device is open
    const char* name() const override { return "sdl"; }

    Size windowSize() const override;  // the frame
    void musicPlay(const std::string& path, bool loop) override;
    void musicStop() override;
    void musicSetVolume(float volume) override;
    void effectPlay(unsigned id, const std::string& path, bool loop, float gain) override;
    void effectStop(unsigned id) override;
    void effectsSetVolume(float volume) override;
    void audioEnd() override;
    void vibrate(float seconds) override;
    // Prints the URL, then hands it to xdg-open as one argument (no shell) when xdg-open is on
    // the PATH; false when there is nothing to open it with.
    bool openURL(const std::string& url) override;
    void pollEvents(Engine& engine) override;
    void present(Engine& engine) override;
    void pace(double seconds) override;
    bool quitRequested() const override;
    void requestQuit();

    // --- for the desktop program --------------------------------------------------------------
    // A tree drawn above the scene and the fade (the desktop host's ads), in world space.
    void setOverlay(Node* overlay);
    // Sees each touch before the game; returning true keeps it from the game.
    void setTouchFilter(std::function<bool(TouchPhase, Vec2 world)> filter);
    // Called at the start of every frame's input, before the window's own events (a replayed
    // script queues its input here).
    void setInputSource(std::function<void(Engine&)> source);
    // Told of every event handed to the game, with the frame count when it was handed (it is
    // delivered in the next frame). The game gets at most one window event a frame, moves
    // merged, so a session replays frame for frame in the simulator.
    using Event = WindowEvent;
    void setEventObserver(std::function<void(const Event&)> observer);
    // Called after each frame is drawn and before it is shown (screenshots, timed exits).
    void setFrameHook(std::function<void(Engine&)> hook);
    // Keeps a copy of every drawn frame (before it is shown) for lastFrame().
    void setCapture(bool capture);
    const Pixels& lastFrame() const;
    // Reads the frame drawn so far (call from the frame hook); false when it cannot.
    bool captureFrame(Pixels& out);
    bool savePNG(const Pixels& pixels, const std::string& path, std::string* why) const;
    // Draws stats: the texture runs (geometry submissions) and quads of the last frame.
    size_t lastBatchCount() const;
    size_t lastQuadCount() const;

    // The renderer and window, for a benchmark's plain loop that draws without the engine.
    SDL_Renderer* renderer() const;
    SDL_Window* window() const;
    // The cached texture the engine draws for a picture (named as a sprite names it, found
    // through the search paths); null if unusable. Kept from then on, never released unused:
    // the caller may hold on to it.
    SDL_Texture* texture(const std::string& path);
    // Textures held now: pictures (failed ones not counted) and label texts.
    size_t pictureTextureCount() const;
    size_t labelTextureCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
