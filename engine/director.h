// The director: window and design resolution, the running scene, fade transitions, the frame.
#pragma once
#include <string>

#include "engine/geometry.h"
#include "engine/time.h"

namespace eng {

class Scene;
class Node;

enum class ResolutionPolicy {
    FixedWidth,   // the design width fills the window; the visible height follows its shape
    FixedHeight,  // the design height fills the window; the visible width follows its shape
    ExactFit,     // both axes stretched (the default before a policy is set)
};

class Director {
public:
    // Window size in points, as the platform reports it.
    Size getFrameSize() const { return frameSize_; }
    void setFrameSize(Size s) { frameSize_ = s; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The visible canvas in design units (the design size widened or heightened by the policy).
    Size getVisibleSize() const;
    Size getWinSize() const { return getVisibleSize(); }
    Vec2 getVisibleOrigin() const { return {}; }
    // Window pixels per design unit on each axis, and the mapping of a window point (top-left
    // origin, y down) to world space (bottom-left origin).
    Vec2 getFrameScale() const;
    Vec2 frameToWorld(Vec2 windowPoint) const;
    bool hasView() const { return hasView_; }
    void createView(const std::string& name) { hasView_ = true; viewName_ = name; }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }

    // Scenes. runWithScene starts the first scene at once. replaceScene with fade > 0 fades the
    // old scene out to `color` over half the time and the new one in over the other half; the
    // running scene is null for the whole fade, and no listener of either receives events.
    // The old scene is cleaned up at the midpoint; a replace during a fade first completes it.
    // Actions and timers of both scenes keep running during the fade.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene, float fadeSeconds = 0, Color3B color = {0, 0, 0});
    Scene* getRunningScene() const;  // null during a fade
    Scene* getTransitionScene() const;  // the scene being faded to, during a fade
    bool isInTransition() const;
    // The scene drawn this frame (the running one, or the old/new one of a fade) and the fade's
    // black overlay opacity 0..255.
    Scene* getDrawnScene() const;
    uint8_t getFadeOverlay() const;
    Color3B getFadeColor() const { return fadeColor_; }

    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame of exactly 1/60 s: gather and deliver input, step actions/updates/timers and the
    // fade, run the main-thread queue, release autoreleased objects, then let the backend draw.
    // While paused, input, the queue and drawing go on, but no time passes for the scenes.
    void stepFrame();
    // Ends every scene (the engine's teardown).
    void endScenes();
    Ticks getTotalTicks() const { return totalTicks_; }
    double getTotalSeconds() const { return toSeconds(totalTicks_); }
    uint64_t getFrameCount() const { return frames_; }

    ~Director();

private:
    void finishTransition();
    void advanceTransition(Ticks dt);
    Size frameSize_{640, 1136};
    Size design_{640, 1136};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    bool hasView_ = false;
    std::string viewName_;
    double animationInterval_ = 1.0 / 60;
    float contentScale_ = 1;
    Scene* running_ = nullptr;
    Scene* outgoing_ = nullptr;
    Scene* incoming_ = nullptr;
    Ticks fadeTotal_ = 0, fadeElapsed_ = 0;
    Color3B fadeColor_;
    bool paused_ = false, animating_ = true;
    Ticks totalTicks_ = 0;
    uint64_t frames_ = 0;
};

}  // namespace eng
