// Window input as the desktop and web backends hand it to the game. A filter sees each touch
// first and may own it to its end (the desktop host's ads); the game gets at most one event a
// frame, moves merged, so a session replays frame for frame in the simulator; an observer is
// told of each event handed over (the session recorder); a source may queue input before the
// window's own (a replayed script).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>

#include "engine/geometry.h"
#include "engine/input.h"

namespace eng {

class Engine;

struct WindowEvent {
    uint64_t frame;  // the frame count when it was handed to the game
    bool isKey;
    TouchPhase phase;
    Vec2 world;
    KeyCode key;
};

class WindowInput {
public:
    void setTouchFilter(std::function<bool(TouchPhase, Vec2 world)> filter) { filter_ = std::move(filter); }
    void setEventObserver(std::function<void(const WindowEvent&)> observer) { observer_ = std::move(observer); }
    void setInputSource(std::function<void(Engine&)> source) { source_ = std::move(source); }

    // Lets the input source queue its input; call first in every frame's input.
    void pollSource(Engine& engine) const {
        if (source_) source_(engine);
    }
    // A touch of the window, already in world space.
    void touch(TouchPhase phase, Vec2 world);
    // A released key.
    void key(KeyCode code);
    // Hands the oldest waiting event, if any, to the game and tells the observer.
    void deliver(Engine& engine);

private:
    std::function<bool(TouchPhase, Vec2)> filter_;
    std::function<void(const WindowEvent&)> observer_;
    std::function<void(Engine&)> source_;
    bool filterOwnsTouch_ = false;
    std::deque<WindowEvent> pending_;  // events waiting for their frame
};

}  // namespace eng
