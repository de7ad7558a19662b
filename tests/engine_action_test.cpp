// Actions: exact tick timing of every kind, composites handing leftover ticks on, easing
// curves, frame animations, and actions that stop or remove their own node mid-step.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine_fixture.h"

using namespace eng;

namespace {

// How many frames a fresh action runs until the node has no action left, and the value a probe
// reads at a chosen frame and at the end.
struct TimingCase {
    // Becomes part of the test's name through the generator at the end of the suite, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    // Node and action come from factories because the table is built when the tests are
    // registered, before a fixture has made its engine.
    std::function<Node*()> makeNode;
    std::function<Action*()> makeAction;
    // A frame is 1000 ticks and a second 60000. A duration that ends inside a frame counts that
    // whole frame: 0.07 s is 4200 ticks, so 5 frames. Instant actions still need 1.
    int framesToFinish;
    // Must lie from 1 to framesToFinish, or the loop never reads the probe.
    int probeFrame;
    std::function<float(Node*)> probe;
    float atProbe;
    float atEnd;
};

Node* plainNode() { return Node::create(); }
Node* barNode() { return ProgressBar::create(Sprite::create()); }

class ActionTiming : public EngineTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ActionTiming, FinishesOnItsExactFrameWithItsExactEndValue) {
    const TimingCase& c = GetParam();
    Scene* scene = runScene();
    Node* n = c.makeNode();
    scene->addChild(n);
    n->runAction(c.makeAction());
    // The check before each frame catches an action that ends early and the one after the loop an
    // action that ends late; together they pin the finish to a single frame.
    for (int f = 1; f <= c.framesToFinish; ++f) {
        ASSERT_EQ(n->getNumberOfRunningActions(), 1) << "ended early, before frame " << f;
        frames(1);
        if (f == c.probeFrame) {
            EXPECT_NEAR(c.probe(n), c.atProbe, 1e-3) << "at frame " << f;
        }
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 0) << "still running after its duration";
    EXPECT_EQ(c.probe(n), c.atEnd);  // exactly, not nearly
}

float posX(Node* n) { return n->getPosition().x; }
float scaleX(Node* n) { return n->getScaleX(); }
float scaleY(Node* n) { return n->getScaleY(); }
float rotation(Node* n) { return n->getRotation(); }
float opacity(Node* n) { return n->getOpacity(); }
// The cast holds only for nodes made by barNode, so this probe must be paired with that factory.
float percent(Node* n) { return static_cast<ProgressBar*>(n)->getPercentage(); }
float visible(Node* n) { return n->isVisible() ? 1 : 0; }

INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionTiming,
    ::testing::Values(
        TimingCase{"moveTo_quarter_second", plainNode, [] { return moveTo(0.25f, {100, 0}); }, 15, 1, posX, 100.0f / 15, 100},
        TimingCase{"moveBy_from_current", [] { Node* n = Node::create(); n->setPosition(10, 0); return n; },
                   [] { return moveBy(0.5f, {-30, 0}); }, 30, 15, posX, -5, -20},
        TimingCase{"scaleTo_tenth", plainNode, [] { return scaleTo(0.1f, 2); }, 6, 3, scaleX, 1.5f, 2},
        TimingCase{"scaleTo_xy", plainNode, [] { return scaleTo(0.1f, 1, 0); }, 6, 3, scaleY, 0.5f, 0},
        TimingCase{"scaleBy_multiplies", [] { Node* n = Node::create(); n->setScale(0.5f); return n; },
                   [] { return scaleBy(0.2f, 3); }, 12, 6, scaleX, 1.0f, 1.5f},
        TimingCase{"rotateBy", plainNode, [] { return rotateBy(0.5f, 90); }, 30, 10, rotation, 30, 90},
        TimingCase{"rotateTo_short_way", [] { Node* n = Node::create(); n->setRotation(350); return n; },
                   [] { return rotateTo(0.2f, 10); }, 12, 6, rotation, 360, 10},
        TimingCase{"fadeOut", plainNode, [] { return fadeOut(0.25f); }, 15, 1, opacity, 238, 0},
        TimingCase{"fadeTo_254", [] { Node* n = Node::create(); n->setOpacity(0); return n; },
                   [] { return fadeTo(0.1f, 254); }, 6, 3, opacity, 127, 254},
        TimingCase{"delay_not_whole_frames", plainNode, [] { return delay(0.07f); }, 5, 4, posX, 0, 0},
        TimingCase{"progressFromTo", barNode, [] { return progressFromTo(0.2f, 0, 100); }, 12, 6, percent, 50, 100},
        TimingCase{"hide_is_instant", plainNode, [] { return hide(); }, 1, 1, visible, 0, 0},
        TimingCase{"zero_duration_move_lands", plainNode, [] { return moveTo(0, {7, 0}); }, 1, 1, posX, 7, 7},
        TimingCase{"eased_scale_overshoots_then_lands", plainNode,
                   [] { return easeBackOut(scaleTo(0.1f, 0)); }, 6, 3, scaleX, 1 - 1.0876975f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- composites: leftover ticks are handed on ---------------------------------------------------

struct Clocked : EngineTest {
    std::vector<Ticks> at;  // scheduler time of each callback
    // Makes a new action on each call, so several marks can stand in one sequence. The time noted
    // is that of the frame being run, not the exact tick at which the part before it ended.
    Action* mark() {
        return callFunc([this] { at.push_back(engine.scheduler().now()); });
    }
};

TEST_F(Clocked, SequenceOfDelaysDoesNotDriftAtFrameBoundaries) {
    Node* n = runScene();
    // 0.07 s = 4200 ticks: the parts end mid-frame; each must start where the last one ended.
    n->runAction(sequence({delay(0.07f), mark(), delay(0.07f), mark(), delay(0.07f), mark()}));
    frames(20);
    // If each delay started at the frame boundary instead, the marks would come at 5000, 10000 and
    // 15000.
    EXPECT_EQ(at, (std::vector<Ticks>{5000, 9000, 13000}));  // frames holding 4200, 8400, 12600
}

TEST_F(Clocked, InstantPartsRunInTheFrameTheTimedPartEnds) {
    Node* n = runScene();
    // The zero delay between the marks must not cost a frame: all three marks share the frame at
    // 15000.
    n->runAction(sequence({delay(0.25f), mark(), mark(), delay(0), mark()}));
    frames(14);
    EXPECT_TRUE(at.empty());
    frames(1);
    EXPECT_EQ(at, (std::vector<Ticks>{15000, 15000, 15000}));
}

TEST_F(Clocked, RepeatRestartsOnTheExactTick) {
    Node* n = runScene();
    // The first round ends at 4200 inside the frame at 5000, and the 800 ticks left over count
    // toward the second round. The times therefore match those of the written-out sequence above.
    n->runAction(repeat(sequence({delay(0.07f), mark()}), 3));
    frames(30);
    EXPECT_EQ(at, (std::vector<Ticks>{5000, 9000, 13000}));
    EXPECT_FALSE(n->isRunningActions());
}

TEST_F(Clocked, RepeatForeverKeepsTheSamePace) {
    Node* n = runScene();
    // Rounding each round up to 5 whole frames would give only 12 marks in 60 frames, so the count
    // below shows whether leftover ticks are kept.
    n->runAction(repeatForever(sequence({delay(0.07f), mark()})));
    frames(60);
    ASSERT_EQ(at.size(), 14u);  // 60000 / 4200
    EXPECT_EQ(at.back(), 59000);  // the frame holding 14 × 4200 = 58800
    EXPECT_TRUE(n->isRunningActions());
}

TEST_F(Clocked, RepeatForeverOfAnInstantRunsOncePerFrame) {
    Node* n = runScene();
    // An instant uses up no ticks, so repeating it for as long as ticks remain would never leave
    // the frame; one run per frame is the limit.
    n->runAction(repeatForever(mark()));
    frames(3);
    EXPECT_EQ(at, (std::vector<Ticks>{1000, 2000, 3000}));
}

TEST_F(Clocked, SpawnLastsAsLongAsItsLongestPart) {
    Node* n = runScene();
    // All parts start together. The fade ends at frame 3 and the move at frame 6, and both hold
    // their end values while the delay keeps the spawn alive until frame 15; only then does the
    // mark run.
    n->runAction(sequence({spawn({moveTo(0.1f, {60, 0}), delay(0.25f), fadeTo(0.05f, 10)}), mark()}));
    frames(6);
    EXPECT_EQ(n->getPositionX(), 60);
    EXPECT_EQ(n->getOpacity(), 10);
    EXPECT_TRUE(at.empty());
    frames(9);
    EXPECT_EQ(at, (std::vector<Ticks>{15000}));
}

TEST_F(Clocked, RepeatZeroTimesAndEmptyCompositesEndAtOnce) {
    Node* n = runScene();
    // Repeating zero times skips the one-second delay altogether, and the empty composites take no
    // ticks, so the mark is reached within the first frame.
    n->runAction(sequence({repeat(delay(1), 0), sequence(std::vector<Action*>{}), spawn(std::vector<Action*>{}), mark()}));
    frames(1);
    EXPECT_EQ(at, (std::vector<Ticks>{1000}));
}

TEST_F(Clocked, DurationsAddUp) {
    // Durations are in ticks. A sequence adds its parts, with an instant counting as 0; a spawn
    // takes its longest part, and a repeat multiplies. The empty callback is never run, as only
    // the duration is asked for.
    EXPECT_EQ(sequence({delay(0.07f), moveTo(0.25f, {}), callFunc({})})->duration(), 4200 + 15000);
    EXPECT_EQ(spawn({delay(0.07f), delay(0.25f)})->duration(), 15000);
    EXPECT_EQ(repeat(delay(0.07f), 3)->duration(), 12600);
}

TEST_F(Clocked, ActionStartedInACallbackTimesFromThatMoment) {
    Node* n = runScene();
    Node* other = Node::create();
    n->addChild(other);
    // Started at 5000 during the actions pass: 0.1 s later is 11000, not 10000 or 12000.
    n->runAction(sequence({delay(0.07f), callFunc([&] { other->runAction(sequence({delay(0.1f), mark()})); })}));
    frames(12);
    EXPECT_EQ(at, (std::vector<Ticks>{11000}));
}

// --- easing -------------------------------------------------------------------------------------------

struct EaseCase { float t, in, out, inOut; };

TEST(EaseCurves, BackCurvesHitTheirKnownValues) {
    const EaseCase cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.25f, -0.0641366f, 0.8174097f, -0.0996818f},
        {0.5f, -0.0876975f, 1.0876975f, 0.5f},
        {0.75f, 0.1825903f, 1.0641366f, 1.0996818f},
        {1.0f, 1.0f, 1.0f, 1.0f},
    };
    // The curves leave the range 0 to 1 on purpose of their shape: in dips below 0 near the start
    // and out rises above 1 near the end. The two mirror each other, as with in(0.25) = -0.0641366
    // and out(0.75) = 1.0641366.
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(easeBackInCurve(c.t), c.in, 1e-5);
        EXPECT_NEAR(easeBackOutCurve(c.t), c.out, 1e-5);
        EXPECT_NEAR(easeBackInOutCurve(c.t), c.inOut, 1e-5);
    }
    // Ends are exact, so an eased action lands on its target value.
    EXPECT_EQ(easeBackInCurve(1), 1.0f);
    EXPECT_EQ(easeBackInOutCurve(1), 1.0f);
    // The two halves of the curve mirror each other around the middle: at 0.25 the sum is
    // -0.0996818 + 1.0996818. The step of 0.125 is exact in binary, so the loop really includes t
    // = 1.
    for (float t = 0; t <= 1; t += 0.125f) EXPECT_NEAR(easeBackInOutCurve(t) + easeBackInOutCurve(1 - t), 1, 1e-5);
}

