// Event routing: queued touches and key releases go to the enabled listeners of the running
// scene's nodes, topmost node first. Delivery works on a snapshot holding references, so a
// listener may remove nodes or listeners (its own too); a removed listener gets nothing more.
#include "engine/input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "engine/node.h"

namespace eng {
namespace {

bool underRoot(const Node* n, const Node* root) {
    while (n && n != root) n = n->getParent();
    return n == root;
}

}  // namespace

TouchListener* TouchListener::create() { return autoreleased(new TouchListener()); }
KeyListener* KeyListener::create() { return autoreleased(new KeyListener()); }

Input::~Input() { clear(); }

void Input::clear() {
    std::vector<TouchListener*> touch;
    std::vector<KeyListener*> keys;
    touch.swap(touch_);
    keys.swap(keys_);
    for (TouchListener* l : touch) { l->node_->release(); l->node_ = nullptr; l->release(); }
    for (KeyListener* l : keys) { l->node_->release(); l->node_ = nullptr; l->release(); }
    queue_.clear();
    active_.clear();
    touchScene_ = nullptr;
}

void Input::addTouchListener(TouchListener* listener, Node* node) {
    if (!listener || !node || listener->node_) return;
    listener->retain();
    node->retain();
    listener->node_ = node;
    touch_.push_back(listener);
}

void Input::addKeyListener(KeyListener* listener, Node* node) {
    if (!listener || !node || listener->node_) return;
    listener->retain();
    node->retain();
    listener->node_ = node;
    keys_.push_back(listener);
}

void Input::removeListenersOf(Node* node) {
    auto drop = [node](auto& list) {
        for (auto it = list.begin(); it != list.end();) {
            auto* l = *it;
            if (l->node_ != node) { ++it; continue; }
            it = list.erase(it);
            l->node_ = nullptr;
            node->autorelease();
            l->autorelease();
        }
    };
    drop(touch_);
    drop(keys_);
}

void Input::queueTouch(TouchPhase phase, int id, Vec2 location) {
    queue_.push_back({false, phase, id, location, KeyCode::Other});
}

void Input::queueKeyRelease(KeyCode code) { queue_.push_back({true, TouchPhase::Ended, 0, {}, code}); }

template <typename L>
std::vector<L*> Input::orderedFor(const std::vector<L*>& list, Node* root) {
    std::vector<L*> out;
    for (L* l : list)
        if (l->enabled_ && underRoot(l->node_, root)) out.push_back(l);
    if (out.size() > 1) {
        std::vector<Node*> order;
        collectDrawOrder(root, order, true);
        std::unordered_map<const Node*, size_t> rank;
        rank.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
        // Topmost first; listeners of one node keep the order they were added in.
        std::stable_sort(out.begin(), out.end(), [&](L* a, L* b) { return rank[a->node_] > rank[b->node_]; });
    }
    for (L* l : out) l->retain();
    return out;
}

void Input::deliverQueued(const Director& director) {
    if (queue_.empty()) return;
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& ev : events) {
        Node* scene = director.getRunningScene();
        if (!scene) {
            // Nobody may receive events (no scene, or a fade): they are dropped, and touches that
            // were down are forgotten so that no stray "ended" follows later.
            active_.clear();
            continue;
        }
        if (scene != touchScene_ || scene->getOrderOfArrival() != touchSceneArrival_) {
            // Touches that went down on another scene end there: the new one sees only its own.
            active_.clear();
            touchScene_ = scene;
            touchSceneArrival_ = scene->getOrderOfArrival();
        }
        scene->retain();
        deliver(ev, scene);
        scene->release();
    }
}

void Input::deliver(const Event& ev, Node* scene) {
    if (ev.isKey) {
        std::vector<KeyListener*> targets = orderedFor(keys_, scene);
        for (KeyListener* l : targets) {
            // Still registered, still enabled, still in the scene: else it is skipped.
            if (l->node_ && l->enabled_ && underRoot(l->node_, scene) && l->onKeyReleased) {
                auto call = l->onKeyReleased;  // the callback may reassign its own handler
                call(ev.key);
            }
        }
        for (KeyListener* l : targets) l->release();
        return;
    }
    Touch touch;
    touch.id = ev.id;
    touch.location = ev.at;
    touch.startLocation = ev.at;
    auto it = std::find_if(active_.begin(), active_.end(), [&](const Touch& t) { return t.id == ev.id; });
    if (ev.phase == TouchPhase::Began) {
        if (it != active_.end()) active_.erase(it);
        active_.push_back(touch);
    } else if (it != active_.end()) {
        touch.startLocation = it->startLocation;
        it->location = ev.at;
        if (ev.phase == TouchPhase::Ended) active_.erase(it);
    } else {
        return;  // moved or ended for a touch that never went down here
    }
    std::vector<Touch> touches{touch};
    std::vector<TouchListener*> targets = orderedFor(touch_, scene);
    for (TouchListener* l : targets) {
        if (!l->node_ || !l->enabled_ || !underRoot(l->node_, scene)) continue;
        auto& fn = ev.phase == TouchPhase::Began ? l->onTouchesBegan
                   : ev.phase == TouchPhase::Moved ? l->onTouchesMoved
                                                  : l->onTouchesEnded;
        if (fn) {
            auto call = fn;
            call(touches);
        }
    }
    for (TouchListener* l : targets) l->release();
}

std::vector<TouchListener*> Input::touchListenersOf(const Node* node) const {
    std::vector<TouchListener*> out;
    for (TouchListener* l : touch_)
        if (l->node_ == node) out.push_back(l);
    return out;
}

std::vector<KeyListener*> Input::keyListenersOf(const Node* node) const {
    std::vector<KeyListener*> out;
    for (KeyListener* l : keys_)
        if (l->node_ == node) out.push_back(l);
    return out;
}

}  // namespace eng
