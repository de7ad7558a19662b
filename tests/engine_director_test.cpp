// The director: design-resolution policies on real device shapes, window-to-world mapping, the
// fade between scenes (no running scene and no input during it) and scene changes made from a
// callback of the scene that is leaving.
#include <gtest/gtest.h>

#include "tests/engine_fixture.h"

using namespace eng;

namespace {

// Steps the director frame by frame and compares sizes, drawn scenes and overlay values with
// figures worked out by hand. Each frame is 1000 ticks and 60000 ticks make a second, so a fade of
// 0.5 s takes 30 frames with its midpoint at frame 15. `FadeTest` starts with scene `a` running
// and holds `b` by an extra reference, so that `b` survives any frames stepped before the director
// gets it. The policy tests need no scene and only set frame and design sizes.
struct PolicyCase {
    const char* name;
    Size frame;
    ResolutionPolicy policy;
    Size visible;
    float scale;  // window pixels per design unit (x)
};

// The policy's fixed side sets the scale and the other side follows: 1080 / 640 = 1.6875 gives a
// height of 2340 / 1.6875 = 1386.667. By height, 2048 / 1136 = 1.802817 gives a width of 1536 /
// 1.802817 = 852. A frame with a zero side falls back to the design size at scale 1, which avoids
// a division by zero.
TEST_F(EngineTest, VisibleSizeFollowsThePolicy) {
    const PolicyCase cases[] = {
        {"tall phone, fixed width", {1080, 2340}, ResolutionPolicy::FixedWidth, {640, 1386.667f}, 1.6875f},
        {"16:9 phone, fixed width", {1080, 1920}, ResolutionPolicy::FixedWidth, {640, 1137.778f}, 1.6875f},
        {"tablet, fixed height", {1536, 2048}, ResolutionPolicy::FixedHeight, {852, 1136}, 1.802817f},
        {"landscape, fixed height", {2340, 1080}, ResolutionPolicy::FixedHeight, {2461.333f, 1136}, 0.950704f},
        {"design shape itself", {640, 1136}, ResolutionPolicy::FixedWidth, {640, 1136}, 1},
        {"stretched", {1080, 2340}, ResolutionPolicy::ExactFit, {640, 1136}, 1.6875f},
        {"minimised window", {0, 0}, ResolutionPolicy::FixedWidth, {640, 1136}, 1},
        {"zero height", {1080, 0}, ResolutionPolicy::FixedHeight, {640, 1136}, 1},
    };
    Director& d = engine.director();
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        d.setFrameSize(c.frame);
        d.setDesignResolutionSize(640, 1136, c.policy);
        EXPECT_NEAR(d.getVisibleSize().width, c.visible.width, 1e-2);
        EXPECT_NEAR(d.getVisibleSize().height, c.visible.height, 1e-2);
        EXPECT_NEAR(d.getFrameScale().x, c.scale, 1e-4);
        EXPECT_EQ(d.getWinSize(), d.getVisibleSize());
    }
}

// The window's y runs down and the world's runs up, so y is scaled and then taken from the visible
// height: 1386.667 - 1170 / 1.6875 = 693.333.
TEST_F(EngineTest, WindowPointsMapToWorldWithYUp) {
    Director& d = engine.director();
    d.setFrameSize({1080, 2340});
    d.setDesignResolutionSize(640, 1136, ResolutionPolicy::FixedWidth);
    struct { Vec2 window, world; } cases[] = {
        {{0, 0}, {0, 1386.667f}},
        {{1080, 2340}, {640, 0}},
        {{540, 1170}, {320, 693.333f}},
    };
    for (auto& c : cases) {
        Vec2 w = d.frameToWorld(c.window);
        EXPECT_NEAR(w.x, c.world.x, 1e-2);
        EXPECT_NEAR(w.y, c.world.y, 1e-2);
    }
}

struct FadeTest : EngineTest {
    std::vector<std::string> log;
    Scene* a = nullptr;
    Scene* b = nullptr;
    void SetUp() override {
        a = runScene();
        a->setName("a");
        b = Scene::create();
        b->setName("b");
        b->retain();  // kept across frames until a test hands it to the director
    }
    // Gives back the reference taken in `SetUp`. It runs while the engine member still exists, so
    // the scene is never released after its engine has gone.
    void TearDown() override { b->release(); }
};

TEST_F(FadeTest, RunningSceneIsNullForTheWholeFadeThenTheNewOne) {
    Director& d = engine.director();
    d.replaceScene(b, 0.5f);  // 30 frames
    std::vector<std::string> drawn;
    for (int f = 1; f <= 30; ++f) {
        // Checked before each step, so it covers the moment right after `replaceScene` as well as
        // the state after 29 frames.
        EXPECT_EQ(d.getRunningScene(), nullptr) << "frame " << f;
        EXPECT_TRUE(d.isInTransition());
        frames(1);
        drawn.push_back(d.getDrawnScene() ? d.getDrawnScene()->getName() : "-");
    }
    EXPECT_EQ(d.getRunningScene(), b);
    EXPECT_FALSE(d.isInTransition());
    EXPECT_EQ(d.getFadeOverlay(), 0);
    EXPECT_EQ(drawn[0], "a");
    EXPECT_EQ(drawn[13], "a");
    // Index 14 is the picture after frame 15, at 15000 of 30000 ticks.
    EXPECT_EQ(drawn[14], "b");  // the old scene leaves at the midpoint
    EXPECT_EQ(drawn[29], "b");
}

