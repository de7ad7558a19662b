// Actions and their factories. Every action counts exact ticks: a timed action's progress is
// elapsed / duration, and composites pass the ticks one part leaves over to the next part, so
// a sequence of delays ends exactly when the sum of its parts says.
#include "engine/action.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/device.h"
#include "engine/node.h"

namespace eng {
namespace {

constexpr float kBack = 1.70158f;

// A negative time becomes 0, which gives an action that finishes in its first step.
// TimedAction::step relies on durations not being negative.
Ticks ticksOf(float seconds) { return std::max<Ticks>(0, toTicks(seconds)); }

// Holds a child action: a counted reference, released with the parent.
class Held {
public:
    Held() = default;
    explicit Held(Action* a) : a_(a) { if (a_) a_->retain(); }
    // A copy would release the same reference a second time, so Held can be moved but not copied.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // The source is emptied so that its destructor releases nothing. Sequence and Spawn need this
    // move when their vectors of parts grow.
    Held(Held&& o) noexcept : a_(o.a_) { o.a_ = nullptr; }
    ~Held() { if (a_) a_->release(); }
    Action* operator->() const { return a_; }
    Action* get() const { return a_; }

private:
    Action* a_ = nullptr;
};

// --- timed actions on node properties -----------------------------------------------------------

class MoveTo : public TimedAction {
public:
    MoveTo(Ticks d, Vec2 to, bool relative) : TimedAction(d), to_(to), relative_(relative) {}
    void start(Node* t) override {
        TimedAction::start(t);
        // The start point is read here and not in the constructor, so an action that starts late
        // or repeats continues from where the node is. A relative move by 10, run twice from x =
        // 100, ends at 120.
        from_ = t->getPosition();
        end_ = relative_ ? from_ + to_ : to_;
    }
    void update(float p) override {
        if (!target_) return;
        // The last update sets the end point itself, so rounding in the interpolation cannot leave
        // the node slightly off.
        target_->setPosition(p == 1 ? end_ : from_ + (end_ - from_) * p);
    }
    Action* clone() const override { return autoreleased(new MoveTo(duration_, to_, relative_)); }

private:
    Vec2 to_, from_, end_;
    bool relative_;
};

class ScaleTo : public TimedAction {
public:
    ScaleTo(Ticks d, float sx, float sy, bool relative) : TimedAction(d), sx_(sx), sy_(sy), relative_(relative) {}
    void start(Node* t) override {
        TimedAction::start(t);
        fx_ = t->getScaleX();
        fy_ = t->getScaleY();
        // A relative scale multiplies the one the node has at the start: a factor of 2 on a node
        // at 0.5 ends at 1.
        ex_ = relative_ ? fx_ * sx_ : sx_;
        ey_ = relative_ ? fy_ * sy_ : sy_;
    }
    void update(float p) override {
        if (!target_) return;
        if (p == 1) target_->setScale(ex_, ey_);
        else target_->setScale(fx_ + (ex_ - fx_) * p, fy_ + (ey_ - fy_) * p);
    }
    Action* clone() const override { return autoreleased(new ScaleTo(duration_, sx_, sy_, relative_)); }

private:
    float sx_, sy_, fx_ = 1, fy_ = 1, ex_ = 1, ey_ = 1;
    bool relative_;
};

class RotateTo : public TimedAction {
public:
    RotateTo(Ticks d, float deg, bool relative) : TimedAction(d), deg_(deg), relative_(relative) {}
    void start(Node* t) override {
        TimedAction::start(t);
        from_ = t->getRotation();
        if (relative_) {
            by_ = deg_;
        } else {
            // Chooses the shorter way round. From 350 to 10 the difference is −340, which becomes
            // +20, so the node turns forward through 360 instead of almost a full turn back. A
            // relative rotation skips this and may turn more than once.
            float diff = std::fmod(deg_ - from_, 360.0f);
            if (diff > 180) diff -= 360;
            if (diff < -180) diff += 360;
            by_ = diff;
        }
    }
    void update(float p) override {
        if (!target_) return;
        // An absolute rotation ends on the requested angle itself: the turn from 350 to 10
        // finishes at 10, not at 370.
        if (p == 1) target_->setRotation(relative_ ? from_ + by_ : deg_);
        else target_->setRotation(from_ + by_ * p);
    }
    Action* clone() const override { return autoreleased(new RotateTo(duration_, deg_, relative_)); }

private:
    float deg_, from_ = 0, by_ = 0;
    bool relative_;
};

class FadeTo : public TimedAction {
public:
    FadeTo(Ticks d, uint8_t to) : TimedAction(d), to_(to) {}
    void start(Node* t) override {
        TimedAction::start(t);
        from_ = t->getOpacity();
    }
    void update(float p) override {
        if (!target_) return;
        if (p == 1) { target_->setOpacity(to_); return; }
        float v = from_ + (static_cast<float>(to_) - from_) * p;
        // A back curve can push p below 0 or above 1, and then v leaves the byte range. Clamping
        // before the cast prevents an opacity of 260 from wrapping round to 4.
        target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
    }
    Action* clone() const override { return autoreleased(new FadeTo(duration_, to_)); }

private:
    uint8_t to_, from_ = 255;
};

class Delay : public TimedAction {
public:
    explicit Delay(Ticks d) : TimedAction(d) {}
    void update(float) override {}
    Action* clone() const override { return autoreleased(new Delay(duration_)); }
};

class ProgressTo : public TimedAction {
public:
    // The starting percentage is given by the caller, not read from the bar, so a repeat begins at
    // from_ again.
    ProgressTo(Ticks d, float from, float to) : TimedAction(d), from_(from), to_(to) {}
    void update(float p) override {
        // On a target that is not a ProgressBar the action changes nothing but still takes its
        // full time.
        auto* bar = dynamic_cast<ProgressBar*>(target_);
        if (bar) bar->setPercentage(p == 1 ? to_ : from_ + (to_ - from_) * p);
    }
    Action* clone() const override { return autoreleased(new ProgressTo(duration_, from_, to_)); }

private:
    float from_, to_;
};

// Frame animation: frame i shows during [i, i + 1) × the frame delay, in exact ticks.
class Animate : public TimedAction {
public:
    // The per-frame delay is rounded to ticks before it is multiplied by the frame count, so
    // frames are equally long. A null animation gives no frames and a duration of 0.
    Animate(Animation* anim, bool reverse, bool restoreFirst)
        : TimedAction(ticksOf(anim ? anim->getDelayPerFrame() : 0) * static_cast<Ticks>(anim ? anim->getFrames().size() : 0)),
          reverse_(reverse), restore_(restoreFirst) {
        // The frames are copied: the animation may change or go after this.
        if (anim) frames_ = anim->getFrames();
        // The frames are kept in play order, so the rest of the class can count forward in both
        // directions.
        if (reverse_) std::reverse(frames_.begin(), frames_.end());
    }
    void start(Node* t) override {
        TimedAction::start(t);
        // No frame counts as shown yet, so the first update sets the texture even when a repeat
        // starts on the frame it ended with.
        shown_ = -1;
    }
    Ticks step(Ticks dt) override {
        // Tells update that elapsed_ is current. An Ease calls update directly without stepping
        // this action; elapsed_ then stays at 0 and the frame has to come from p.
        fromStep_ = true;
        Ticks left = TimedAction::step(dt);
        fromStep_ = false;
        return left;
    }
    void update(float p) override {
        if (frames_.empty()) return;
        Ticks n = static_cast<Ticks>(frames_.size());
        Ticks i;
        // With 4 frames of 10 ticks, 25 elapsed ticks give 25 × 4 / 40 = 2, the third frame.
        // Integer arithmetic puts the change exactly on the boundary, which p as a float might
        // miss. At the end either the last frame stays or frame 0 of the play order returns. A
        // zero duration takes this branch too, so the division below is not reached with 0.
        if (p == 1) i = restore_ ? 0 : n - 1;
        else if (fromStep_) i = elapsed_ * n / duration_;  // exact frame boundaries
        else i = static_cast<Ticks>(std::clamp(p, 0.0f, 1.0f) * static_cast<float>(n));
        show(static_cast<size_t>(std::clamp<Ticks>(i, 0, n - 1)));
    }
    Action* clone() const override {
        // The copied frames are already in play order, so no second reversal is asked for. Built
        // from a null animation, the copy starts with a duration of 0, hence the assignment below.
        auto* a = new Animate(nullptr, false, restore_);
        a->frames_ = frames_;
        a->duration_ = duration_;
        return autoreleased(a);
    }

private:
    void show(size_t i) {
        // A frame usually spans several updates; the texture is set just when the index changes.
        if (static_cast<long>(i) == shown_) return;
        shown_ = static_cast<long>(i);
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setTexture(frames_[i]);
    }
    std::vector<std::string> frames_;
    bool reverse_, restore_;
    bool fromStep_ = false;
    long shown_ = -1;
};

// --- instant actions ----------------------------------------------------------------------------------

class Instant : public Action {
public:
    void start(Node* t) override {
        Action::start(t);
        // Rearms the action, so it fires once in each round of a repeat.
        done_ = false;
    }
    Ticks step(Ticks dt) override {
        if (!done_) {
            // Marked done before firing, so a callback that steps this action again cannot fire it
            // twice.
            done_ = true;
            fire();
        }
        // An instant action uses no time: the following part of a sequence gets all of dt in the
        // same frame.
        return dt;
    }
    bool isDone() const override { return done_; }
    virtual void fire() = 0;

protected:
    bool done_ = false;
};

class Place : public Instant {
public:
    explicit Place(Vec2 at) : at_(at) {}
    void fire() override { if (target_) target_->setPosition(at_); }
    Action* clone() const override { return autoreleased(new Place(at_)); }

private:
    Vec2 at_;
};

class Visibility : public Instant {
public:
    explicit Visibility(bool v) : v_(v) {}
    void fire() override { if (target_) target_->setVisible(v_); }
    Action* clone() const override { return autoreleased(new Visibility(v_)); }

private:
    bool v_;
};

class CallFunc : public Instant {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void fire() override {
        if (!fn_) return;
        auto fn = fn_;  // the call may stop and release this very action
        fn();
    }
    Action* clone() const override { return autoreleased(new CallFunc(fn_)); }

private:
    std::function<void()> fn_;
};

class RemoveSelf : public Instant {
public:
    void fire() override { if (target_) target_->removeFromParent(true); }
    Action* clone() const override { return autoreleased(new RemoveSelf()); }
};

// --- composites ------------------------------------------------------------------------------------

class Sequence : public Action {
public:
    explicit Sequence(const std::vector<Action*>& parts) {
        // Null entries are dropped, so a caller can leave an optional part null.
        for (Action* a : parts)
            if (a) parts_.emplace_back(a);
        total_ = 0;
        // A part that repeats for ever reports the largest tick count, and a plain sum would
        // overflow on it.
        for (auto& p : parts_) total_ = saturatingAdd(total_, p->duration());
    }
    void start(Node* t) override {
        Action::start(t);
        index_ = 0;
        // Later parts start when their turn comes, so they read the position or scale left by the
        // parts before them.
        if (!parts_.empty()) parts_[0]->start(t);
    }
    Ticks step(Ticks dt) override {
        while (index_ < parts_.size()) {
            Action* part = parts_[index_].get();
            // The part returns the ticks it did not need, and the next one gets them. With delays
            // of 30 and 20 ticks, a step of 40 ends the first and puts 10 into the second. A
            // further step of 15 uses 10 and returns 5.
            dt = part->step(dt);
            if (stopped_) return 0;  // a part's callback stopped us
            if (!part->isDone()) return 0;
            part->stop();
            if (++index_ < parts_.size()) parts_[index_]->start(target_);
            // Parts that take no time run in this same frame, even with no ticks left.
        }
        return dt;
    }
    bool isDone() const override { return index_ >= parts_.size(); }
    void stop() override {
        // Parts before index_ were stopped when they finished and later ones have not started, so
        // just the current part needs stopping.
        if (index_ < parts_.size() && !stopped_) parts_[index_]->stop();
        Action::stop();
    }
    Ticks duration() const override { return total_; }
    Action* clone() const override {
        std::vector<Action*> copies;
        // Parts are cloned too, because they hold their own progress and target and cannot serve
        // two sequences at once.
        for (auto& p : parts_) copies.push_back(p->clone());
        return autoreleased(new Sequence(copies));
    }
    static Ticks saturatingAdd(Ticks a, Ticks b) {
        constexpr Ticks kMax = std::numeric_limits<Ticks>::max();
        // Comparing with kMax - b avoids the overflow that testing a + b would cause. It holds for
        // b of 0 or more, which ticksOf ensures for timed actions.
        return a > kMax - b ? kMax : a + b;
    }

private:
    std::vector<Held> parts_;
    size_t index_ = 0;
    Ticks total_ = 0;
};

class Spawn : public Action {
public:
    explicit Spawn(const std::vector<Action*>& parts) {
        for (Action* a : parts)
            if (a) parts_.emplace_back(a);
        for (auto& p : parts_) longest_ = std::max(longest_, p->duration());
    }
    void start(Node* t) override {
        Action::start(t);
        // The flags are reset before the parts start, so a repeated spawn runs all of them again.
        finished_.assign(parts_.size(), false);
        for (auto& p : parts_) p->start(t);
    }
    Ticks step(Ticks dt) override {
        Ticks left = dt;
        bool all = true;
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (finished_[i]) continue;
            // Each unfinished part gets the full dt, since they run at the same time. With parts
            // of 30 and 50 ticks, a step of 60 leaves 30 and 10. The smaller remainder is
            // returned, because the spawn ends with its slowest part.
            Ticks l = parts_[i]->step(dt);
            // A callback in one part may have stopped the whole spawn, and the remaining parts
            // must not be stepped after that.
            if (stopped_) return 0;
            if (parts_[i]->isDone()) {
                finished_[i] = true;
                parts_[i]->stop();
                left = std::min(left, l);
            } else {
                all = false;
                left = 0;
            }
        }
        return all ? left : 0;
    }
    bool isDone() const override {
        // True for an empty list, so a spawn without parts is done at once.
        return std::all_of(finished_.begin(), finished_.end(), [](bool f) { return f; });
    }
    void stop() override {
        // finished_ is empty until start has run, so the size test inside the loop lets stop be
        // called on a spawn that was not started.
        if (!stopped_)
            for (size_t i = 0; i < parts_.size(); ++i)
                if (i < finished_.size() && !finished_[i]) parts_[i]->stop();
        Action::stop();
    }
    Ticks duration() const override { return longest_; }
    Action* clone() const override {
        std::vector<Action*> copies;
        for (auto& p : parts_) copies.push_back(p->clone());
        return autoreleased(new Spawn(copies));
    }

private:
    std::vector<Held> parts_;
    std::vector<bool> finished_;
    Ticks longest_ = 0;
};

class Repeat : public Action {
public:
    Repeat(Action* inner, unsigned times, bool forever) : inner_(inner), times_(times), forever_(forever) {}
    void start(Node* t) override {
        Action::start(t);
        done_ = 0;
        // With a count of 0 the inner action is not started, and isDone is true from the outset.
        if (inner_.get() && (forever_ || times_ > 0)) inner_->start(t);
    }
    Ticks step(Ticks dt) override {
        if (!inner_.get()) return dt;
        while (forever_ || done_ < times_) {
            // Left-over ticks go into the next round, so long frames do not make the repeat drift.
            // With an inner action of 20 ticks, a step of 50 completes two rounds and puts 10 into
            // the third.
            dt = inner_->step(dt);
            if (stopped_) return 0;
            if (!inner_->isDone()) return 0;
            inner_->stop();
            ++done_;
            // Leaves before the restart, so after the last round the inner action stays stopped
            // and the remaining ticks go back to the caller.
            if (!forever_ && done_ >= times_) break;
            // Restarting makes the inner action read the node again: a relative move goes on from
            // its last end point.
            inner_->start(target_);
            // A round that takes no time repeats for ever only once a frame.
            if (forever_ && inner_->duration() == 0) return 0;
        }
        return dt;
    }
    bool isDone() const override { return !forever_ && (done_ >= times_ || !inner_.get()); }
    void stop() override {
        // After the final round the inner action has already been stopped, hence the isDone test.
        if (inner_.get() && !stopped_ && !isDone()) inner_->stop();
        Action::stop();
    }
    Ticks duration() const override {
        if (!inner_.get()) return 0;
        if (forever_) return std::numeric_limits<Ticks>::max();
        Ticks d = inner_->duration();
        // Dividing the limit by d detects overflow without performing it, and the test for 0
        // protects the division. The largest count is the answer when the product would not fit.
        if (d != 0 && static_cast<Ticks>(times_) > std::numeric_limits<Ticks>::max() / d)
            return std::numeric_limits<Ticks>::max();
        return d * static_cast<Ticks>(times_);
    }
    Action* clone() const override {
        return autoreleased(new Repeat(inner_.get() ? inner_->clone() : nullptr, times_, forever_));
    }

private:
    Held inner_;
    unsigned times_;
    bool forever_;
    unsigned done_ = 0;
};

// Runs a timed action with its progress bent by a curve; the wrapped action's own step is not
// used, only its start, update and stop.
class Ease : public TimedAction {
public:
    // inner is dereferenced here and must not be null; the ease function below passes just actions
    // that its cast has accepted.
    Ease(TimedAction* inner, float (*curve)(float)) : TimedAction(inner->duration()), inner_(inner), curve_(curve) {}
    void start(Node* t) override {
        TimedAction::start(t);
        inner()->start(t);
    }
    // The final update passes exactly 1, whatever the curve returns, so the inner action takes its
    // branch for the exact end value. In between, p may lie outside 0..1.
    void update(float p) override { inner()->update(p == 1 ? 1.0f : curve_(p)); }
    void stop() override {
        if (!stopped_) inner()->stop();
        TimedAction::stop();
    }
    Action* clone() const override {
        // The cast holds because the timed actions here clone themselves as their own type.
        return autoreleased(new Ease(static_cast<TimedAction*>(inner()->clone()), curve_));
    }

private:
    TimedAction* inner() const { return static_cast<TimedAction*>(inner_.get()); }
    Held inner_;
    float (*curve_)(float);
};

Action* ease(Action* a, float (*curve)(float), const char* name) {
    // Sequence, Spawn, Repeat and the instant actions are not TimedActions, so they come back
    // unchanged after a log line. Null comes back as null without one.
    auto* timed = dynamic_cast<TimedAction*>(a);
    if (!timed) {
        if (a) log("%s: needs a single timed action; running it without easing", name);
        return a;
    }
    return autoreleased(new Ease(timed, curve));
}

}  // namespace

