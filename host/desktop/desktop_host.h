// The desktop game's host: answers the game's host calls as the phone's host app would, with
// ads played out as engine nodes drawn above the game (a banner in the bottom strip, a timed
// interstitial with a close button, a timed rewarded video with a skip button). Outcomes go back
// through the same native callbacks a phone's host calls (host::deliver). Backend-neutral.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/node.h"
#include "host/host.h"

namespace host {

struct DesktopHostOptions {
    bool offline = false;         // "internetConnected" answers false; no ad is shown
    float interstitialSeconds = 3;  // closes by itself after this long
    float rewardedSeconds = 5;      // pays when watched this long
    std::string fontFile = "POETSENONE.ttf";
};

class DesktopHost : public Host {
public:
    explicit DesktopHost(DesktopHostOptions options = {});
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    CallResult callStatic(const std::string& cls, const std::string& name, const std::string& signature,
                          const std::vector<Value>& args) override;
    bool keepsOfflineStripClear() const override { return true; }

    // The nodes to draw above the game, in world space (the engine must exist).
    eng::Node* overlay();
    // A touch in world space; true when an ad on screen takes it (the game must not see it).
    bool handleTouch(eng::TouchPhase phase, eng::Vec2 world);
    // "exitGame": the host closes the app.
    void setExitHandler(std::function<void()> onExit) { onExit_ = std::move(onExit); }
    // Height of the black strip the banner sits in, in world units (the game's own rule).
    void setBannerHeight(std::function<float()> height) { bannerHeight_ = std::move(height); }

    // Told of every native callback this host makes, before it is delivered (session records).
    void setCallbackObserver(std::function<void(const std::string&, const std::vector<Value>&)> o) {
        observer_ = std::move(o);
    }

    enum class Showing { Nothing, Interstitial, Rewarded };
    Showing showing() const { return showing_; }
    bool bannerShown() const { return banner_; }
    // The close (interstitial) or skip (rewarded) button, in world space.
    eng::Rect closeButton() const;
    // Analytics events received, in order.
    const std::vector<std::string>& events() const { return events_; }
    // The visible area changed (a window that took another shape): the banner and any ad on
    // show are laid out on it again.
    void visibleAreaChanged() { layout(); }

private:
    void tick();
    void refresh();  // countdown and progress of the ad on show
    void layout();
    void show(Showing what);
    void finish(bool watched);
    void post(const std::string& name, const std::vector<Value>& args);
    std::function<void(const std::string&, const std::vector<Value>&)> observer_;
    DesktopHostOptions options_;
    std::function<void()> onExit_;
    std::function<float()> bannerHeight_;
    eng::Node* root_ = nullptr;
    eng::Node* bannerNode_ = nullptr;
    eng::Node* adNode_ = nullptr;
    eng::ColorLayer* progress_ = nullptr;
    eng::Label* countdown_ = nullptr;
    eng::Node* button_ = nullptr;
    Showing showing_ = Showing::Nothing;
    bool banner_ = false, pressedButton_ = false;
    int framesShown_ = 0;
    std::vector<std::string> events_;
};

}  // namespace host