// The overlay rises over the first 15 frames and falls over the last 15. Frame 1 gives 255 * 1000
// / 15000 = 17 and frame 14 gives 255 * 14000 / 15000 = 238; frame 29 has 1000 ticks left, so it
// is 17 again.
TEST_F(FadeTest, OverlayDarkensThenClears) {
    Director& d = engine.director();
    d.replaceScene(b, 0.5f, {0, 0, 0});
    std::vector<int> overlay;
    for (int f = 0; f < 30; ++f) {
        frames(1);
        overlay.push_back(d.getFadeOverlay());
    }
    EXPECT_EQ(overlay[0], 17);    // 1000 / 15000 of the way to black
    EXPECT_EQ(overlay[13], 238);
    EXPECT_EQ(overlay[14], 255);  // black at the midpoint
    EXPECT_EQ(overlay[28], 17);
    EXPECT_EQ(overlay[29], 0);
}

TEST_F(FadeTest, OldSceneStopsAtTheMidpointAndIsFreed) {
    std::vector<std::string> destroyed;
    LoggedNode* layer = LoggedNode::make(&destroyed, "old layer");
    a->addChild(layer);
    int ticks = 0;
    layer->schedule([&] { ++ticks; }, 0, Node::kRepeatForever, 0, "tick");
    engine.director().replaceScene(b, 0.5f);
    frames(30);
    // An interval of 0 fires once per frame. The midpoint frame still ticks the old scene before
    // it leaves, so the count is 15 and not 14.
    EXPECT_EQ(ticks, 15);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"~old layer"}));
}

TEST_F(FadeTest, NoTouchReachesEitherSceneDuringTheFade) {
    int touches = 0;
    for (Scene* s : {a, b}) {
        TouchListener* l = TouchListener::create();
        l->onTouchesBegan = [&](const std::vector<Touch>&) { ++touches; };
        engine.input().addTouchListener(l, s);
    }
    engine.director().replaceScene(b, 0.25f);
    // The fade of 0.25 s lasts exactly these 15 frames, and even the touch queued for the last of
    // them is dropped.
    for (int f = 0; f < 15; ++f) {
        engine.input().queueTouch(TouchPhase::Began, 1, {10, 10});
        frames(1);
    }
    EXPECT_EQ(touches, 0);
    engine.input().queueTouch(TouchPhase::Began, 1, {10, 10});
    frames(1);
    EXPECT_EQ(touches, 1);
}

// The swap happens inside a timer of the leaving scene, so that scene's nodes must live until the
// callback returns. The log order proves it: "callback done" comes before the layer's destructor.
TEST_F(FadeTest, SceneReplacingItselfFromItsOwnTimer) {
    std::vector<std::string> destroyed;
    LoggedNode* layer = LoggedNode::make(&destroyed, "splash layer");
    a->addChild(layer);
    layer->scheduleOnce(
        [&] {
            engine.director().replaceScene(b);  // no fade: at once
            layer->setTag(3);                   // the leaving layer is still usable here
            destroyed.push_back("callback done");
        },
        0.1f, "gotoHome");
    frames(6);
    EXPECT_EQ(engine.director().getRunningScene(), b);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"callback done", "~splash layer"}));
}

TEST_F(FadeTest, ReplaceDuringAFadeCompletesTheFirstOne) {
    Director& d = engine.director();
    d.replaceScene(b, 0.5f);
    frames(5);
    Scene* c = Scene::create();
    // Ends the first fade at once, making `b` the scene to leave, and starts a full new fade.
    // After 14 frames `b` is still drawn, one frame short of the midpoint; 16 more make 30 and `c`
    // runs.
    d.replaceScene(c, 0.5f);
    EXPECT_EQ(d.getRunningScene(), nullptr);
    frames(14);
    EXPECT_EQ(d.getDrawnScene(), b);
    frames(16);
    EXPECT_EQ(d.getRunningScene(), c);
}

TEST_F(FadeTest, RunWithSceneWhileOneRunsReplacesIt) {
    engine.director().runWithScene(b);
    // No frame is stepped first: without a fade the change is immediate.
    EXPECT_EQ(engine.director().getRunningScene(), b);
}

TEST_F(EngineTest, FrameCountsAndClock) {
    runScene();
    frames(60);
    EXPECT_EQ(engine.director().getTotalTicks(), 60000);
    EXPECT_DOUBLE_EQ(engine.director().getTotalSeconds(), 1.0);
    EXPECT_EQ(backend->presentCount(), 60u);
    EXPECT_EQ(backend->clock(), 60000);
}

TEST_F(EngineTest, HeadlessDrawsOnlyVisibleNodes) {
    Scene* s = runScene();
    Node* shown = Node::create();
    Node* hidden = Node::create();
    hidden->setVisible(false);
    hidden->addChild(Node::create());
    s->addChild(shown);
    s->addChild(hidden);
    frames(1);
    // The tree has four nodes, but hiding one also hides its child.
    EXPECT_EQ(backend->lastDrawCount(), 2u);  // the scene and `shown`
}

}  // namespace

namespace {

// Had a fade begun, the running scene would be null after 3 frames; instead `a` stays and its
// timer ticks each frame.
TEST_F(FadeTest, ReplacingASceneByItselfKeepsItRunning) {
    int ticks = 0;
    a->schedule([&] { ++ticks; }, 0, Node::kRepeatForever, 0, "tick");
    engine.director().replaceScene(a, 0.5f);
    frames(3);
    EXPECT_EQ(engine.director().getRunningScene(), a);
    EXPECT_EQ(ticks, 3);
    engine.director().replaceScene(b, 0.5f);
    engine.director().replaceScene(b, 0.5f);  // the second ask changes nothing
    frames(30);
    EXPECT_EQ(engine.director().getRunningScene(), b);
}

}  // namespace
