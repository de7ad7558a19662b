// The director: resolution policy arithmetic, the running scene with its fade transition, and
// the frame (input, scheduler, main-thread queue, autorelease pool, drawing) in that order.
#include "engine/director.h"

#include "engine/engine.h"

namespace eng {

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (w > 0 && h > 0) design_ = {w, h};
    policy_ = policy;
}

// A window side of 0 (a minimised start) would divide by zero: the design size stands in.
static bool usableFrame(Size frame, Size design) {
    return frame.width > 0 && frame.height > 0 && design.width > 0 && design.height > 0;
}

Size Director::getVisibleSize() const {
    if (!usableFrame(frameSize_, design_)) return design_;
    switch (policy_) {
        case ResolutionPolicy::FixedWidth:
            return {design_.width, frameSize_.height * design_.width / frameSize_.width};
        case ResolutionPolicy::FixedHeight:
            return {frameSize_.width * design_.height / frameSize_.height, design_.height};
        case ResolutionPolicy::ExactFit:
            break;
    }
    return design_;
}

Vec2 Director::getFrameScale() const {
    if (!usableFrame(frameSize_, design_)) return {1, 1};
    switch (policy_) {
        case ResolutionPolicy::FixedWidth: {
            float s = frameSize_.width / design_.width;
            return {s, s};
        }
        case ResolutionPolicy::FixedHeight: {
            float s = frameSize_.height / design_.height;
            return {s, s};
        }
        case ResolutionPolicy::ExactFit:
            break;
    }
    return {frameSize_.width / design_.width, frameSize_.height / design_.height};
}

Vec2 Director::frameToWorld(Vec2 windowPoint) const {
    Vec2 s = getFrameScale();
    float height = usableFrame(frameSize_, design_) ? frameSize_.height : design_.height;
    return {windowPoint.x / s.x, (height - windowPoint.y) / s.y};
}

Director::~Director() { endScenes(); }

// A scene leaving the stage: everything it runs stops now; it is freed at the end of the frame
// (the pool), so a callback of the old scene that asked for the change can return safely.
static void endScene(Scene* scene) {
    if (!scene) return;
    if (Engine::exists()) scene->cleanup();
    scene->autorelease();
}

void Director::endScenes() {
    endScene(running_);
    endScene(outgoing_);
    endScene(incoming_);
    running_ = outgoing_ = incoming_ = nullptr;
    fadeTotal_ = fadeElapsed_ = 0;
}

void Director::runWithScene(Scene* scene) {
    if (running_ || incoming_) {
        replaceScene(scene);
        return;
    }
    if (!scene) return;
    scene->retain();
    running_ = scene;
}

void Director::replaceScene(Scene* scene, float fadeSeconds, Color3B color) {
    // Replacing a scene by itself (or by the one already fading in) would clean up the scene
    // that is meant to stay: it is ignored.
    if (!scene || scene == running_ || scene == incoming_) return;
    scene->retain();
    if (incoming_) finishTransition();  // a change during a fade completes the first one at once
    Ticks total = toTicks(fadeSeconds);
    if (total <= 0 || !running_) {
        endScene(running_);
        running_ = scene;
        return;
    }
    outgoing_ = running_;
    running_ = nullptr;
    incoming_ = scene;
    fadeTotal_ = total;
    fadeElapsed_ = 0;
    fadeColor_ = color;
}

void Director::finishTransition() {
    endScene(outgoing_);
    outgoing_ = nullptr;
    if (incoming_) {
        running_ = incoming_;
        incoming_ = nullptr;
    }
    fadeTotal_ = fadeElapsed_ = 0;
}

void Director::advanceTransition(Ticks dt) {
    if (!incoming_) return;
    fadeElapsed_ += dt;
    if (outgoing_ && fadeElapsed_ * 2 >= fadeTotal_) {
        endScene(outgoing_);
        outgoing_ = nullptr;
    }
    if (fadeElapsed_ >= fadeTotal_) finishTransition();
}

Scene* Director::getRunningScene() const { return running_; }
Scene* Director::getTransitionScene() const { return incoming_; }
bool Director::isInTransition() const { return incoming_ != nullptr; }

Scene* Director::getDrawnScene() const {
    if (running_) return running_;
    return outgoing_ ? outgoing_ : incoming_;
}

uint8_t Director::getFadeOverlay() const {
    if (!incoming_ || fadeTotal_ <= 0) return 0;
    Ticks half = fadeTotal_ / 2;
    Ticks e = fadeElapsed_;
    if (e < half) return static_cast<uint8_t>(half > 0 ? 255 * e / half : 255);
    Ticks rest = fadeTotal_ - half;
    return static_cast<uint8_t>(rest > 0 ? 255 * (fadeTotal_ - e) / rest : 0);
}

void Director::pause() {
    paused_ = true;
    if (Engine::exists()) Engine::current().scheduler().setPaused(true);
}

void Director::resume() {
    paused_ = false;
    if (Engine::exists()) Engine::current().scheduler().setPaused(false);
}

void Director::stepFrame() {
    Engine& e = Engine::current();
    e.backend().pollEvents(e);
    e.input().deliverQueued(*this);
    if (!paused_) {
        e.scheduler().tick(kTicksPerFrame);
        advanceTransition(kTicksPerFrame);
    }
    e.mainQueue().drain();
    drainAutoreleasePool();
    totalTicks_ += kTicksPerFrame;
    ++frames_;
    e.backend().present(e);
}

}  // namespace eng
