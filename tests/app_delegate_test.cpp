// The launch hook: the screen adaptation table, the start-up steps in their order, and the
// background and foreground volume rules.
#include <cmath>

#include "app/store_keys.h"
#include "tests/bridge_fixture.h"

namespace {

// Checks how the app starts up and how it reacts to being sent to the background and back. The
// adaptation table is run straight through Compute_Screen_Adaptation, without an engine. The
// LaunchTest cases set a window size first, create the delegate through quillor_app_init and then
// call its hooks, reading the results from globals, the director, the store, the audio engine and
// the scripted bridge. The delegate and those globals are shared state, so a test that changes a
// global without the fixture has to put it back itself.
struct AdaptCase {
    const char* name;
    eng::Size window;
    eng::Size view, screen;
    // In every row the layer offsets are half of what the view has beyond 640 x 1136, also in
    // landscape: 2461.333 wide gives (2461.333 - 640) / 2 = 910.667, although the screen there is
    // 1136 wide.
    float layerX, layerY, longDiff;
    bool pad, tall;
    eng::ResolutionPolicy policy;
};

// The expected view keeps the window's shape and fits one side to the design. 1080 x 2340 fits the
// width, so the height is 2340 * 640 / 1080 = 1386.667; the 1536 x 2048 tablet fits the height, so
// the width is 1536 * 1136 / 2048 = 852.
const AdaptCase kAdaptCases[] = {
    {"1080x2340 phone", {1080, 2340}, {640, 1386.667f}, {640, 1136}, 0, 125.333f, 40, false, true,
     eng::ResolutionPolicy::FixedWidth},
    {"1080x1920 phone: tall but not long", {1080, 1920}, {640, 1137.778f}, {640, 1136}, 0, 0.889f, 0, false, true,
     eng::ResolutionPolicy::FixedWidth},
    {"1536x2048 tablet", {1536, 2048}, {852, 1136}, {640, 1136}, 106, 0, 0, true, false,
     eng::ResolutionPolicy::FixedHeight},
    {"exact design ratio", {1280, 2272}, {640, 1136}, {640, 1136}, 0, 0, 0, false, true,
     eng::ResolutionPolicy::FixedWidth},
    {"design size itself", {640, 1136}, {640, 1136}, {640, 1136}, 0, 0, 0, false, true,
     eng::ResolutionPolicy::FixedWidth},
    {"landscape 2340x1080", {2340, 1080}, {2461.333f, 1136}, {1136, 640}, 910.667f, 0, 0, false, true,
     eng::ResolutionPolicy::FixedHeight},
    {"square window counts as landscape", {1000, 1000}, {1136, 1136}, {1136, 640}, 248, 0, 0, false, true,
     eng::ResolutionPolicy::FixedHeight},
    {"zero width counts as the design width", {0, 2272}, {640, 2272}, {640, 1136}, 0, 568, 40, false, true,
     eng::ResolutionPolicy::FixedWidth},
    {"zero window counts as the design size", {0, 0}, {640, 1136}, {640, 1136}, 0, 0, 0, false, true,
     eng::ResolutionPolicy::FixedWidth},
};

TEST(ScreenAdaptation, Table) {
    for (const AdaptCase& c : kAdaptCases) {
        Screen_Adaptation a = Compute_Screen_Adaptation(c.window);
        // The view and the offsets come out of divisions and get a tolerance; screen and longDiff
        // are whole design constants and are compared exactly.
        EXPECT_NEAR(a.view.width, c.view.width, 0.01) << c.name;
        EXPECT_NEAR(a.view.height, c.view.height, 0.01) << c.name;
        EXPECT_EQ(a.screen.width, c.screen.width) << c.name;
        EXPECT_EQ(a.screen.height, c.screen.height) << c.name;
        EXPECT_NEAR(a.layerX, c.layerX, 0.01) << c.name;
        EXPECT_NEAR(a.layerY, c.layerY, 0.01) << c.name;
        EXPECT_EQ(a.longDiff, c.longDiff) << c.name;
        EXPECT_EQ(a.pad, c.pad) << c.name;
        EXPECT_EQ(a.tall, c.tall) << c.name;
        EXPECT_EQ(a.policy, c.policy) << c.name;
        // The table holds no expected deviceScale. The check is there for the rows with a zero
        // side, where a division by the window size would give infinity or NaN.
        EXPECT_TRUE(std::isfinite(a.deviceScale)) << c.name;
    }
}

class LaunchTest : public BridgeFixture {
protected:
    // The frame size has to be set before the launch hook, which derives the published sizes from
    // it. ASSERT macros return from the enclosing function, so launch must be void, and a failed
    // one ends launch but not the test that called it.
    void launch(eng::Size window) {
        engine->director().setFrameSize(window);
        quillor_app_init(nullptr);
        ASSERT_NE(Current_App_Delegate(), nullptr);
        ASSERT_TRUE(Current_App_Delegate()->applicationDidFinishLaunching());
    }
};

TEST_F(LaunchTest, PublishesTheAdaptationAndSetsTheDirectorUp) {
    launch({1080, 2340});
    EXPECT_EQ(deviceResolutionSize.width, 1080);
    EXPECT_EQ(CurscreenSize.height, 2340);
    EXPECT_NEAR(ViewResolutionSize.height, 1386.667f, 0.01);
    EXPECT_NEAR(GameLayerPositionY, 125.333f, 0.01);
    EXPECT_EQ(LongdeviceScaleYDiff, 40);
    EXPECT_TRUE(isiPhoneX);
    EXPECT_FALSE(isPad);
    EXPECT_NEAR(designResolutionScale, 640.0f / 1136, 1e-6);
    eng::Director& d = engine->director();
    EXPECT_TRUE(d.hasView());
    EXPECT_NEAR(d.getAnimationInterval(), 1.0 / 60, 1e-6);
    EXPECT_EQ(d.getResolutionPolicy(), eng::ResolutionPolicy::FixedWidth);
    EXPECT_EQ(d.getContentScaleFactor(), 1.0f);
    EXPECT_NE(d.getRunningScene(), nullptr);
}

TEST_F(LaunchTest, StartUpStepsInOrder) {
    // A value other than 1 is stored before the launch, so that the 1.0 read back further down
    // proves that start-up wrote the key and did not merely find it.
    store().setFloatForKey(store_key::AdScale, 0.5f);
    launch({640, 1136});
    EXPECT_EQ(calls(), (std::vector<std::string>{"initInterstitial", "initBanner", "initReward"}));
    // "()V" is the JNI signature of a method that takes no arguments and returns nothing.
    for (const auto& call : scripted.calls()) EXPECT_EQ(call.signature, "()V");
    EXPECT_EQ(store().getFloatForKey(store_key::AdScale), 1.0f);
    EXPECT_TRUE(isAndroid);
    // The ad set-up ran before the first scene: its keys are in the store.
    EXPECT_EQ(store().getIntegerForKey(store_key::SECOND_AFTER_AD), 5);
}

TEST_F(LaunchTest, EntryPointReplacesAnEarlierDelegateAndLogs) {
    // Clears what was logged before, so that the count of two comes from the two calls below, one
    // line for each.
    eng::clearLog();
    quillor_app_init(nullptr);
    quillor_app_init(nullptr);
    EXPECT_NE(Current_App_Delegate(), nullptr);
    int mainLines = 0;
    for (const auto& line : eng::logLines())
        if (line.tag == "main" && line.priority == eng::LogPriority::Debug) ++mainLines;
    EXPECT_EQ(mainLines, 2);
}

TEST_F(LaunchTest, ContextAttributes) {
    quillor_app_init(nullptr);
    Current_App_Delegate()->initContextAttributes();
    eng::ContextAttributes a = eng::getContextAttributes();
    // The sum fixes 32 bits of colour in total and leaves the split between the channels open.
    EXPECT_EQ(a.red + a.green + a.blue + a.alpha, 32);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
    EXPECT_EQ(a.multisamples, 0);
}

TEST_F(LaunchTest, BackgroundAndForegroundVolumes) {
    struct Case { const char* name; bool music, sfx; float musicVolume, effectsVolume; };
    const Case cases[] = {
        {"both on", true, true, 0.12f, 1.0f},
        {"music off stays near-silent", false, true, 0.001f, 1.0f},
        {"effects off stay near-silent", true, false, 0.12f, 0.001f},
        {"both off", false, false, 0.001f, 0.001f},
    };
    launch({640, 1136});
    AppDelegate* app = Current_App_Delegate();
    for (const Case& c : cases) {
        // One delegate serves all cases, so each starts from the volumes the last one left. Both
        // flags are set before the two hooks run: going to the background must give 0.001 whatever
        // they say, and coming back must follow them.
        MUSIC = c.music;
        SFX = c.sfx;
        app->applicationDidEnterBackground();
        EXPECT_TRUE(engine->director().isPaused()) << c.name;
        EXPECT_FALSE(engine->director().isAnimating()) << c.name;
        EXPECT_FLOAT_EQ(engine->audio().getBackgroundMusicVolume(), 0.001f) << c.name;
        EXPECT_FLOAT_EQ(engine->audio().getEffectsVolume(), 0.001f) << c.name;
        app->applicationWillEnterForeground();
        EXPECT_FALSE(engine->director().isPaused()) << c.name;
        EXPECT_TRUE(engine->director().isAnimating()) << c.name;
        EXPECT_FLOAT_EQ(engine->audio().getBackgroundMusicVolume(), c.musicVolume) << c.name;
        EXPECT_FLOAT_EQ(engine->audio().getEffectsVolume(), c.effectsVolume) << c.name;
    }
}

TEST(StorePages, FollowTheTargetStore) {
    flgAmazon = false;
    std::string first = appStorePageURL();
    flgAmazon = true;
    std::string second = appStorePageURL();
    // There is no fixture here to restore flgAmazon, and leaving it true would carry over into
    // later tests of the same process. Both addresses are already copied into strings, so the
    // reset cannot change what is compared.
    resetGlobals();
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_FALSE(makerAppsPageURL().empty());
}

}  // namespace
