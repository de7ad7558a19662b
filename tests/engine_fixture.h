// A fresh headless engine per test, and helpers to step whole frames.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

struct EngineTest : ::testing::Test {
    eng::HeadlessBackend* backend = new eng::HeadlessBackend();
    eng::Engine engine{std::unique_ptr<eng::Backend>(backend), nullptr};

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.director().stepFrame();
    }
    // A running scene to hang nodes on.
    eng::Scene* runScene() {
        eng::Scene* s = eng::Scene::create();
        engine.director().runWithScene(s);
        return s;
    }
};

// A node that writes into a shared log when it is destroyed: teardown-order checks.
struct LoggedNode : eng::Node {
    std::vector<std::string>* log = nullptr;
    std::string id;
    static LoggedNode* make(std::vector<std::string>* log, std::string id) {
        auto* n = new LoggedNode();
        n->log = log;
        n->id = std::move(id);
        return eng::autoreleased(n);
    }
    ~LoggedNode() override {
        if (log) log->push_back("~" + id);
    }
};
