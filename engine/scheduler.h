// The scheduler: per-frame updates and keyed timers of nodes, and the running actions.
// Order inside one frame: actions, then per-frame updates, then timers (each group in the order
// it was scheduled). A callback may schedule, unschedule, run actions or remove nodes: changes
// made during a pass take effect from the next pass, and a removed entry is never called again.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/time.h"

namespace eng {

class Node;
class Action;

class Scheduler {
public:
    ~Scheduler();
    void tick(Ticks dt);  // one frame: actions, updates, timers
    Ticks now() const { return now_; }  // ticks since the scheduler was made

    void addAction(Action* action, Node* target);  // starts it
    void removeAction(Action* action);
    void removeActionsOf(Node* target);
    void removeActionsByTag(Node* target, int tag);
    int actionCount(const Node* target) const;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    void scheduleTimer(Node* target, const std::string& key, std::function<void()> fn,
                       Ticks interval, unsigned repeat, Ticks delay);
    void unscheduleTimer(Node* target, const std::string& key);
    void unscheduleAllOf(Node* target);  // timers and update
    bool isTimerScheduled(const Node* target, const std::string& key) const;

    void setPaused(bool p) { paused_ = p; }
    bool isPaused() const { return paused_; }

private:
    struct ActionEntry { Action* action; Node* target; bool removed; };
    struct UpdateEntry { Node* target; bool removed; };
    struct TimerEntry {
        Node* target; std::string key; std::function<void()> fn;
        Ticks interval, delay, elapsed; unsigned repeat, fired; bool first, removed;
    };
    std::vector<ActionEntry> actions_;
    std::vector<UpdateEntry> updates_;
    std::vector<TimerEntry> timers_;
    Ticks now_ = 0;
    bool paused_ = false;
};

}  // namespace eng
