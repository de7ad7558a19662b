// A fresh headless game per test for the level-outcome, booster and popup tests: engine with an
// in-memory store, the scripted host, portrait screen globals, the shipped assets, and helpers
// to open a level, step time and tap nodes.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeMethods.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "host/host.h"
#include "host/scripted/scripted_host.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"

struct OutcomeTest : ::testing::Test {
    eng::HeadlessBackend* backend = new eng::HeadlessBackend();
    eng::Engine engine{std::unique_ptr<eng::Backend>(backend), std::make_unique<eng::MemoryStore>()};
    host::ScriptedHost hostCalls;
    bool running = false;

    void SetUp() override {
        End_Game_Process();
        host::setHost(&hostCalls);
        Install_Native_Methods();
        host::attachMainQueue(&engine.mainQueue());
        Apply_Screen_Adaptation(Compute_Screen_Adaptation({640, 1136}));
        engine.director().setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FixedWidth);
        engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
        store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
        eng::Engine::current().random().seed(7);
    }
    void TearDown() override {
        End_Game_Process();
        host::detachMainQueue();
        host::setHost(nullptr);
    }

    eng::Store& store() { return engine.store(); }
    int coins() { return store().getIntegerForKey(store_key::Coin_Count); }

    // Opens the play scene for level `count` shown as `display`, as the home screen's play button
    // would, and runs one frame.
    Play_Area_Demo* startLevel(int count, int display, int coinBalance = 0) {
        store().setIntegerForKey(store_key::Count_Level, count);
        store().setIntegerForKey(store_key::Display_Level, display);
        store().setIntegerForKey(store_key::Coin_Count, coinBalance);
        eng::Scene* scene = Play_Area_Demo::createScene();
        if (running)
            engine.director().replaceScene(scene);
        else
            engine.director().runWithScene(scene);
        running = true;
        frames(1);
        return play();
    }
    Play_Area_Demo* play() {
        eng::Scene* scene = engine.director().getRunningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* p = dynamic_cast<Play_Area_Demo*>(child)) return p;
        return nullptr;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.director().stepFrame();
    }
    void advance(double seconds) { frames(static_cast<int>(std::llround(seconds * 60))); }
    // Steps until the play scene takes touches again (at most `limit` seconds).
    void untilTouchable(double limit = 6) {
        for (int i = 0; i < limit * 60 && play() && !play()->Stage.Touch_Listener->isEnabled(); ++i) frames(1);
    }
    // Steps until `t` seconds have passed since the frame of the last touch-down.
    void at(double t) {
        while (engine.director().getTotalSeconds() - pressedAt < t - 1e-6) frames(1);
    }
    double pressedAt = 0;
    void tap(eng::Vec2 world) {
        pressedAt = engine.director().getTotalSeconds();
        engine.input().queueTouch(eng::TouchPhase::Began, 1, world);
        frames(1);
        engine.input().queueTouch(eng::TouchPhase::Ended, 1, world);
        frames(1);
    }
    void tapNode(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        tap(node->getWorldPosition());
    }
    // The button of an open popup by its tag inside the popup layer.
    eng::Node* popupButton(int popupTag, int buttonTag) {
        eng::Node* layer = play() ? play()->getChildByTag(popupTag) : nullptr;
        return layer ? layer->getChildByTag(buttonTag) : nullptr;
    }
    void tapPopupButton(int popupTag, int buttonTag) {
        untilTouchable();
        tapNode(popupButton(popupTag, buttonTag));
    }
    bool open(int tag) { return play() && play()->getChildByTag(tag) != nullptr; }

    int effectCount(const std::string& file) {
        const auto& played = engine.audio().playedEffects();
        return static_cast<int>(std::count(played.begin(), played.end(), file));
    }
    std::vector<std::string> analytics() {
        std::vector<std::string> out;
        for (const host::RecordedCall& c : hostCalls.calls())
            if (c.method == "addAnalyticsData1" && !c.args.empty()) out.push_back(std::get<std::string>(c.args[0]));
        return out;
    }
    // A report of the host through one of its native methods (posted; runs on the next frame).
    void hostReports(const std::string& method, std::vector<host::Value> args = {}) {
        ASSERT_TRUE(host::deliver(method, args)) << method;
    }
};
