// The scheduler: pass order, keyed timers replacing pending ones, exact repeat timing, and
// callbacks that schedule, unschedule or remove things while a pass runs.
#include <gtest/gtest.h>

#include "tests/engine_fixture.h"

using namespace eng;

namespace {

// A node that logs each update and then runs an optional hook, so a test can act from inside the
// update pass. Create it through make, since update writes through out without a null check.
struct Recorder : Node {
    std::vector<std::string>* out = nullptr;
    static Recorder* make(std::vector<std::string>* out) {
        auto* r = new Recorder();
        r->out = out;
        return autoreleased(r);
    }
    void update(float dt) override {
        out->push_back("update");
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;
};

// The lists log and at grow together: entry i of at is the scheduler time when entry i of log ran.
// Time is in ticks, 1000 to a frame and 60000 to a second.
struct SchedulerTest : EngineTest {
    std::vector<std::string> log;
    std::vector<Ticks> at;
    Scene* scene = nullptr;
    void SetUp() override { scene = runScene(); }
    std::function<void()> stamp(std::string what) {
        return [this, what] {
            log.push_back(what);
            at.push_back(engine.scheduler().now());
        };
    }
};

// The three are registered in the reverse of the expected order, so the result shows the pass
// order and not the order of registration.
TEST_F(SchedulerTest, FrameRunsActionsThenUpdatesThenTimers) {
    Recorder* r = Recorder::make(&log);
    scene->addChild(r);
    r->schedule(stamp("timer"), 0, Node::kRepeatForever, 0, "t");
    r->scheduleUpdate();
    r->runAction(repeatForever(callFunc(stamp("action"))));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"action", "update", "timer", "action", "update", "timer"}));
}

// The second call is made at 10000 and is due 30000 later, at 40000. The run goes on to 90000,
// past the 60000 at which the first would have fired had it survived.
TEST_F(SchedulerTest, ScheduleOnceUnderAPendingKeyReplacesIt) {
    scene->scheduleOnce(stamp("first"), 1.0f, "gotoHome");
    frames(10);
    scene->scheduleOnce(stamp("second"), 0.5f, "gotoHome");  // from 10000: due at 40000
    frames(80);
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
    EXPECT_EQ(at, (std::vector<Ticks>{40000}));
}

// A key belongs to one node, so equal names on two nodes do not replace each other. All three are
// due at 6000 and fire in the order they were scheduled.
TEST_F(SchedulerTest, KeysAreSeparatePerNodeAndPerName) {
    Node* other = Node::create();
    scene->addChild(other);
    scene->scheduleOnce(stamp("a"), 0.1f, "k");
    other->scheduleOnce(stamp("b"), 0.1f, "k");
    scene->scheduleOnce(stamp("c"), 0.1f, "j");
    frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(scene->isScheduled("k"));
}

TEST_F(SchedulerTest, RepeatingTimerFiresRepeatPlusOneTimesOnItsOwnClock) {
    // First after 0.05 s, then every 0.07 s (4200 ticks, not a whole frame), 3 times in all.
    scene->schedule(stamp("t"), 0.07f, 2, 0.05f, "pulse");
    frames(30);
    // Each due time is counted from the previous due time and not from the frame that served it.
    // Counting from 8000 would make the third due at 12200 and push it to 13000.
    EXPECT_EQ(at, (std::vector<Ticks>{3000, 8000, 12000}));  // due 3000, 7200, 11400
    EXPECT_FALSE(scene->isScheduled("pulse"));
}

TEST_F(SchedulerTest, NoDelayMeansFirstAfterOneInterval) {
    scene->schedule(stamp("t"), 0.1f, Node::kRepeatForever, 0, "every");
    frames(13);
    EXPECT_EQ(at, (std::vector<Ticks>{6000, 12000}));
}