// --- base classes -------------------------------------------------------------------------------------

void Action::start(Node* target) {
    target_ = target;
    // Clearing the flag allows an action that was stopped to be started again, which Repeat does
    // after each round.
    stopped_ = false;
}

// Just raises a flag. Composites look at it after stepping a part, to notice that a callback has
// stopped them.
void Action::stop() { stopped_ = true; }

void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    started_ = true;
    ended_ = false;
}

Ticks TimedAction::step(Ticks dt) {
    if (ended_) return dt;
    // Takes no more than the action still needs and returns the rest. At 90 of 100 ticks, a step
    // of 30 uses 10 and returns 20.
    Ticks used = std::min(dt, duration_ - elapsed_);
    elapsed_ += used;
    if (elapsed_ >= duration_) {
        // Set before the last update, so the action already counts as ended while update(1) runs.
        // A zero duration comes here on its first step, even with dt at 0, and so never reaches
        // the division below.
        ended_ = true;
        update(1);
    } else {
        // The division is done in double because a float cannot hold large tick counts exactly.
        update(static_cast<float>(static_cast<double>(elapsed_) / static_cast<double>(duration_)));
    }
    return dt - used;
}

// --- factories ----------------------------------------------------------------------------------------

Action* moveTo(float s, Vec2 to) { return autoreleased(new MoveTo(ticksOf(s), to, false)); }
Action* moveBy(float s, Vec2 by) { return autoreleased(new MoveTo(ticksOf(s), by, true)); }
Action* place(Vec2 at) { return autoreleased(new Place(at)); }
Action* scaleTo(float s, float k) { return autoreleased(new ScaleTo(ticksOf(s), k, k, false)); }
Action* scaleTo(float s, float sx, float sy) { return autoreleased(new ScaleTo(ticksOf(s), sx, sy, false)); }
Action* scaleBy(float s, float k) { return autoreleased(new ScaleTo(ticksOf(s), k, k, true)); }
Action* rotateTo(float s, float deg) { return autoreleased(new RotateTo(ticksOf(s), deg, false)); }
Action* rotateBy(float s, float deg) { return autoreleased(new RotateTo(ticksOf(s), deg, true)); }
// Fades from the opacity the node has when the action starts, so a node already at 255 shows no
// change.
Action* fadeIn(float s) { return autoreleased(new FadeTo(ticksOf(s), 255)); }
Action* fadeOut(float s) { return autoreleased(new FadeTo(ticksOf(s), 0)); }
Action* fadeTo(float s, uint8_t o) { return autoreleased(new FadeTo(ticksOf(s), o)); }
Action* show() { return autoreleased(new Visibility(true)); }
Action* hide() { return autoreleased(new Visibility(false)); }
Action* delay(float s) { return autoreleased(new Delay(ticksOf(s))); }
Action* callFunc(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }
Action* removeSelf() { return autoreleased(new RemoveSelf()); }
Action* sequence(std::initializer_list<Action*> a) { return sequence(std::vector<Action*>(a)); }
Action* sequence(const std::vector<Action*>& a) { return autoreleased(new Sequence(a)); }
Action* spawn(std::initializer_list<Action*> a) { return spawn(std::vector<Action*>(a)); }
Action* spawn(const std::vector<Action*>& a) { return autoreleased(new Spawn(a)); }
Action* repeat(Action* a, unsigned times) { return autoreleased(new Repeat(a, times, false)); }
// The count of 0 is not consulted when the forever flag is set.
Action* repeatForever(Action* a) { return autoreleased(new Repeat(a, 0, true)); }
Action* easeBackIn(Action* a) { return ease(a, easeBackInCurve, "easeBackIn"); }
Action* easeBackOut(Action* a) { return ease(a, easeBackOutCurve, "easeBackOut"); }
Action* easeBackInOut(Action* a) { return ease(a, easeBackInOutCurve, "easeBackInOut"); }
Action* animate(Animation* anim, bool restoreFirst) { return autoreleased(new Animate(anim, false, restoreFirst)); }
Action* animateReverse(Animation* anim, bool restoreFirst) { return autoreleased(new Animate(anim, true, restoreFirst)); }
Action* progressFromTo(float s, float from, float to) { return autoreleased(new ProgressTo(ticksOf(s), from, to)); }

float easeBackInCurve(float t) {
    // The ends are returned exactly, and input outside 0..1 is held to them. Halfway, the curve
    // gives about −0.088, so a move first goes slightly backwards.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t * t * ((kBack + 1) * t - kBack);
}

float easeBackOutCurve(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Shifting t to −1..0 mirrors easeBackInCurve: the result is 1 minus that curve at 1 − t.
    // Halfway it gives about 1.088, past the target before settling back.
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}

float easeBackInOutCurve(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Each half is scaled to half the height, so a larger factor keeps the overshoot visible:
    // about −0.1 at t = 0.25 and 1.1 at t = 0.75.
    const float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    // The second half works on −1..0, as easeBackOutCurve does. The halves meet at 0.5: there t is
    // −1, and the formula gives 0.5 × (−1 + 2).
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

}  // namespace eng
