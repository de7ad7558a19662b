// The desktop host on the headless engine, wired to the game's ad mediation and native
// callbacks exactly as the desktop program wires it: what it answers, what it shows, and that a
// rewarded video pays only when watched to the end.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeMethods.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "host/desktop/desktop_host.h"

namespace {

// Puts the desktop host behind the game's ad and native calls and moves time on by stepping frames
// of 1/60 s. A test calls open() first, since it builds the host, connects it to the engine's main
// queue and starts a scene. Requests go from NativeAdNetwork to the host; what became of a video
// or full-screen ad comes back as a native callback, so tests step a frame or two before they read
// the game's side. NativeAdNetwork is a shared instance, and its fields carry over when a test
// opens a second host.
struct DesktopHostTest : ::testing::Test {
    // Declared before desktop, so it is destroyed after it.
    eng::Engine engine{std::make_unique<eng::HeadlessBackend>(), nullptr};
    std::unique_ptr<host::DesktopHost> desktop;

    // Table tests call this once per row. The assignment replaces the previous host, so banner and
    // ad state start anew, and setHost then points the game at the new one.
    void open(bool offline) {
        host::DesktopHostOptions o;
        o.offline = offline;
        desktop = std::make_unique<host::DesktopHost>(o);
        Install_Native_Methods();
        host::attachMainQueue(&engine.mainQueue());
        host::setHost(desktop.get());
        engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
        engine.director().runWithScene(eng::Scene::create());
        desktop->overlay();
    }
    // The host is registered by raw pointer, so it is unregistered before it is destroyed.
    void TearDown() override {
        host::setHost(nullptr);
        host::detachMainQueue();
        desktop.reset();
    }
    // Adding a half before the cast rounds to the nearest frame: 4.9 s gives 294 and 1/60 s gives
    // 1, even if the float product falls just below the whole number.
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine.director().stepFrame();
    }
    // Needs something on show, because the button's rectangle is read at the moment of the tap.
    // Both phases must be taken by the host, and the extra frame lets the result of the tap run.
    void tapButton() {
        eng::Rect b = desktop->closeButton();
        eng::Vec2 c{b.midX(), b.midY()};
        EXPECT_TRUE(desktop->handleTouch(eng::TouchPhase::Began, c));
        EXPECT_TRUE(desktop->handleTouch(eng::TouchPhase::Ended, c));
        seconds(1.0f / 60);
    }
    int status() { return NativeAdNetwork::getInstance()->Reward_Ad_Status; }
};

TEST_F(DesktopHostTest, AnswersFollowConnectivityAndUnknownMethodsAreNotFound) {
    struct Case { bool offline; const char* method; const char* signature; bool found, answer; };
    // Found and answer are separate: an offline host still has the method and answers false, while
    // a wrong name or signature is not found and then reads as false too.
    const Case cases[] = {
        {false, "internetConnected", "()Z", true, true},
        {true, "internetConnected", "()Z", true, false},
        {false, "Is_Banner_Visible", "()Z", true, false},
        {false, "ShowBannerAdShow", "()Z", true, true},
        {true, "ShowBannerAdShow", "()Z", true, false},
        {true, "showInterstitial", "()Z", true, false},
        {true, "showRewardAd", "()Z", true, false},
        {false, "internetConnected", "()V", false, false},  // wrong signature: lookup fails
        {false, "noSuchMethod", "()Z", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.offline ? " offline" : " online"));
        open(c.offline);
        host::CallResult r = desktop->callStatic(host::kAppActivity, c.method, c.signature, {});
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.asBool(), c.answer);
    }
    // Another class than the activity has none of them.
    EXPECT_FALSE(desktop->callStatic(host::kVireoActivity, "internetConnected", "()Z", {}).found);
}

TEST_F(DesktopHostTest, BannerStaysShownOnceTheGameAsksForIt) {
    open(false);
    NativeAdNetwork::getInstance();
    EXPECT_FALSE(NativeAdNetwork::IsAdmobBannerAdsVisible());
    NativeAdNetwork::AllShowBannerAd();
    EXPECT_TRUE(desktop->bannerShown());
    EXPECT_TRUE(NativeAdNetwork::IsAdmobBannerAdsVisible());
    seconds(1);
    EXPECT_TRUE(desktop->bannerShown());
    // bannerShown() reports the host's state; the overlay's children show that there is also
    // something drawn for it.
    EXPECT_FALSE(desktop->overlay()->getChildren().empty());
}

