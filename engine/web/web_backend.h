// The browser backend: WebGL drawing into the page's canvas (pictures the browser decoded as the
// page loaded them; labels through FreeType, as the desktop draws them), pointer and touch input
// (the mouse is the finger; Escape, Backspace and the browser's back gesture are the back key), sound through
// Web Audio (web_audio.js), and the canvas, which follows the window's size: its shape is the
// device frame the game adapts to (a fixed frame, as a replay names, is letterboxed instead). The browser owns the loop: the program calls eng::runRound once a frame.
// Only the web program sees this header; it compiles with emscripten alone.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/backend.h"
#include "engine/draw_walk.h"
#include "engine/input.h"
#include "engine/window_input.h"

namespace eng {

class Node;

struct WebOptions {
    Size frame{450, 800};      // the device frame the game is told about, in points
    bool followPage = true;    // the frame is the canvas's size on the page (CSS pixels), not `frame`
    const char* canvas = "#canvas";
    bool audio = true;         // false: never make a sound (mute)
    unsigned keepFrames = 600; // textures not drawn for this many frames are given back
};

class WebBackend : public Backend {
public:
    // Makes the WebGL context on the canvas; on failure `ok()` is false and `error()` says why.
    explicit WebBackend(WebOptions options = {});
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;
    bool ok() const;
    const std::string& error() const;
    const char* name() const override { return "web"; }

    Size windowSize() const override;  // the frame
    // The frame the canvas gives now (its CSS size, to the device pixel); with followPage, the
    // program hands it to the game's screen adaptation when it changes, then sets it here.
    Size pageFrame() const;
    void setFrame(Size frame);
    void musicPlay(const std::string& path, bool loop) override;
    void musicStop() override;
    void musicSetVolume(float volume) override;
    void effectPlay(unsigned id, const std::string& path, bool loop, float gain) override;
    void effectStop(unsigned id) override;
    void effectsSetVolume(float volume) override;
    void audioEnd() override;
    // Hands the address to the page, which opens its web counterpart in a new tab (or says
    // there is none).
    bool openURL(const std::string& url) override;
    void pollEvents(Engine& engine) override;
    void present(Engine& engine) override;
    bool quitRequested() const override;
    void requestQuit();

    // The same hooks the desktop program uses, so both share the desktop host's ads and the
    // session recorder and replayer.
    void setOverlay(Node* overlay);
    void setTouchFilter(std::function<bool(TouchPhase, Vec2 world)> filter);
    void setInputSource(std::function<void(Engine&)> source);
    using Event = WindowEvent;
    void setEventObserver(std::function<void(const Event&)> observer);

    // Where a world point shows on the page, in CSS pixels from the canvas's corner.
    Vec2 worldToPage(Engine& engine, Vec2 world) const;
    // The browser's back gesture (history) arrives here from the page.
    void backGesture();
    // Draw stats of the last frame: geometry submissions and quads.
    size_t lastBatchCount() const;
    size_t lastQuadCount() const;
    // Frames drawn to the canvas (a frame the same as the one shown is left out) and a switch
    // that draws every frame, for timing a frame's drawing.
    uint64_t drawnFrameCount() const;
    void setDrawEveryFrame(bool every);
    // While set, frames are played but not drawn: the rounds a slow display's callback runs to
    // keep the game's time, all but the last.
    void setDrawSkipped(bool skipped);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