TEST_F(EngineTest, EaseOfSomethingUntimedRunsItPlain) {
    Node* n = runScene();
    int calls = 0;
    // A sequence has no single progress value to bend, so the ease has no effect on it: the
    // 3000-tick delay still ends in frame 3 and the callback runs once.
    n->runAction(easeBackInOut(sequence({delay(0.05f), callFunc([&] { ++calls; })})));
    frames(3);
    EXPECT_EQ(calls, 1);
}

// --- frame animations ------------------------------------------------------------------------------------

struct AnimateTest : EngineTest {
    Animation* anim = nullptr;
    Sprite* sprite = nullptr;
    void SetUp() override {
        Scene* s = runScene();
        sprite = Sprite::create();
        s->addChild(sprite);
        anim = Animation::create(0.07f);  // 4200 ticks a frame
        for (const char* f : {"f1.png", "f2.png", "f3.png"}) anim->addFrame(f);
    }
    // Reads the picture after each frame, so index i holds what was on show at (i + 1) * 1000
    // ticks; index 12, for example, is time 13000.
    std::vector<std::string> shownEachFrame(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            frames(1);
            out.push_back(sprite->getTextureFile());
        }
        return out;
    }
};

TEST_F(AnimateTest, EachPictureHoldsForItsDelayInExactTicks) {
    sprite->runAction(animate(anim));
    // Frames hold 1000..4199, 4200..8399, 8400..12599 ticks.
    EXPECT_EQ(shownEachFrame(13), (std::vector<std::string>{"f1.png", "f1.png", "f1.png", "f1.png", "f2.png", "f2.png",
                                                            "f2.png", "f2.png", "f3.png", "f3.png", "f3.png", "f3.png",
                                                            "f3.png"}));
    // Three pictures of 4200 ticks end at 12600, inside the 13th frame, so the action is already
    // gone there.
    EXPECT_FALSE(sprite->isRunningActions());
}

