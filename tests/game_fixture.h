// A whole game on a fresh headless engine per test: memory store, scripted host, the shipped
// assets on the search path, and the launch as the host would do it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "host/host.h"
#include "host/scripted/scripted_host.h"

struct GameTest : ::testing::Test {
    eng::HeadlessBackend* backend = new eng::HeadlessBackend();
    eng::Engine engine{std::unique_ptr<eng::Backend>(backend), std::make_unique<eng::MemoryStore>()};
    host::ScriptedHost scripted;

    GameTest() {
        End_Game_Process();
        engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
        host::setHost(&scripted);
        host::attachMainQueue(&engine.mainQueue());
    }
    ~GameTest() override {
        End_Game_Process();
        host::detachMainQueue();
        host::setHost(nullptr);
    }

    // The host loads the library and the engine finishes launching.
    void launch(eng::Size window = {640, 1136}) {
        engine.director().setFrameSize(window);
        quillor_app_init(nullptr);
        Current_App_Delegate()->applicationDidFinishLaunching();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.director().stepFrame();
    }
    void advance(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }

    eng::Node* mainLayer() {
        eng::Scene* s = engine.director().getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
    }
    std::string sceneName() {
        eng::Node* l = mainLayer();
        return l ? l->className() : "";
    }
    // A touch down and up at a world point, in consecutive frames.
    void tap(eng::Vec2 at) {
        engine.input().queueTouch(eng::TouchPhase::Began, 0, at);
        frames(1);
        engine.input().queueTouch(eng::TouchPhase::Ended, 0, at);
        frames(1);
    }
    void tapNode(eng::Node* n) { tap(n->getParent()->convertToWorldSpace(n->getPosition())); }
    void backKey() {
        engine.input().queueKeyRelease(eng::KeyCode::Back);
        frames(1);
    }
    int storedInt(const char* key) { return engine.store().getIntegerForKey(key); }
    bool storedBool(const char* key) { return engine.store().getBoolForKey(key); }
};
