// The desktop host: the host methods the game calls, answered on the desktop, and the ads as
// overlay nodes stepped one frame at a time by the engine's scheduler.
#include "host/desktop/desktop_host.h"

#include <cmath>
#include <cstdio>

#include "engine/device.h"
#include "engine/engine.h"

namespace host {
namespace {

// Names the repeating schedule that overlay() puts on root_.
constexpr const char* kTick = "desktop_host_tick";
// Ad time is counted in ticks of a nominal 1/60 s, not measured, so an ad always runs for the same
// number of ticks: 3 seconds is 180.
constexpr float kFrame = 1.0f / 60;

// Every host method the game calls, with its signature; anything else is not found.
struct Method {
    const char* name;
    const char* signature;
};
// callStatic checks this table before anything else, so a method needs a row here as well as its
// branch there. Rows without a branch, such as "initBanner", are still found and do nothing.
constexpr Method kMethods[] = {
    {"internetConnected", "()Z"}, {"exitGame", "()V"},          {"initInterstitial", "()V"},
    {"initBanner", "()V"},        {"initReward", "()V"},        {"Is_Banner_Visible", "()Z"},
    {"ShowBannerAdShow", "()Z"},  {"showUnityBannerAd", "()V"}, {"showInterstitial", "()Z"},
    {"ShowFullUnityAds", "()V"},  {"showRewardAd", "()Z"},      {"ShowrewardUnityAds", "()V"},
    {"addAnalyticsData1", "(Ljava/lang/String;)V"},             {"Dummy_Activity_Call", "()V"},
};

eng::ColorLayer* box(eng::Node* parent, eng::Color4B colour, float x, float y, float w, float h) {
    eng::ColorLayer* l = eng::ColorLayer::create(colour, w, h);
    l->setPosition(x, y);
    parent->addChild(l);
    return l;
}

eng::Label* text(eng::Node* parent, const std::string& font, const std::string& s, float size, float x, float y,
                 eng::Color4B colour = {40, 40, 60, 255}) {
    eng::Label* l = eng::Label::createWithTTF(s, font, size);
    l->setTextColor(colour);
    l->setPosition(x, y);
    parent->addChild(l);
    return l;
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {}

// The tick scheduled on root_ captures this host, so the node is cleaned up before the reference
// taken in overlay() is given back. Once the engine is gone the nodes are not touched at all.
DesktopHost::~DesktopHost() {
    if (root_ && eng::Engine::exists()) {
        root_->cleanup();
        root_->release();
    }
}

// The first call builds the root and starts the tick; later calls return the same node. The
// retain() keeps it alive for the host whether or not it has a parent.
eng::Node* DesktopHost::overlay() {
    if (!root_) {
        root_ = eng::Node::create();
        root_->retain();
        root_->schedule([this] { tick(); }, 0, eng::Node::kRepeatForever, 0, kTick);
    }
    return root_;
}

// Name and signature must both match a row of kMethods. Otherwise the empty result has found ==
// false, which callBool reads as false and callVoid ignores.
CallResult DesktopHost::callStatic(const std::string& cls, const std::string& name, const std::string& signature,
                                   const std::vector<Value>& args) {
    bool known = false;
    for (const Method& m : kMethods) known = known || (name == m.name && signature == m.signature);
    if (cls != kAppActivity || !known) return {};
    bool online = !options_.offline;
    auto yes = [](bool b) { return CallResult{true, b}; };
    // Found, but holding no value: asBool() on it is false.
    const CallResult done{true, std::monostate{}};

    if (name == "internetConnected") return yes(online);
    if (name == "exitGame") {
        if (onExit_) onExit_();
        return done;
    }
    if (name == "initReward") {
        // The video is "loaded" at once when online: the game learns it can offer one.
        if (online) post("ISRewardAdsAvalable", {true});
        return done;
    }
    if (name == "Is_Banner_Visible") return yes(banner_);
    // Both calls raise the banner when online. Offline, only "ShowBannerAdShow" reports back, with
    // a false result and a "bannerAdNotShow" callback; the other stays silent.
    if (name == "ShowBannerAdShow" || name == "showUnityBannerAd") {
        if (online) {
            banner_ = true;
            layout();
        } else if (name == "ShowBannerAdShow") {
            post("bannerAdNotShow", {});
        }
        return name == "ShowBannerAdShow" ? yes(online) : done;
    }
    if (name == "showInterstitial" || name == "ShowFullUnityAds") {
        // One ad at a time: a request made during another ad is refused and leaves the running one
        // and its frame count alone.
        bool shown = online && showing_ == Showing::Nothing;
        if (shown) show(Showing::Interstitial);
        return name == "showInterstitial" ? yes(shown) : done;
    }
    if (name == "showRewardAd" || name == "ShowrewardUnityAds") {
        bool shown = online && showing_ == Showing::Nothing;
        if (shown) show(Showing::Rewarded);
        if (name == "showRewardAd") return yes(shown);
        if (!shown) post("rewardAdShowFailed", {int32_t{2}});  // the network reports its failure
        return done;
    }
    if (name == "addAnalyticsData1") {
        // A missing or non-text argument is recorded as an empty event, so events_ gains one entry
        // per call.
        std::string event = !args.empty() && std::holds_alternative<std::string>(args[0]) ? std::get<std::string>(args[0]) : "";
        events_.push_back(event);
        eng::logPrint(eng::LogPriority::Info, "host", "analytics event %s", event.c_str());
        return done;
    }
    return done;  // loads and the activity call: nothing to do on a desktop
}

// The observer is told even of a callback that deliver() then refuses. deliver() only queues the
// game's handler, so the game does not react inside this call.
void DesktopHost::post(const std::string& name, const std::vector<Value>& args) {
    if (observer_) observer_(name, args);
    deliver(name, args);
}

// The box is in the coordinates of adNode_. Neither adNode_ nor root_ is moved from the origin
// here, which is what lets handleTouch compare it with a world point. With no ad up it is an empty
// rectangle.
eng::Rect DesktopHost::closeButton() const {
    if (!button_) return {};
    return button_->getBoundingBox();
}

// The state is set before layout(), which reads showing_ to choose what to build and framesShown_
// for the first countdown. Clearing pressedButton_ keeps an earlier press from closing the new ad.
void DesktopHost::show(Showing what) {
    overlay();
    showing_ = what;
    framesShown_ = 0;
    pressedButton_ = false;
    layout();
}

// showing_ is cleared and the ad's nodes removed before any callback goes out, so an observer
// already sees the screen free. `watched` matters only for a rewarded ad; an interstitial reports
// "fulladClose" however it ended.
void DesktopHost::finish(bool watched) {
    Showing was = showing_;
    showing_ = Showing::Nothing;
    framesShown_ = 0;
    layout();
    if (was == Showing::Interstitial) {
        post("fulladClose", {});
    } else if (was == Showing::Rewarded) {
        if (watched) post("rewardAdShowDone", {});
        else post("rewardAdShowFailed", {int32_t{2}});
        // The next video loads at once.
        if (!options_.offline) post("ISRewardAdsAvalable", {true});
    }
}

void DesktopHost::tick() {
    if (showing_ == Showing::Nothing) return;
    ++framesShown_;
    float total = showing_ == Showing::Interstitial ? options_.interstitialSeconds : options_.rewardedSeconds;
    float shown = static_cast<float>(framesShown_) * kFrame;
    // Half a frame of slack absorbs float rounding. For 3 seconds, tick 179 gives about 2.992 and
    // goes on, tick 180 gives about 3.008 and finishes.
    if (shown + kFrame / 2 >= total) {
        finish(true);
        return;
    }
    refresh();
}

void DesktopHost::refresh() {
    float total = showing_ == Showing::Interstitial ? options_.interstitialSeconds : options_.rewardedSeconds;
    float shown = static_cast<float>(framesShown_) * kFrame;
    // Rounds up, so the count reaches 1 in the last second, not 0. The small subtraction stops
    // rounding error from adding a second: after 60 frames of a 3 second ad, 1.9999 gives 2.
    int left = static_cast<int>(std::ceil(total - shown - 1e-4f));
    if (countdown_) {
        countdown_->setString(eng::format(showing_ == Showing::Interstitial ? "closes in %d" : "reward in %d", left));
    }
    // 440 is the width of the grey track drawn in layout(); halfway through, the bar is 220 wide.
    // Interstitials have no bar.
    if (progress_) progress_->setContentSize({440 * shown / total, 24});
}

// Rebuilds the overlay for what is on show, on the visible area of this moment.
void DesktopHost::layout() {
    // The first banner can arrive before anyone asked for the overlay, so the root is made here on
    // demand.
    if (!root_) {
        if (!banner_ && showing_ == Showing::Nothing) return;
        overlay();
    }
    eng::Size v = eng::director().getVisibleSize();
    if (bannerNode_) bannerNode_->removeFromParent();
    if (adNode_) adNode_->removeFromParent();
    // The button, bar and countdown are children of adNode_ and go with it, so their pointers are
    // cleared too; refresh() and closeButton() test them for null.
    bannerNode_ = adNode_ = button_ = nullptr;
    progress_ = nullptr;
    countdown_ = nullptr;
    const std::string& font = options_.fontFile;

    if (banner_) {
        // Without a height callback the strip is 85, giving a banner 71 high with 7 free above and
        // below. The width leaves 10 at each side and stops at 600.
        float strip = bannerHeight_ ? bannerHeight_() : 85;
        float h = std::max(20.0f, strip - 14), w = std::min(v.width - 20, 600.0f);
        bannerNode_ = eng::Node::create();
        root_->addChild(bannerNode_);
        float x = (v.width - w) / 2, y = (strip - h) / 2;
        box(bannerNode_, {255, 214, 90, 255}, x, y, w, h);
        box(bannerNode_, {60, 120, 200, 255}, x + 6, y + 6, h - 12, h - 12);
        // Shifted right by half the banner's height to make room for the square at its left end.
        text(bannerNode_, font, "Quillor - play more puzzles", std::min(30.0f, h * 0.5f), v.width / 2 + h / 2, strip / 2);
    }
    if (showing_ == Showing::Nothing) return;

    adNode_ = eng::Node::create();
    root_->addChild(adNode_);
    box(adNode_, {0, 0, 0, 215}, 0, 0, v.width, v.height);
    float pw = 520, ph = 640, px = (v.width - pw) / 2, py = (v.height - ph) / 2;
    box(adNode_, {250, 244, 228, 255}, px, py, pw, ph);
    bool rewarded = showing_ == Showing::Rewarded;
    box(adNode_, rewarded ? eng::Color4B{90, 180, 120, 255} : eng::Color4B{60, 120, 200, 255}, px + 40, py + 250, pw - 80, 260);
    text(adNode_, font, rewarded ? "Rewarded video" : "Interstitial ad", 44, v.width / 2, py + 560);
    text(adNode_, font, rewarded ? "Watch to the end for the reward" : "A short break between levels", 26,
         v.width / 2, py + 380, {255, 255, 255, 255});
    countdown_ = text(adNode_, font, "", 30, v.width / 2, py + 200);
    if (rewarded) {
        box(adNode_, {200, 200, 200, 255}, px + 40, py + 140, 440, 24);
        progress_ = box(adNode_, {90, 180, 120, 255}, px + 40, py + 140, 0, 24);
        // Centred in the panel: its left edge is half its width of 160 before the middle. The
        // caption at 80, 35 is the middle of the button in the button's own coordinates.
        button_ = box(adNode_, {200, 70, 60, 255}, px + pw / 2 - 80, py + 30, 160, 70);
        text(button_, font, "Skip", 34, 80, 35, {255, 255, 255, 255});
    } else {
        // Leaves 16 free to the panel's top and right edges: 80 less the button's 64.
        button_ = box(adNode_, {200, 70, 60, 255}, px + pw - 80, py + ph - 80, 64, 64);
        text(button_, font, "X", 36, 32, 32, {255, 255, 255, 255});
    }
    // The countdown was created with empty text and the bar with no width; this fills both for the
    // current frame.
    refresh();
}

// While an ad is up, every touch is taken, wherever it lands. The button acts only when the touch
// both began and ended on it, and the touch that closes the ad still returns true, so the game
// never sees it.
bool DesktopHost::handleTouch(eng::TouchPhase phase, eng::Vec2 world) {
    if (showing_ == Showing::Nothing) return false;
    bool onButton = closeButton().containsPoint(world);
    if (phase == eng::TouchPhase::Began) pressedButton_ = onButton;
    if (phase == eng::TouchPhase::Ended) {
        if (pressedButton_ && onButton) finish(false);
        pressedButton_ = false;
    }
    return true;
}

}  // namespace host