TEST_F(AnimateTest, ReverseAndRestore) {
    sprite->runAction(sequence({animate(anim), animateReverse(anim, true)}));
    // The reverse begins at 12600, not at 13000: f3 holds until 16800, f2 until 21000 and f1 until
    // 25200. That last tick falls in frame 26, where the restore takes place, hence 26 pictures.
    std::vector<std::string> seen = shownEachFrame(26);
    EXPECT_EQ(seen[12], "f3.png");  // forward ends on its last frame at 12600
    EXPECT_EQ(seen[13], "f3.png");  // reverse starts on f3
    EXPECT_EQ(seen[17], "f2.png");
    EXPECT_EQ(seen[25], "f3.png");  // restore: back to the reverse's own first picture
    EXPECT_FALSE(sprite->isRunningActions());
}

TEST_F(AnimateTest, EmptyAnimationEndsAtOnce) {
    // Set beforehand to show that an animation without pictures leaves the sprite's own texture in
    // place.
    sprite->setTexture("keep.png");
    sprite->runAction(animate(Animation::create(0.05f)));
    frames(1);
    EXPECT_FALSE(sprite->isRunningActions());
    EXPECT_EQ(sprite->getTextureFile(), "keep.png");
}

// --- actions that stop or remove their own node -------------------------------------------------------------

TEST_F(EngineTest, CallbackStoppingItsOwnSequenceEndsIt) {
    Node* n = runScene();
    int after = 0;
    // Without the stop, the second callback would run in the same frame as the first, and the
    // one-second delay would keep the sequence alive past the three frames. Both checks below
    // therefore depend on the stop taking effect within the step.
    n->runAction(sequence({callFunc([n] { n->stopAllActions(); }), callFunc([&] { ++after; }), delay(1)}));
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(n->isRunningActions());
}

TEST_F(EngineTest, CallbackReplacingItsOwnActionStartsTheNewOneNextFrame) {
    Node* n = runScene();
    int firstTail = 0;
    n->runAction(sequence({callFunc([n] {
                               // The order matters: stopping after starting the move would end the
                               // move as well.
                               n->stopAllActions();
                               n->runAction(moveTo(0.05f, {30, 0}));
                           }),
                           callFunc([&] { ++firstTail; })}));
    frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    EXPECT_EQ(n->getPositionX(), 0);  // not stepped in the frame that started it
    // The move lasts 3000 ticks and its first step comes in the frame after the callback, so it
    // lands in the fourth frame overall.
    frames(3);
    EXPECT_EQ(n->getPositionX(), 30);
    EXPECT_EQ(firstTail, 0);
}

