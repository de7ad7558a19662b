// Input routing: topmost node first, disabled and removed listeners skipped, listeners that
// remove their own node, touch tracking across phases, and the back key.
#include <gtest/gtest.h>

#include "tests/engine_fixture.h"

using namespace eng;

namespace {

// Queues touches and keys, steps a frame to deliver them, and reads from `log` who heard what and
// in which order. `listen` attaches a listener that writes its name and the phase, and `child`
// builds the tree whose draw order decides who is asked first. Queued events wait until
// `stepFrame`, so nothing is logged before `frames` is called. `tap` sends only the start of touch
// 1 and never its end.
struct InputTest : EngineTest {
    Scene* scene = nullptr;
    std::vector<std::string> log;
    void SetUp() override { scene = runScene(); }
    TouchListener* listen(Node* node, const std::string& who) {
        TouchListener* l = TouchListener::create();
        // `who` is captured by value because the handler outlives this call; `this` is enough for
        // `log`, which belongs to the fixture.
        l->onTouchesBegan = [this, who](const std::vector<Touch>& t) { log.push_back(who + " began"); };
        l->onTouchesMoved = [this, who](const std::vector<Touch>& t) { log.push_back(who + " moved"); };
        l->onTouchesEnded = [this, who](const std::vector<Touch>& t) { log.push_back(who + " ended"); };
        engine.input().addTouchListener(l, node);
        return l;
    }
    Node* child(Node* parent, int z, const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n;
    }
    void tap(Vec2 at = {5, 5}) {
        engine.input().queueTouch(TouchPhase::Began, 1, at);
        frames(1);
    }
};

// The order is the reverse of drawing. The banner's global z beats all local z, and the popup at
// 10 covers the whole board subtree at 0, so the piece's 5 counts only within the board. Children
// come before their parent, which puts the scene last. Listeners are added in another order, so
// the result can't come from registration.
TEST_F(InputTest, TopmostNodeIsOfferedTheTouchFirstAndEveryoneGetsIt) {
    Node* board = child(scene, 0, "board");
    Node* popup = child(scene, 10, "popup");
    Node* shopOverBoard = child(board, 5, "piece");
    Node* banner = child(scene, 0, "banner");
    banner->setGlobalZOrder(1);  // drawn above everything
    listen(board, "board");
    listen(shopOverBoard, "piece");
    listen(popup, "popup");
    listen(banner, "banner");
    listen(scene, "scene");
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"banner began", "popup began", "piece began", "board began", "scene began"}));
}

// Within one node the order is that of registration and isn't reversed like the draw order.
TEST_F(InputTest, ListenersOfOneNodeKeepTheirOrder) {
    listen(scene, "first");
    listen(scene, "second");
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"first began", "second began"}));
}

TEST_F(InputTest, DisabledListenerIsSkippedEvenWhenDisabledMidDelivery) {
    Node* top = child(scene, 2, "top");
    Node* low = child(scene, 1, "low");
    TouchListener* lowListener = listen(low, "low");
    TouchListener* topListener = TouchListener::create();
    topListener->onTouchesBegan = [&](const std::vector<Touch>&) {
        log.push_back("top began");
        // `low` is next in the same delivery, so the enabled flag has to be read just before each
        // call, not when the receivers are gathered.
        lowListener->setEnabled(false);  // like set_touch_off from a popup's handler
    };
    engine.input().addTouchListener(topListener, top);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"top began"}));
    lowListener->setEnabled(true);
    topListener->setEnabled(false);
    log.clear();
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"low began"}));
}

// The node must outlive its own handler, which reads `popup` after removing it. By the end of the
// frame it has been freed, and delivery still goes on to the scene's listener.
TEST_F(InputTest, ListenerRemovingItsOwnNode) {
    std::vector<std::string> destroyed;
    LoggedNode* popup = LoggedNode::make(&destroyed, "popup");
    scene->addChild(popup, 5);
    TouchListener* l = TouchListener::create();
    l->onTouchesBegan = [&](const std::vector<Touch>&) {
        popup->removeFromParent();
        log.push_back(popup->getParent() ? "still attached" : "closed");
    };
    engine.input().addTouchListener(l, popup);
    listen(scene, "scene");
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"closed", "scene began"}));
    EXPECT_EQ(destroyed, (std::vector<std::string>{"~popup"}));
    log.clear();
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"scene began"}));
}

// `low` would be next for this same touch. Delivery must notice that it has left the tree and skip
// it.
TEST_F(InputTest, ListenerRemovingTheNextListenersNode) {
    Node* top = child(scene, 2, "top");
    Node* low = child(scene, 1, "low");
    listen(low, "low");
    TouchListener* l = TouchListener::create();
    l->onTouchesBegan = [&](const std::vector<Touch>&) { low->removeFromParent(); };
    engine.input().addTouchListener(l, top);
    tap();
    EXPECT_TRUE(log.empty());
}

