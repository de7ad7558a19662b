// Input: touch and keyboard listeners. A listener belongs to a node; it receives events only
// while enabled and while its node is part of the running scene. Listeners of nodes drawn on top
// are offered an event first; every enabled listener receives it (nothing is swallowed).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;       // world (running scene) space, design units
    Vec2 startLocation;  // where this touch went down
    Vec2 getLocation() const { return location; }
};

enum class KeyCode { Back = 6, Other = 0 };  // the back key: Escape / Backspace / Android back

class TouchListener : public Ref {
public:
    static TouchListener* create();
    std::function<void(const std::vector<Touch>&)> onTouchesBegan;
    std::function<void(const std::vector<Touch>&)> onTouchesMoved;
    std::function<void(const std::vector<Touch>&)> onTouchesEnded;
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

private:
    friend class Input;
    TouchListener() = default;
    bool enabled_ = true;
    Node* node_ = nullptr;
};

class KeyListener : public Ref {
public:
    static KeyListener* create();
    std::function<void(KeyCode)> onKeyReleased;
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

private:
    friend class Input;
    KeyListener() = default;
    bool enabled_ = true;
    Node* node_ = nullptr;
};

enum class TouchPhase { Began, Moved, Ended };

// Event routing. Events queued by a backend or a script are delivered at the start of the next
// frame, in the order queued, each touch event as a list of one touch. Events arriving while no
// scene runs (during a fade) are dropped, and a touch that went down on another scene (or
// before a fade) never reports its move or end to the new one. A listener holds a reference on its node until the
// node is cleaned up.
class Input {
public:
    void addTouchListener(TouchListener* listener, Node* node);
    void addKeyListener(KeyListener* listener, Node* node);
    void removeListenersOf(Node* node);  // called by Node::cleanup

    void queueTouch(TouchPhase phase, int id, Vec2 location);
    void queueKeyRelease(KeyCode code);
    // The director calls this once per frame. The running scene is read again before each
    // event, since a listener may change scenes: later events go to the new one (or nowhere).
    void deliverQueued(const class Director& director);
    bool hasQueued() const { return !queue_.empty(); }

    std::vector<TouchListener*> touchListenersOf(const Node* node) const;
    std::vector<KeyListener*> keyListenersOf(const Node* node) const;
    void clear();  // drops every listener and queued event (the engine's teardown)
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

private:
    struct Event { bool isKey; TouchPhase phase; int id; Vec2 at; KeyCode key; };
    void deliver(const Event& ev, Node* scene);
    template <typename L>
    static std::vector<L*> orderedFor(const std::vector<L*>& list, Node* root);
    std::vector<Event> queue_;
    std::vector<TouchListener*> touch_;
    std::vector<KeyListener*> keys_;
    std::vector<Touch> active_;
    // The scene the active touches went down on (compared, never dereferenced).
    const Node* touchScene_ = nullptr;
    uint64_t touchSceneArrival_ = 0;
};

}  // namespace eng