TEST_F(EngineTest, NodeRemovedByItsOwnActionLivesUntilTheFrameEnds) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    LoggedNode* n = LoggedNode::make(&log, "n");
    scene->addChild(n);
    int tagSeen = 0, tail = 0;
    n->setTag(42);
    // Removal cleans up the node's actions at once. That ends this sequence before its callback
    // and also stops the action started next, although both would have been due in the same frame.
    n->runAction(sequence({removeSelf(), callFunc([&] { ++tail; })}));
    n->runAction(sequence({delay(0), callFunc([&] {
                               n->removeFromParent();
                               tagSeen = n->getTag();  // still a valid node inside the callback
                               log.push_back("callback done");
                           })}));
    frames(1);
    EXPECT_EQ(tail, 0) << "cleanup stops the rest of the sequence";
    EXPECT_EQ(tagSeen, 0) << "the second action was stopped by the first one's cleanup";
    // Only the destructor's entry is there: the second callback never ran, so it logged nothing.
    // The node is gone by now, and the checks use just the scene and the locals.
    EXPECT_EQ(log, (std::vector<std::string>{"~n"}));
    EXPECT_EQ(scene->getChildren().size(), 0u);
}

TEST_F(EngineTest, CallbackRemovingItsNodeMayStillUseIt) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    LoggedNode* n = LoggedNode::make(&log, "n");
    scene->addChild(n);
    n->setTag(7);
    int tagSeen = 0;
    n->runAction(callFunc([&] {
        // The removal takes the node out of the scene, but its destruction waits for the end of
        // the frame, so the tag can still be read on the next line.
        n->removeFromParent();
        tagSeen = n->getTag();
        log.push_back("callback done");
    }));
    frames(1);
    EXPECT_EQ(tagSeen, 7);
    // The order of the entries is the point: the callback finishes before the destructor runs.
    // After this frame n must not be used.
    EXPECT_EQ(log, (std::vector<std::string>{"callback done", "~n"}));
}

TEST_F(EngineTest, StopByTagStopsOnlyThoseActions) {
    Node* n = runScene();
    Action* a = n->runAction(moveTo(1, {100, 0}));
    a->setTag(5);
    Action* b = n->runAction(fadeOut(1));
    b->setTag(6);
    EXPECT_EQ(n->getActionByTag(5), a);
    // Lets both actions take a step first, so the stop hits a move that is already under way.
    frames(1);
    n->stopActionByTag(5);
    EXPECT_EQ(n->getActionByTag(5), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    // Read after the stop, as the move has already shifted the node in the first frame. Five more
    // frames must leave this value alone while the fade goes on lowering the opacity.
    float x = n->getPositionX();
    frames(5);
    EXPECT_EQ(n->getPositionX(), x);
    EXPECT_LT(n->getOpacity(), 255);
}

TEST_F(EngineTest, ActionsCloneIntoIndependentCopies) {
    Scene* s = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    s->addChild(a);
    s->addChild(b);
    Action* original = sequence({moveBy(0.1f, {10, 0}), moveBy(0.1f, {0, 10})});
    a->runAction(original);
    // The clone is taken before a frame is stepped. Each copy keeps its own progress and starting
    // position, so both nodes cover the two 6-frame moves in the same 12 frames.
    b->runAction(original->clone());
    frames(12);
    EXPECT_EQ(a->getPosition(), Vec2(10, 10));
    EXPECT_EQ(b->getPosition(), Vec2(10, 10));
}

}  // namespace

namespace {

TEST_F(EngineTest, OneActionCannotRunTwiceAtOnce) {
    Scene* s = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    s->addChild(a);
    s->addChild(b);
    Action* move = moveBy(0.1f, {10, 0});
    move->retain();  // kept past the frames below
    a->runAction(move);
    b->runAction(move);  // refused: it would be stepped twice a frame
    frames(6);
    EXPECT_EQ(a->getPositionX(), 10);
    EXPECT_EQ(b->getPositionX(), 0);
    // The action takes its start from the new node's current position, so b goes from 0 to 10 and
    // nothing is carried over from a.
    b->runAction(move);  // finished: may run again
    frames(6);
    EXPECT_EQ(b->getPositionX(), 10);
    // Balances the retain above, which kept the action alive between its two runs.
    move->release();
}

}  // namespace