TEST_F(DesktopHostTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    // A negative skipAfter means the video is left to run.
    struct Case { const char* what; bool offline; float skipAfter; int status; };
    const Case cases[] = {
        {"watched", false, -1, kRewardWatched},
        {"skipped at 2 s", false, 2, kRewardNotCompleted},
        {"skipped just before the end", false, 4.9f, kRewardNotCompleted},
        {"offline: no video", true, -1, kRewardNotCompleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.offline);
        NativeAdNetwork::RewardAdShow();
        seconds(1.0f / 60);
        if (c.offline) {
            EXPECT_EQ(desktop->showing(), host::DesktopHost::Showing::Nothing);
        } else {
            EXPECT_EQ(desktop->showing(), host::DesktopHost::Showing::Rewarded);
            // An earlier row may have left another status in the shared instance, so kRewardNone
            // here also shows that starting a video resets it.
            EXPECT_EQ(status(), kRewardNone);
            // Touches away from the skip button are taken from the game but change nothing.
            EXPECT_TRUE(desktop->handleTouch(eng::TouchPhase::Began, {5, 5}));
            EXPECT_TRUE(desktop->handleTouch(eng::TouchPhase::Ended, {5, 5}));
            if (c.skipAfter >= 0) {
                seconds(c.skipAfter);
                EXPECT_EQ(status(), kRewardNone);
                tapButton();
            } else {
                // With the frame stepped above this is frame 295, still unpaid; the next 12 frames
                // reach 307, so the end of the video must fall between the two.
                seconds(4.9f);
                EXPECT_EQ(status(), kRewardNone) << "paid before the end";
                seconds(0.2f);
            }
            EXPECT_EQ(desktop->showing(), host::DesktopHost::Showing::Nothing);
        }
        // Gives the host's report time to reach the game before the status is read.
        seconds(2.0f / 60);
        EXPECT_EQ(status(), c.status);
        EXPECT_FALSE(desktop->handleTouch(eng::TouchPhase::Began, {5, 5})) << "nothing on show takes touches";
        desktop.reset();
        host::setHost(nullptr);
    }
}

TEST_F(DesktopHostTest, InterstitialClosesByItselfOrByItsButtonAndTellsTheGame) {
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "closed by the button" : "timed out");
        open(false);
        NativeAdNetwork::FullAdShow();
        // Checked with no frame stepped: the ad is on show as soon as FullAdShow returns.
        EXPECT_EQ(desktop->showing(), host::DesktopHost::Showing::Interstitial);
        if (byButton) {
            // Half a second is 30 frames, far short of the 174 for which the other branch finds
            // the ad still open, so the close must come from the tap.
            seconds(0.5f);
            tapButton();
        } else {
            seconds(2.9f);
            EXPECT_EQ(desktop->showing(), host::DesktopHost::Showing::Interstitial);
            seconds(0.2f);
        }
        EXPECT_EQ(desktop->showing(), host::DesktopHost::Showing::Nothing);
        // The game heard the close: its close time moved on.
        seconds(2.0f / 60);
        NativeAdNetwork* ad = NativeAdNetwork::getInstance();
        EXPECT_EQ(ad->Last_Full_Ad_Close_Time, ad->Last_Full_Ad_Display_Time);
        // Without this, two times that were both still zero would pass the comparison above.
        EXPECT_NE(ad->Last_Full_Ad_Close_Time, 0);
    }
}

TEST_F(DesktopHostTest, ExitGameAndAnalyticsReachTheDesktop) {
    open(false);
    int exits = 0;
    desktop->setExitHandler([&] { ++exits; });
    // No frame is stepped in this test: the exit request and the analytics event both reach the
    // host directly.
    host::callVoid(host::kAppActivity, "exitGame", "()V");
    NativeAdNetwork::addAnalyticsData1("Quillor_LC_3");
    EXPECT_EQ(exits, 1);
    ASSERT_EQ(desktop->events().size(), 1u);
    EXPECT_NE(desktop->events()[0].find("Quillor_LC_3"), std::string::npos);
}

}  // namespace
