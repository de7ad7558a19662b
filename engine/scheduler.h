// The scheduler: per-frame updates and keyed timers of nodes, and the running actions.
// Order inside one frame: actions, then per-frame updates, then timers (each group in the order
// it was scheduled). A callback may schedule, unschedule, run actions or remove nodes: entries
// added during a frame are first served in the next frame, and a removed entry is never called
// again. Every entry holds a reference on its node (and an action entry on its action), so a
// node cannot vanish under its own callback; references given up are handed to the autorelease
// pool and so last until the end of the frame.
//
// Time: an action started at time T ends when now() reaches T + its duration; a timer whose
// first delay is d fires in the first frame with now() >= T + d, then every interval after its
// due time (never drifting), at most once per frame when the interval is 0.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/time.h"

namespace eng {

class Node;
class Action;

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();
    void tick(Ticks dt);  // one frame: actions, updates, timers
    Ticks now() const { return now_; }  // ticks since the scheduler was made (paused time excluded)
    void clear();  // drops every entry (the engine's teardown)

    void addAction(Action* action, Node* target);  // starts it
    void removeAction(Action* action);
    void removeActionsOf(Node* target);
    void removeActionsByTag(Node* target, int tag);  // every running action with the tag
    int actionCount(const Node* target) const;
    Action* actionByTag(const Node* target, int tag) const;  // first one, or null

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // Fires fn first after `delay` ticks (or after `interval` when delay is 0), then every
    // `interval`, repeat + 1 times in all (repeat = kForever never stops). A pending timer of
    // the same node and key is replaced.
    static constexpr unsigned kForever = 0xffffffffu;
    void scheduleTimer(Node* target, const std::string& key, std::function<void()> fn,
                       Ticks interval, unsigned repeat, Ticks delay);
    void unscheduleTimer(Node* target, const std::string& key);
    void unscheduleAllOf(Node* target);  // timers and update
    bool isTimerScheduled(const Node* target, const std::string& key) const;
    size_t timerCount() const;  // live timers of every node

    void setPaused(bool p) { paused_ = p; }
    bool isPaused() const { return paused_; }

private:
    struct ActionEntry { Action* action; Node* target; uint64_t serial; bool removed; };
    struct UpdateEntry { Node* target; uint64_t serial; bool removed; };
    struct TimerEntry {
        Node* target; std::string key; std::function<void()> fn;
        Ticks interval, due; unsigned repeat, fired; uint64_t serial; bool removed;
    };
    void dropAction(ActionEntry& e);
    void dropUpdate(UpdateEntry& e);
    void dropTimer(TimerEntry& e);
    void compact();

    std::vector<ActionEntry> actions_;
    std::vector<UpdateEntry> updates_;
    std::vector<std::shared_ptr<TimerEntry>> timers_;
    std::unordered_map<const Node*, int> actionCounts_;
    Ticks now_ = 0;
    uint64_t serial_ = 0;      // stamps entries; entries stamped during a tick wait for the next
    uint64_t tickSerial_ = 0;  // first serial of the current tick
    int depth_ = 0;            // > 0 while a pass runs: removals only mark
    bool dirty_ = false;
    bool paused_ = false;
};

}  // namespace eng
