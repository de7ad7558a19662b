// The headless backend: no window and no sound. It reports a window size set by its user,
// answers openURL as told, keeps a virtual clock that advances exactly one frame (1000 ticks)
// per present, and records every call made to it, so a test can read what the game asked for.
// Pictures and fonts are still measured from the real files (the engine does that, not us).
#pragma once
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/node.h"
#include "engine/time.h"

namespace eng {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend() = default;
    explicit HeadlessBackend(Size window) : window_(window) {}
    const char* name() const override { return "headless"; }

    Size windowSize() const override { return window_; }
    void setWindowSize(Size s) { window_ = s; }

    void musicPlay(const std::string& path, bool loop) override;
    void musicStop() override;
    void musicSetVolume(float volume) override;
    void effectPlay(unsigned id, const std::string& path, bool loop, float gain) override;
    void effectStop(unsigned id) override;
    void effectsSetVolume(float volume) override;
    void audioEnd() override;
    void vibrate(float seconds) override;
    bool openURL(const std::string& url) override;
    void setURLsOpen(bool open) { urlsOpen_ = open; }

    // Drawing: builds the draw list of the director's drawn scene as a renderer would (visible
    // nodes in drawing order with their world transforms), keeps it, and advances the virtual
    // clock by one frame.
    void present(Engine& engine) override;
    size_t lastDrawCount() const { return list_.size(); }
    const std::vector<DrawItem>& lastDrawList() const { return list_; }
    uint64_t presentCount() const { return presents_; }
    Ticks clock() const { return clock_; }

    // runApplication's loop ends after `rounds` more rounds (a round is one pace() call: a
    // frame, or a wait while the animation is stopped); requestQuit ends it at once.
    void quitAfterRounds(uint64_t rounds) { quitAt_ = rounds_ + rounds; limited_ = true; }
    void requestQuit() { quitAt_ = rounds_; limited_ = true; }
    bool quitRequested() const override { return limited_ && rounds_ >= quitAt_; }
    void pace(double) override { ++rounds_; }
    uint64_t roundCount() const { return rounds_; }

    // Every call in order, one line each ("musicPlay assets/x.mp3 loop=1").
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    void record(std::string line);
    Size window_{640, 1136};
    bool urlsOpen_ = true;
    std::vector<std::string> calls_;
    std::vector<DrawItem> list_;
    uint64_t presents_ = 0, rounds_ = 0, quitAt_ = 0;
    bool limited_ = false;
    Ticks clock_ = 0;
};

}  // namespace eng
