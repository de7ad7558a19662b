// Actions: changes of a node over time, stepped by the director once per frame with the frame's
// ticks. Time is exact: a 0.25 s action started in a frame ends 15 frames later, and a sequence
// hands the ticks left over by one part to the next, so delays never drift.
// An action runs on one node at a time; factories return autoreleased actions.
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/time.h"

namespace eng {

class Node;
class Animation;

class Action : public Ref {
public:
    // Starts on a target; called by Node::runAction.
    virtual void start(Node* target);
    // Advances by dt ticks; returns the ticks of dt not used (> 0 only once the action is done).
    virtual Ticks step(Ticks dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop();  // called when the action ends, is stopped early or removed
    bool isStopped() const { return stopped_; }
    virtual Ticks duration() const { return 0; }
    // A fresh action doing the same (actions inside repeats and sequences are restarted).
    virtual Action* clone() const = 0;
    Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = -1;
    bool stopped_ = false;
};

// An action with a duration; subclasses implement update(progress). Progress is elapsed /
// duration in exact ticks, and exactly 1 only at the end (which lands on the exact end value);
// eased progress may pass beyond 0..1 on the way.
class TimedAction : public Action {
public:
    void start(Node* target) override;
    Ticks step(Ticks dt) override;
    bool isDone() const override { return ended_; }
    Ticks duration() const override { return duration_; }
    Ticks elapsed() const { return elapsed_; }
    virtual void update(float progress) = 0;

protected:
    explicit TimedAction(Ticks duration) : duration_(duration) {}
    Ticks duration_;
    Ticks elapsed_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

// --- factories ---------------------------------------------------------------------------------
Action* moveTo(float seconds, Vec2 to);
Action* moveBy(float seconds, Vec2 by);
Action* place(Vec2 at);  // instantly
Action* scaleTo(float seconds, float s);
Action* scaleTo(float seconds, float sx, float sy);
Action* scaleBy(float seconds, float s);
Action* rotateTo(float seconds, float degrees);  // the short way round
Action* rotateBy(float seconds, float degrees);
Action* fadeIn(float seconds);   // to opacity 255
Action* fadeOut(float seconds);  // to opacity 0
Action* fadeTo(float seconds, uint8_t opacity);
Action* show();
Action* hide();
Action* delay(float seconds);
Action* callFunc(std::function<void()> fn);
Action* removeSelf();  // removes the target from its parent (with cleanup)
Action* sequence(std::initializer_list<Action*> actions);
Action* sequence(const std::vector<Action*>& actions);
Action* spawn(std::initializer_list<Action*> actions);  // all at once; lasts as long as the longest
Action* spawn(const std::vector<Action*>& actions);
Action* repeat(Action* action, unsigned times);  // `times` runs in all
Action* repeatForever(Action* action);
// Back easing with the usual overshoot constant 1.70158. They wrap a single timed action;
// anything else is returned unwrapped (and logged).
Action* easeBackIn(Action* timed);
Action* easeBackOut(Action* timed);
Action* easeBackInOut(Action* timed);
// Sets the target sprite's picture frame by frame; `restoreFirst` returns to the first frame at
// the end. animateReverse plays the frames last to first.
Action* animate(Animation* animation, bool restoreFirst = false);
Action* animateReverse(Animation* animation, bool restoreFirst = false);
// Runs a ProgressBar's percentage from `from` to `to`.
Action* progressFromTo(float seconds, float from, float to);

// The easing curves themselves, for tests and for anyone needing the numbers.
float easeBackInCurve(float t);
float easeBackOutCurve(float t);
float easeBackInOutCurve(float t);

}  // namespace eng
