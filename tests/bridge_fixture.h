// A fresh headless engine with a memory store and the scripted host for each test; the game's
// process state (delegate, singletons, globals) is ended before the engine goes.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeMethods.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "host/scripted/scripted_host.h"

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(),
                                               std::make_unique<eng::MemoryStore>());
        host::setHost(&scripted);
        Install_Native_Methods();
        host::attachMainQueue(&engine->mainQueue());
        NativeAdNetwork::setWallClock([this] { return clock; });
    }
    void TearDown() override {
        host::detachMainQueue();
        End_Game_Process();
        engine.reset();
        host::setHost(nullptr);
    }
    // Delivers a native callback as the host would, then runs the frame that applies it.
    void callback(const std::string& name, std::vector<host::Value> args = {}) {
        ASSERT_TRUE(host::deliver(name, args)) << name;
        engine->director().stepFrame();
    }
    eng::Store& store() { return engine->store(); }
    std::vector<std::string> calls() const { return scripted.methodNames(); }

    std::unique_ptr<eng::Engine> engine;
    host::ScriptedHost scripted;
    int64_t clock = 1000;
};