// Having a listener isn't enough: a node that was never attached and one that was detached both
// stay silent, because neither is reached from the running scene.
TEST_F(InputTest, NodesOutsideTheRunningSceneHearNothing) {
    Node* loose = Node::create();
    listen(loose, "loose");
    Node* detached = child(scene, 0, "detached");
    listen(detached, "detached");
    detached->removeFromParent(false);  // no cleanup: the listener stays but the node is away
    tap();
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, TouchKeepsItsStartThroughMovesAndEnds) {
    std::vector<Touch> seen;
    TouchListener* l = TouchListener::create();
    // One handler serves all three phases, so `seen` holds the touches in delivery order across
    // phases.
    l->onTouchesBegan = l->onTouchesMoved = l->onTouchesEnded = [&](const std::vector<Touch>& t) {
        seen.insert(seen.end(), t.begin(), t.end());
    };
    engine.input().addTouchListener(l, scene);
    Input& in = engine.input();
    in.queueTouch(TouchPhase::Moved, 3, {1, 1});  // never went down: dropped
    in.queueTouch(TouchPhase::Began, 1, {10, 20});
    in.queueTouch(TouchPhase::Began, 2, {300, 300});
    in.queueTouch(TouchPhase::Moved, 1, {10, 35});
    in.queueTouch(TouchPhase::Ended, 1, {10, 40});
    in.queueTouch(TouchPhase::Ended, 1, {10, 40});  // already ended: dropped
    frames(1);
    // Six events go in and two are dropped, leaving start 1, start 2, move 1 and end 1. The
    // assertion stops the test here if the count is wrong, since the lines below index into
    // `seen`.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].id, 1);
    EXPECT_EQ(seen[2].location, Vec2(10, 35));
    // The start stays at (10, 20) while the location moves on to (10, 35) and then (10, 40).
    EXPECT_EQ(seen[2].startLocation, Vec2(10, 20));
    EXPECT_EQ(seen[3].getLocation(), Vec2(10, 40));
    EXPECT_EQ(seen[3].startLocation, Vec2(10, 20));
    EXPECT_EQ(seen[1].id, 2);
}

// A key released while the listener is disabled is lost, not held back: after enabling, only the
// two newly queued keys arrive.
TEST_F(InputTest, BackKeyReachesEnabledKeyListeners) {
    std::vector<KeyCode> keys;
    KeyListener* k = KeyListener::create();
    k->onKeyReleased = [&](KeyCode c) { keys.push_back(c); };
    engine.input().addKeyListener(k, scene);
    k->setEnabled(false);
    engine.input().queueKeyRelease(KeyCode::Back);
    frames(1);
    EXPECT_TRUE(keys.empty());
    k->setEnabled(true);
    engine.input().queueKeyRelease(KeyCode::Back);
    engine.input().queueKeyRelease(KeyCode::Other);
    frames(1);
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Other}));
}

TEST_F(InputTest, CleanupRemovesListeners) {
    Node* popup = child(scene, 3, "popup");
    listen(popup, "popup");
    EXPECT_EQ(engine.input().touchListenersOf(popup).size(), 1u);
    popup->removeFromParent(true);
    // Checked before any frame runs, so cleanup must drop the listener at once.
    EXPECT_TRUE(engine.input().touchListenersOf(popup).empty());
    tap();
    EXPECT_TRUE(log.empty());
}

}  // namespace

namespace {

// All three events are delivered in one frame, and the first one swaps the scene. The end of touch
// 1 is dropped since that touch began in the old scene, while touch 2 starts afresh and reaches
// the new one.
TEST_F(InputTest, EventsAfterASceneChangeInAListenerGoToTheNewScene) {
    Scene* next = Scene::create();
    listen(next, "next");
    TouchListener* l = TouchListener::create();
    l->onTouchesBegan = [&](const std::vector<Touch>&) { engine.director().replaceScene(next); };
    l->onTouchesEnded = [&](const std::vector<Touch>&) { log.push_back("old scene ended"); };
    engine.input().addTouchListener(l, scene);
    engine.input().queueTouch(TouchPhase::Began, 1, {5, 5});
    engine.input().queueTouch(TouchPhase::Ended, 1, {5, 5});
    engine.input().queueTouch(TouchPhase::Began, 2, {5, 5});
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"next began"})) << "no stray end of a touch the new scene never saw";
}

// "old" is registered first, so it logs the start before the second listener begins the fade. The
// end queued behind it then finds no running scene and goes to nobody.
TEST_F(InputTest, EventsQueuedWhenAFadeStartsAreDropped) {
    listen(scene, "old");
    TouchListener* l = TouchListener::create();
    l->onTouchesBegan = [&](const std::vector<Touch>&) { engine.director().replaceScene(Scene::create(), 0.5f); };
    engine.input().addTouchListener(l, scene);
    engine.input().queueTouch(TouchPhase::Began, 1, {5, 5});
    engine.input().queueTouch(TouchPhase::Ended, 1, {5, 5});
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"old began"}));
}

}  // namespace
