/*
 * Queues touches and key releases as they arrive and passes them on in that order, one per
 * `deliver` call.
 */
#include "engine/window_input.h"

#include "engine/engine.h"

namespace eng {

void WindowInput::touch(TouchPhase phase, Vec2 world) {
    if (phase == TouchPhase::Began) {
        // The answer at Began holds until the next Began; later phases go to the filter with its
        // result ignored.
        filterOwnsTouch_ = filter_ && filter_(phase, world);
        if (filterOwnsTouch_) return;
    } else if (filterOwnsTouch_) {
        filter_(phase, world);
        return;
    }
    // Only the newest event is merged into, so a move never passes a key or another phase.
    if (phase == TouchPhase::Moved && !pending_.empty() && !pending_.back().isKey &&
        pending_.back().phase == TouchPhase::Moved)
        pending_.back().world = world;
    else
        pending_.push_back({0, false, phase, world, KeyCode::Other});
}

void WindowInput::key(KeyCode code) { pending_.push_back({0, true, TouchPhase::Ended, {}, code}); }

void WindowInput::deliver(Engine& engine) {
    if (pending_.empty()) return;
    WindowEvent next = pending_.front();
    pending_.pop_front();
    // Stamped on delivery, not arrival.
    next.frame = engine.director().getFrameCount();
    if (next.isKey) engine.input().queueKeyRelease(next.key);
    else engine.input().queueTouch(next.phase, 0, next.world);
    if (observer_) observer_(next);
}

}  // namespace eng
