// The scheduler's three passes over actions, updates and timers. Entries are only marked while
// a pass runs and swept afterwards; indices are re-read after every callback because a callback
// may append entries (which reallocates the lists).
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/device.h"
#include "engine/node.h"

namespace eng {

// Keeps three lists of entries, each entry owning a reference on its node, and serves them from
// tick(). The add and schedule methods retain, stamp the entry with the next serial and append it;
// the drop methods mark it removed and pass its references to the autorelease pool. Erasing is
// left to compact(), which runs at once when depth_ is 0, and otherwise when the outermost tick()
// or removal loop brings depth_ back to 0. clear() bypasses this path and releases directly.
Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    // Stop everything first, then give up the references: releasing may destroy nodes.
    std::vector<Ref*> refs;
    for (auto& e : actions_) {
        // A marked entry gave its references to the pool when it was dropped; releasing them here
        // too would count them twice.
        if (e.removed) continue;
        e.action->stop();
        refs.push_back(e.action);
        refs.push_back(e.target);
    }
    for (auto& e : updates_)
        if (!e.removed) refs.push_back(e.target);
    for (auto& t : timers_)
        if (!t->removed) refs.push_back(t->target);
    // With the lists emptied before the first release, a node destructor that calls back into the
    // scheduler finds no entry left to drop.
    actions_.clear();
    updates_.clear();
    timers_.clear();
    actionCounts_.clear();
    for (Ref* r : refs) r->release();
}

void Scheduler::tick(Ticks dt) {
    // While paused, now_ stands still, so timers keep their remaining wait.
    if (paused_ || dt <= 0) return;
    now_ += dt;
    // An entry added by an action callback can lie inside the range of the later update or timer
    // pass; its serial, at or above this mark, keeps it out until the next tick. With serial_ at
    // 12 here, entries 0 to 11 are served and 12 waits.
    tickSerial_ = serial_;
    ++depth_;

    // Actions.
    for (size_t i = 0, n = actions_.size(); i < n; ++i) {
        if (actions_[i].removed || actions_[i].serial >= tickSerial_) continue;
        Action* a = actions_[i].action;
        a->step(dt);
        ActionEntry& e = actions_[i];
        // step() may have removed this very action; dropping it again would hand the pool a
        // reference the entry no longer holds.
        if (!e.removed && a->isDone()) dropAction(e);
    }

    // Per-frame updates.
    const float seconds = static_cast<float>(toSeconds(dt));
    for (size_t i = 0, n = updates_.size(); i < n; ++i) {
        if (updates_[i].removed || updates_[i].serial >= tickSerial_) continue;
        updates_[i].target->update(seconds);
    }

    // Timers. A timer due several times within one frame fires that many times (its next due
    // time counts from the previous one, never from now); an interval of 0 fires once a frame.
    for (size_t i = 0, n = timers_.size(); i < n; ++i) {
        // The shared pointer keeps the entry alive and in place while a callback appends timers
        // and the list reallocates.
        std::shared_ptr<TimerEntry> t = timers_[i];
        if (t->removed || t->serial >= tickSerial_) continue;
        // With interval 10, due 10 and now_ 35, the loop fires for 10, 20 and 30 and leaves due at
        // 40. For interval 0, due becomes now_ + 1, which ends the loop after one call.
        while (!t->removed && t->due <= now_) {
            ++t->fired;
            // repeat counts the firings after the first: with repeat 2, the third call makes fired
            // 3, and 3 > 2 ends the timer. It is dropped before its callback runs, so the callback
            // can schedule the same key anew.
            bool last = t->repeat != kForever && t->fired > t->repeat;
            if (last) dropTimer(*t);
            else t->due = t->interval > 0 ? t->due + t->interval : now_ + 1;
            std::function<void()> fn = t->fn;  // the callback may replace this very timer
            if (fn) fn();
        }
    }

    --depth_;
    if (depth_ == 0 && dirty_) compact();
}

void Scheduler::dropAction(ActionEntry& e) {
    e.removed = true;
    dirty_ = true;
    auto it = actionCounts_.find(e.target);
    // Erasing at zero keeps only nodes with live actions in the map, which lets the removal
    // methods return early on a failed lookup.
    if (it != actionCounts_.end() && --it->second <= 0) actionCounts_.erase(it);
    e.action->stop();
    // Handed to the pool: the action and its node outlive the callback that removed them.
    e.action->autorelease();
    e.target->autorelease();
    // compact() may erase the entry behind e, so e must not be used after it. Loops that drop
    // several entries raise depth_ first for the same reason.
    if (depth_ == 0) compact();
}

