// The engine context and main loop: the application's hooks in order, the loop's end, frames
// withheld while the animation is stopped, and a fresh context per run with nothing left over.
#include <gtest/gtest.h>

#include "tests/engine_fixture.h"

using namespace eng;

namespace {

// Records each hook in the order it is called. launchOk chooses the result of the launch, and
// onLaunch lets a test build its scene inside the launch hook. The background hook stops the
// animation and pauses the director, and the foreground hook undoes both.
struct TestApp : Application {
    std::vector<std::string> log;
    bool launchOk = true;
    std::function<void()> onLaunch;
    void initContextAttributes() override {
        log.push_back("attributes");
        ContextAttributes a;
        // Differs from the default of 24, so a test can tell that the attributes were taken over.
        a.depth = 16;
        setContextAttributes(a);
    }
    bool applicationDidFinishLaunching() override {
        log.push_back("launch");
        if (onLaunch) onLaunch();
        return launchOk;
    }
    void applicationDidEnterBackground() override {
        log.push_back("background");
        director().stopAnimation();
        director().pause();
    }
    void applicationWillEnterForeground() override {
        log.push_back("foreground");
        director().startAnimation();
        director().resume();
    }
};

TEST_F(EngineTest, RunApplicationCallsTheHooksThenStepsFrames) {
    TestApp app;
    app.onLaunch = [&] { director().runWithScene(Scene::create()); };
    // Set before the run because runApplication returns only when its loop ends. Each of the 10
    // rounds steps one frame, hence the count of 10 below.
    backend->quitAfterRounds(10);
    EXPECT_EQ(runApplication(engine, app), 0);
    EXPECT_EQ(app.log, (std::vector<std::string>{"attributes", "launch"}));
    EXPECT_EQ(getContextAttributes().depth, 16);
    EXPECT_EQ(engine.director().getFrameCount(), 10u);
}

// No quit is arranged here: a launch that returns false must end the run before the loop, with no
// frame stepped.
TEST_F(EngineTest, FailedLaunchEndsWithStatusOne) {
    TestApp app;
    app.launchOk = false;
    EXPECT_EQ(runApplication(engine, app), 1);
    EXPECT_EQ(engine.director().getFrameCount(), 0u);
}

// Of 20 rounds only 3 step a frame: the 0.05 second timer calls enterBackground, whose hook stops
// the animation. The call posted to the main queue is run all the same.
TEST_F(EngineTest, BackgroundStopsFramesAndForegroundResumes) {
    TestApp app;
    int hostCalls = 0;
    app.onLaunch = [&] {
        director().runWithScene(Scene::create());
        // A host callback arriving while in the background must still be run.
        director().getRunningScene()->scheduleOnce(
            [&] {
                engine.enterBackground();
                engine.mainQueue().post([&] { ++hostCalls; });
            },
            0.05f, "leave");
    };
    backend->quitAfterRounds(20);
    runApplication(engine, app);
    EXPECT_EQ(engine.director().getFrameCount(), 3u);
    EXPECT_EQ(hostCalls, 1);
    EXPECT_EQ(app.log.back(), "background");
    engine.enterForeground();  // no app any more: nothing is called
    EXPECT_EQ(app.log.back(), "background");
}

// Also shows, when the tests share a process, that the depth of 16 set by TestApp does not outlast
// its engine.
TEST_F(EngineTest, DefaultContextAttributes) {
    ContextAttributes a = getContextAttributes();
    EXPECT_EQ(a.red + a.green + a.blue + a.alpha, 32);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
    EXPECT_EQ(a.multisamples, 0);
}

TEST(EngineContext, TeardownFreesEveryNodeAndANewContextStartsClean) {
    // Declared outside the engine's block because the nodes write into it from their destructors
    // while the engine is torn down.
    std::vector<std::string> destroyed;
    {
        Engine e(std::make_unique<HeadlessBackend>(Size{1536, 2048}), nullptr);
        EXPECT_EQ(e.director().getFrameSize(), Size(1536, 2048));
        Scene* s = Scene::create();
        e.director().runWithScene(s);
        LoggedNode* kept = LoggedNode::make(&destroyed, "in scene");
        s->addChild(kept);
        kept->runAction(repeatForever(delay(1)));
        // This node has no parent; its endless schedule must keep it alive once the frame has
        // dropped the autoreleased reference. The listener's registration must do the same for the
        // node made below.
        LoggedNode* loose = LoggedNode::make(&destroyed, "loose, scheduled");
        loose->schedule([] {}, 0, Node::kRepeatForever, 0, "k");
        TouchListener* l = TouchListener::create();
        e.input().addTouchListener(l, LoggedNode::make(&destroyed, "listening"));
        // The change of scene takes one second and only one frame is stepped, so the engine is
        // torn down in the middle of it, with the old scene still alive.
        e.director().replaceScene(Scene::create(), 1.0f);
        e.director().stepFrame();
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed.size(), 3u);
    EXPECT_FALSE(Engine::exists());
    // With no backend given, the engine must supply the headless one itself, as the name check
    // below shows.
    Engine again(nullptr, nullptr);
    EXPECT_EQ(again.scheduler().now(), 0);
    EXPECT_EQ(again.director().getRunningScene(), nullptr);
    EXPECT_STREQ(again.backend().name(), "headless");
}

TEST(EngineContext, WarningsAndArrivalsBelongToTheirContext) {
    // A fault reported once in one context is reported again in the next one (the next test of
    // the same process), and node arrival counts start afresh.
    auto missingSoundLines = [] {
        int n = 0;
        for (const LogLine& l : logLines()) n += l.text.find("No_Such_Context_Sound.mp3") != std::string::npos;
        return n;
    };
    // The log outlives the engines and is cleared only here, so the count adds up: two plays give
    // one line in the first context, and the second context brings the total to two.
    clearLog();
    uint64_t firstArrival = 0;
    for (int context = 0; context < 2; ++context) {
        Engine e(nullptr, nullptr);
        e.audio().playEffect("No_Such_Context_Sound.mp3");
        e.audio().playEffect("No_Such_Context_Sound.mp3");
        EXPECT_EQ(missingSoundLines(), context + 1) << "context " << context;
        // Both contexts do the same work up to this point, so equal arrival numbers mean that the
        // count began again.
        Node* n = Node::create();
        if (context == 0) firstArrival = n->getOrderOfArrival();
        else EXPECT_EQ(n->getOrderOfArrival(), firstArrival);
        EXPECT_TRUE(e.firstReport("key")) << "context " << context;
        EXPECT_FALSE(e.firstReport("key"));
    }
}

}  // namespace