// A frame may fire the same timer more than once: the first frame covers the due time 600, the
// second both 1200 and 1800. In all, 60000 / 600 = 100.
TEST_F(SchedulerTest, ShortIntervalCatchesUpWithinAFrame) {
    int fired = 0;
    scene->schedule([&] { ++fired; }, 0.01f, Node::kRepeatForever, 0, "fast");  // 600 ticks
    frames(60);
    EXPECT_EQ(fired, 100);
}

TEST_F(SchedulerTest, IntervalZeroIsEveryFrameAndDelayZeroIsTheNextFrame) {
    scene->schedule(stamp("poll"), 0, Node::kRepeatForever, 0, "poll");
    frames(3);
    EXPECT_EQ(at, (std::vector<Ticks>{1000, 2000, 3000}));
    at.clear();
    scene->scheduleOnce(stamp("soon"), 0, "soon");
    frames(1);
    // "soon" was scheduled after "poll", so it comes last in the same frame.
    EXPECT_EQ(log.back(), "soon");
}

// The finished timer has to give up its key before its callback runs. If the key were cleared
// afterwards, the timer just scheduled under it would be lost and runs would stop at 1.
TEST_F(SchedulerTest, TimerReschedulingItselfUnderItsKeyIsNotLost) {
    int runs = 0;
    std::function<void()> tick = [&] {
        ++runs;
        if (runs < 3) scene->scheduleOnce(tick, 0.1f, "again");
    };
    scene->scheduleOnce(tick, 0.1f, "again");
    frames(40);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(scene->isScheduled("again"));
}

// The outer timer fires at 3000. The inner one has no delay but must not join the pass that is
// running, or a callback that keeps rescheduling itself at 0 would never let the frame end.
TEST_F(SchedulerTest, TimerAddedDuringThePassWaitsForTheNextFrame) {
    scene->scheduleOnce([&] { scene->scheduleOnce(stamp("inner"), 0, "inner"); }, 0.05f, "outer");
    frames(3);
    EXPECT_TRUE(at.empty());
    frames(1);
    EXPECT_EQ(at, (std::vector<Ticks>{4000}));
}

// Both are due in the same pass, so being due is not enough: the second must still be scheduled
// when its turn comes.
TEST_F(SchedulerTest, UnscheduledLaterInTheSamePassNeverFires) {
    scene->scheduleOnce([&] { scene->unschedule("second"); }, 0.1f, "first");
    scene->scheduleOnce(stamp("second"), 0.1f, "second");
    frames(10);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, CancelThenRescheduleWithinOneCallback) {
    // The game's set_touch_off: cancel a pending set_touch_on, schedule it again after t.
    auto touchOff = [&](float t) {
        scene->unschedule("set_touch_on");
        scene->scheduleOnce(stamp("on"), t, "set_touch_on");
    };
    touchOff(0.5f);
    // At 12000 this cancels the timer due at 30000 and sets a new one 15000 later. The run
    // continues to 40000, so a leftover of the old timer would show up as a second entry.
    scene->scheduleOnce([&] { touchOff(0.25f); }, 0.2f, "slide");  // at 12000: due 27000
    frames(40);
    EXPECT_EQ(at, (std::vector<Ticks>{27000}));
}

// The first callback detaches the node that owns the next timer in the pass. That timer must be
// skipped, and the node must be gone by the end of the frame.
TEST_F(SchedulerTest, RemovingANodeWhoseTimerIsNextInThePass) {
    std::vector<std::string> destroyed;
    LoggedNode* victim = LoggedNode::make(&destroyed, "victim");
    scene->addChild(victim);
    scene->scheduleOnce([&] { victim->removeFromParent(); }, 0.1f, "kill");
    victim->scheduleOnce(stamp("victim timer"), 0.1f, "mine");
    frames(6);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(destroyed, (std::vector<std::string>{"~victim"}));
}