void Scheduler::dropUpdate(UpdateEntry& e) {
    e.removed = true;
    dirty_ = true;
    e.target->autorelease();
    if (depth_ == 0) compact();
}

void Scheduler::dropTimer(TimerEntry& t) {
    t.removed = true;
    dirty_ = true;
    t.target->autorelease();
    if (depth_ == 0) compact();
}

void Scheduler::compact() {
    dirty_ = false;
    std::erase_if(actions_, [](const ActionEntry& e) { return e.removed; });
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; });
    std::erase_if(timers_, [](const std::shared_ptr<TimerEntry>& t) { return t->removed; });
}

void Scheduler::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (const auto& e : actions_) {
        if (!e.removed && e.action == action) {
            log("runAction: this action already runs on a node; clone it to run it twice");
            return;
        }
    }
    action->retain();
    target->retain();
    actions_.push_back({action, target, serial_++, false});
    ++actionCounts_[target];
    // Started last, so that the entry and the count are already in place if start() asks the
    // scheduler about its node.
    action->start(target);
}

void Scheduler::removeAction(Action* action) {
    for (auto& e : actions_)
        if (!e.removed && e.action == action) {
            dropAction(e);
            return;
        }
}

void Scheduler::removeActionsOf(Node* target) {
    if (!actionCounts_.count(target)) return;
    ++depth_;  // sweep once at the end
    for (auto& e : actions_)
        if (!e.removed && e.target == target) dropAction(e);
    if (--depth_ == 0 && dirty_) compact();
}

void Scheduler::removeActionsByTag(Node* target, int tag) {
    if (!actionCounts_.count(target)) return;
    ++depth_;
    for (auto& e : actions_)
        if (!e.removed && e.target == target && e.action->getTag() == tag) dropAction(e);
    if (--depth_ == 0 && dirty_) compact();
}

int Scheduler::actionCount(const Node* target) const {
    auto it = actionCounts_.find(target);
    return it == actionCounts_.end() ? 0 : it->second;
}

Action* Scheduler::actionByTag(const Node* target, int tag) const {
    for (auto& e : actions_)
        if (!e.removed && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

void Scheduler::scheduleUpdate(Node* target) {
    // A second call changes nothing, so a node has at most one live update entry and is updated at
    // most once per tick.
    if (!target || isUpdateScheduled(target)) return;
    target->retain();
    updates_.push_back({target, serial_++, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& e : updates_)
        if (!e.removed && e.target == target) {
            dropUpdate(e);
            return;
        }
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [target](const UpdateEntry& e) { return !e.removed && e.target == target; });
}

void Scheduler::scheduleTimer(Node* target, const std::string& key, std::function<void()> fn, Ticks interval,
                              unsigned repeat, Ticks delay) {
    if (!target) return;
    // Looks only at live entries, so a timer being replaced from its own callback is marked, and
    // the new one waits for the next tick.
    unscheduleTimer(target, key);
    target->retain();
    auto t = std::make_shared<TimerEntry>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max<Ticks>(0, interval);
    // At now_ 100 with interval 30, a delay of 0 gives due 130 and a delay of 5 gives 105.
    t->due = now_ + (delay > 0 ? delay : t->interval);
    t->repeat = repeat;
    t->fired = 0;
    t->serial = serial_++;
    t->removed = false;
    timers_.push_back(std::move(t));
}

void Scheduler::unscheduleTimer(Node* target, const std::string& key) {
    for (auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) {
            dropTimer(*t);
            return;
        }
}

// Leaves the node's actions running; removeActionsOf() ends those.
void Scheduler::unscheduleAllOf(Node* target) {
    ++depth_;
    for (auto& t : timers_)
        if (!t->removed && t->target == target) dropTimer(*t);
    for (auto& e : updates_)
        if (!e.removed && e.target == target) dropUpdate(e);
    if (--depth_ == 0 && dirty_) compact();
}

bool Scheduler::isTimerScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const std::shared_ptr<TimerEntry>& t) {
        return !t->removed && t->target == target && t->key == key;
    });
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(),
                                             [](const std::shared_ptr<TimerEntry>& t) { return !t->removed; }));
}

}  // namespace eng
