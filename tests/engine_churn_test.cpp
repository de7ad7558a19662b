// Callbacks that reshape the tree while the frame runs: a seeded random mix of actions, timers,
// updates and listeners that add, remove, stop and reschedule one another. Under the sanitizer
// build any use of a freed node or entry fails; here the bookkeeping must stay consistent.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "tests/engine_fixture.h"

using namespace eng;

namespace {

// Outlives the engine (a base constructed first is destroyed last): nodes freed by the
// engine's teardown still write here.
struct DestroyLog {
    std::vector<std::string> destroyed;
};

struct Churn : DestroyLog, EngineTest, ::testing::WithParamInterface<uint64_t> {
    Scene* scene = nullptr;
    Random rng{GetParam()};
    int made = 0;
    int calls = 0;
    bool stopped = false;             // the mix is over: callbacks still firing change nothing
    std::set<std::string> keptAlive;  // removed without cleanup: may live on until the engine ends

    unsigned pick(unsigned n) { return rng.next() % n; }

    // Any node of the scene's tree (the scene itself included).
    Node* anyNode() {
        std::vector<Node*> all;
        collectDrawOrder(scene, all, true);
        return all[pick(static_cast<unsigned>(all.size()))];
    }

    // One random change, made from inside a callback.
    void mutate() {
        if (stopped) return;
        ++calls;
        Node* n = anyNode();
        switch (pick(9)) {
            case 0:
            case 1: {
                LoggedNode* child = LoggedNode::make(&destroyed, std::string("n") + std::to_string(made++));
                n->addChild(child, static_cast<int>(pick(5)) - 2);
                arm(child);
                break;
            }
            case 2:
                if (n != scene) {
                    const bool cleanup = pick(4) != 0;
                    // Without cleanup a node's actions and schedules keep it (and its subtree) alive.
                    if (!cleanup) {
                        std::vector<Node*> subtree;
                        collectDrawOrder(n, subtree, true);
                        for (Node* d : subtree)
                            if (auto* logged = dynamic_cast<LoggedNode*>(d)) keptAlive.insert(logged->id);
                    }
                    n->removeFromParent(cleanup);
                }
                break;
            case 3: n->stopAllActions(); break;
            case 4: n->unschedule(std::string("t") + std::to_string(pick(3))); break;
            case 5: n->scheduleOnce([this] { mutate(); }, 0.01f * pick(20), std::string("t") + std::to_string(pick(3))); break;
            case 6:
                n->runAction(sequence({delay(0.01f * pick(10)), callFunc([this] { mutate(); }),
                                       pick(2) ? removeSelf() : hide()}));
                break;
            case 7: n->removeAllChildren(); break;
            case 8:
                if (n->getParent()) {
                    Node* p = n->getParent();
                    n->retain();
                    n->removeFromParent(false);
                    p->addChild(n, 3);  // moved to the front without stopping anything
                    n->release();
                }
                break;
        }
    }

    void arm(Node* n) {
        switch (pick(4)) {
            case 0: n->runAction(repeatForever(sequence({delay(0.02f * (1 + pick(5))), callFunc([this] { mutate(); })}))); break;
            case 1: n->schedule([this] { mutate(); }, 0.05f, 3, 0.01f, "t0"); break;
            case 2: {
                TouchListener* l = TouchListener::create();
                l->onTouchesBegan = [this](const std::vector<Touch>&) { mutate(); };
                engine.input().addTouchListener(l, n);
                break;
            }
            case 3: n->runAction(spawn({moveBy(0.1f, {5, 5}), sequence({delay(0.05f), callFunc([this] { mutate(); })})})); break;
        }
    }
};

TEST_P(Churn, RandomReshapingFromCallbacksKeepsTheBooksStraight) {
    scene = runScene();
    for (int i = 0; i < 20; ++i) mutate();
    size_t checked = 0;
    std::set<std::string> freed;
    for (int f = 0; f < 2000; ++f) {
        if (f % 7 == 0) engine.input().queueTouch(TouchPhase::Began, 1, {1, 1});
        if (f % 7 == 1) engine.input().queueTouch(TouchPhase::Ended, 1, {1, 1});
        if (f % 5 == 0) mutate();  // keeps the mix going when removals have thinned it out
        frames(1);
        // Each node is freed once, and nothing freed is still in the tree.
        for (; checked < destroyed.size(); ++checked)
            ASSERT_TRUE(freed.insert(destroyed[checked]).second) << destroyed[checked] << " freed twice";
        std::vector<Node*> all;
        collectDrawOrder(scene, all, true);
        for (Node* n : all) {
            if (auto* logged = dynamic_cast<LoggedNode*>(n)) {
                ASSERT_FALSE(freed.count("~" + logged->id)) << logged->id << " is in the tree after it was freed";
            }
        }
    }
    std::printf("churn: %d changes, %zu nodes freed\n", calls, destroyed.size());
    EXPECT_GT(calls, 500) << "the mix must really have run";
    EXPECT_GT(destroyed.size(), 50u) << "nodes must really have been freed along the way";

    // Once the scene is gone, every node the mix made has been freed, each exactly once, except
    // those taken out without cleanup, whose own actions may still hold them.
    stopped = true;
    scene = Scene::create();
    engine.director().replaceScene(scene);
    frames(3);
    std::set<std::string> all(destroyed.begin(), destroyed.end());
    EXPECT_EQ(all.size(), destroyed.size()) << "a node freed twice";
    for (int i = 0; i < made; ++i) {
        const std::string id = std::string("n").append(std::to_string(i));
        if (all.count("~" + id)) continue;
        EXPECT_TRUE(keptAlive.count(id)) << id << " outlived its scene";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Churn, ::testing::Values(1u, 2u, 77u, 12345u),
                         [](const ::testing::TestParamInfo<uint64_t>& info) { return "seed_" + std::to_string(info.param); });

}  // namespace