TEST_F(SchedulerTest, UpdateUnschedulingItselfAndRemovingItsNode) {
    Recorder* r = Recorder::make(&log);
    scene->addChild(r);
    r->scheduleUpdate();
    // The hook is stored in r and still reads r after detaching it, so the node has to stay alive
    // until its update returns.
    r->onUpdate = [&] {
        r->unscheduleUpdate();
        r->removeFromParent();
        log.push_back(r->getParent() ? "attached" : "detached");
    };
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "detached"}));
}

// A scheduled timer holds a reference to its node. That alone keeps this one alive after the pool
// lets go, so forgetting to unschedule keeps a parentless node forever.
TEST_F(SchedulerTest, ScheduledNodeOutsideAnyTreeIsKeptAliveUntilUnscheduled) {
    std::vector<std::string> destroyed;
    LoggedNode* loose = LoggedNode::make(&destroyed, "loose");
    loose->schedule(stamp("loose"), 0, Node::kRepeatForever, 0, "k");
    frames(2);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(log.size(), 2u);
    loose->unschedule("k");
    frames(1);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"~loose"}));
}

// The timer is due at 6000. Scene time stops at 3000 for the 20 paused frames and then goes on
// from there, so three more frames reach it.
TEST_F(SchedulerTest, PausedDirectorStopsTimeForScenesButNotTheFrameCount) {
    scene->scheduleOnce(stamp("t"), 0.1f, "t");
    frames(3);
    engine.director().pause();
    frames(20);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.director().getFrameCount(), 23u);
    engine.director().resume();
    frames(3);
    EXPECT_EQ(at, (std::vector<Ticks>{6000}));
}

TEST_F(SchedulerTest, CleanupStopsEverythingOfTheSubtree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    child->runAction(moveBy(1, {10, 0}));
    child->scheduleOnce(stamp("child"), 0.1f, "k");
    child->scheduleUpdate();
    // Cleanup must reach the child as well as the removed node itself. The checks come before the
    // next frame because nothing else keeps the child alive for long.
    parent->removeFromParent(true);
    EXPECT_FALSE(child->isRunningActions());
    EXPECT_FALSE(child->isScheduled("k"));
    EXPECT_FALSE(child->isUpdateScheduled());
    frames(10);
    EXPECT_TRUE(log.empty());
}

}  // namespace

namespace {

// Float seconds summed frame by frame drift; integer ticks must not, however long the run.
struct LongRunCase {
    const char* name;
    float interval;
    int frames;
    int64_t fires;
};

// The expected count is the run's ticks divided by the interval's, rounded down: 216000000 / 4200
// = 51428. The literal 0.016666668f must become exactly 1000 ticks; at 1001 the timer would miss
// more than 200 of its 216000 firings.
TEST_F(SchedulerTest, AnHourOfFramesKeepsEveryRepeatOnItsTick) {
    const LongRunCase cases[] = {
        {"0.07 s", 0.07f, 216000, 216000000 / 4200},      // 3600 s of 1000-tick frames
        {"0.1 s", 0.1f, 216000, 36000},
        {"one frame as the game writes it", 0.016666668f, 216000, 216000},
        {"0.35 s", 0.35f, 216000, 216000000 / 21000},
    };
    for (const LongRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        scene->addChild(n);
        int64_t timerFires = 0, actionFires = 0;
        n->schedule([&] { ++timerFires; }, c.interval, Node::kRepeatForever, 0, "tick");
        // The repeated sequence has to carry leftover time into its next round. Starting afresh at
        // each frame edge would stretch 0.07 s to five frames and give only 43200 runs.
        n->runAction(repeatForever(sequence({delay(c.interval), callFunc([&] { ++actionFires; })})));
        frames(c.frames);
        EXPECT_EQ(timerFires, c.fires);
        EXPECT_EQ(actionFires, c.fires);
        // Both callbacks refer to this round's counters, so they must be stopped before those go
        // out of scope.
        n->removeFromParent();
    }
}

}  // namespace
