// The node tree and its kinds. Nodes reach the scheduler, input and director through the
// current engine context; geometry works without one (tests of transforms need no engine).
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/device.h"
#include "engine/engine.h"

namespace eng {
namespace {

// A node made while no context exists arrives again when it is added to a tree.
uint64_t nextArrival() { return Engine::exists() ? Engine::current().nextArrival() : 0; }

// Orders siblings by local z, then by arrival. Nodes that arrived without an engine all hold
// arrival 0, so two of them on one z tie; callers need a stable sort to keep such ties in child
// order.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// cos and sin of a clockwise angle, exact at multiples of 90 degrees so that turned boxes
// keep whole-number edges.
void turn(float degrees, float& c, float& s) {
    if (degrees == 0) { c = 1; s = 0; return; }
    double r = std::fmod(static_cast<double>(degrees), 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270, which the exact
    // case below turns into c = 0, s = -1.
    if (r < 0) r += 360.0;
    if (r == 0) { c = 1; s = 0; return; }
    if (r == 90) { c = 0; s = 1; return; }
    if (r == 180) { c = -1; s = 0; return; }
    if (r == 270) { c = 0; s = -1; return; }
    double rad = r * 3.14159265358979323846 / 180.0;
    c = static_cast<float>(std::cos(rad));
    s = static_cast<float>(std::sin(rad));
}

// Layers and scenes take their first size from here, so they can be built without an engine; 640 x
// 1136 then stands in for the visible size.
Size visibleSizeOrDesign() {
    if (Engine::exists()) return Engine::current().director().getVisibleSize();
    return {640, 1136};
}

// Walks the subtree back to front: children with negative local z, the node itself, then the other
// children. Children on z 2, -1 and 0 give -1, node, 0, 2. A hidden node cuts off its whole
// subtree unless includeHidden is set.
void visitDrawOrder(Node* node, std::vector<Node*>& out, bool includeHidden) {
    if (!includeHidden && !node->isVisible()) return;
    const auto& kids = node->getChildren();
    bool sorted = true;
    // Neighbours are compared the wrong way round on purpose of ties: only a later child that must
    // draw strictly earlier counts as unsorted. Siblings already in order then need no copy and no
    // sort.
    for (size_t i = 1; i < kids.size() && sorted; ++i) sorted = !drawsBefore(kids[i], kids[i - 1]);
    if (sorted) {
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visitDrawOrder(kids[i], out, includeHidden);
        out.push_back(node);
        for (; i < kids.size(); ++i) visitDrawOrder(kids[i], out, includeHidden);
        return;
    }
    // The sort works on a copy, so drawing leaves the node's own child list in the order of
    // adding.
    std::vector<Node*> order = node->sortedChildren();
    size_t i = 0;
    for (; i < order.size() && order[i]->getLocalZOrder() < 0; ++i) visitDrawOrder(order[i], out, includeHidden);
    out.push_back(node);
    for (; i < order.size(); ++i) visitDrawOrder(order[i], out, includeHidden);
}

// The same walk as visitDrawOrder without hidden nodes, carrying the transform and opacity down so
// that each node needs just one step from its parent's values. Opacity multiplies: 128 under a
// parent of 128 gives about 0.25.
void visitDrawList(Node* node, const Affine& parentWorld, float parentOpacity, std::vector<DrawItem>& out) {
    if (!node->isVisible()) return;
    Affine world = node->nodeToParentTransform().then(parentWorld);
    float opacity = parentOpacity * (node->getOpacity() / 255.0f);
    const auto& kids = node->getChildren();
    bool sorted = true;
    for (size_t i = 1; i < kids.size() && sorted; ++i) sorted = !drawsBefore(kids[i], kids[i - 1]);
    // Declared outside the condition because `order` may refer to it until the end of the
    // function; when the children are in order it stays empty and `order` refers to the node's own
    // list.
    std::vector<Node*> resorted;
    if (!sorted) resorted = node->sortedChildren();
    const std::vector<Node*>& order = sorted ? kids : resorted;
    size_t i = 0;
    for (; i < order.size() && order[i]->getLocalZOrder() < 0; ++i) visitDrawList(order[i], world, opacity, out);
    out.push_back({node, world, opacity});
    for (; i < order.size(); ++i) visitDrawList(order[i], world, opacity, out);
}

}  // namespace

// Refills `out` from scratch, so one vector can serve many calls; a null or hidden root leaves it
// empty.
void collectDrawList(Node* root, std::vector<DrawItem>& out) {
    out.clear();
    if (!root) return;
    // The root's own parent space is the world.
    visitDrawList(root, Affine{}, 1.0f, out);
    // Global z is applied to the flattened list, so it lifts a node past the whole tree and not
    // just its siblings. Its children do not follow unless they have a global z of their own. The
    // stable sort keeps tree order among equal values, and transforms and opacities are already
    // worked out in the items.
    bool anyGlobal = std::any_of(out.begin(), out.end(), [](const DrawItem& d) { return d.node->getGlobalZOrder() != 0; });
    if (anyGlobal) {
        std::stable_sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.node->getGlobalZOrder() < b.node->getGlobalZOrder();
        });
    }
}

// Gives the nodes alone, with the same global z rule as collectDrawList; without includeHidden
// both produce the same order.
void collectDrawOrder(Node* root, std::vector<Node*>& out, bool includeHidden) {
    out.clear();
    if (!root) return;
    visitDrawOrder(root, out, includeHidden);
    bool anyGlobal = std::any_of(out.begin(), out.end(), [](Node* n) { return n->getGlobalZOrder() != 0; });
    if (anyGlobal) {
        std::stable_sort(out.begin(), out.end(),
                         [](Node* a, Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
    }
}

// --- Node ---------------------------------------------------------------------------------------

Node::Node() : orderOfArrival_(nextArrival()) {}

// A child may outlive its parent when someone else holds a reference, so its parent pointer is
// cleared before the reference taken by addChild is given up.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

// The caller gets an autoreleased node: it has to be retained or added to a parent to last beyond
// the pool's next release.
Node* Node::create() {
    Node* n = new Node();
    n->init();
    return autoreleased(n);
}

bool Node::init() { return true; }

// The short forms pass on the z and tag the child already has, so values set before adding
// survive. For a null child the 0 and -1 are mere fillers, as the full form returns at once.
void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : -1); }
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        log("addChild: node already has a parent; ignored");
        return;
    }
    // The child has no parent here, but it may be the root above this node. Linking it would close
    // a ring, and every loop that climbs parent_ to null would run forever.
    for (Node* p = this; p; p = p->parent_) {
        if (p == child) {
            log("addChild: a node cannot be added below itself; ignored");
            return;
        }
    }
    // This reference belongs to the parent; removal hands it to the autorelease pool, and the
    // destructor releases it directly.
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->tag_ = tag;
    // A fresh arrival number places the child after the siblings already on the same z.
    child->orderOfArrival_ = nextArrival();
    children_.push_back(child);
}

// Does nothing unless the child hangs directly below this node. With cleanup false its actions,
// timers and listeners are left alone, which suits a node about to be added elsewhere.
void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    if (cleanup) child->cleanup();
    // The pool keeps it alive until the frame ends, so a callback running on it can finish.
    child->autorelease();
}

// Removes just the first child with this tag; others with the same tag stay.
void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> kids;
    // The list is emptied before any child is cleaned up, so the loop runs over a private vector
    // and this node already counts as childless.
    kids.swap(children_);
    for (Node* c : kids) {
        c->parent_ = nullptr;
        if (cleanup) c->cleanup();
        c->autorelease();
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// Looks at direct children only, in the order of adding, and returns the first match.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Climbs to the topmost node and compares it with the director's running scene, so a node in a
// detached subtree is not running. The cost grows with the node's depth.
bool Node::isRunning() const {
    if (!Engine::exists()) return false;
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    const Node* running = Engine::current().director().getRunningScene();
    return running && root == running;
}

void Node::setPosition(Vec2 p) { position_ = p; }
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }
void Node::setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

// Setting the same z keeps the node's place. A real change counts as a new arrival: with A and B
// both on 0, moving A to 1 and back to 0 leaves A drawing after B.
void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    orderOfArrival_ = nextArrival();
}

// Scales, turns clockwise, then shifts so that the pivot lands on `at`. For a 100 x 50 node with
// anchor 0.5, 0.5 at (10, 20), unscaled and unturned, the pivot is (50, 25) and the shift (-40,
// -5). When the anchor is ignored for position, the shift is (10, 20), yet scale and turn still go
// about the pivot.
Affine Node::nodeToParentTransform() const {
    float c, s;
    turn(rotation_, c, s);
    Affine t;
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    Vec2 pivot(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Vec2 at = ignoreAnchor_ ? position_ + pivot : position_;
    t.tx = at.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = at.y - (t.b * pivot.x + t.d * pivot.y);
    return t;
}

// Multiplied up through the parents on each call with nothing cached, so a moved ancestor counts
// at once.
Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->nodeToParentTransform());
    return t;
}

// The box is in the parent's space, not the world's, and covers this node's own size without its
// children.
Rect Node::getBoundingBox() const {
    Rect local(0, 0, contentSize_.width, contentSize_.height);
    // The common case (no turn) is computed directly, so edges stay exact.
    if (rotation_ == 0 || std::fmod(rotation_, 360.0f) == 0) {
        float w = contentSize_.width * scaleX_, h = contentSize_.height * scaleY_;
        Vec2 pivot(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
        Vec2 at = ignoreAnchor_ ? position_ + pivot : position_;
        float x0 = at.x - pivot.x * scaleX_, y0 = at.y - pivot.y * scaleY_;
        float x1 = x0 + w, y1 = y0 + h;
        // A negative scale swaps the edges. Width 100, scale -1, anchor 0.5 and position 50 give
        // x0 = 100 and x1 = 0, so the smaller edge and the absolute width make the box 0 to 100.
        return {std::min(x0, x1), std::min(y0, y1), std::fabs(w), std::fabs(h)};
    }
    return nodeToParentTransform().applyRect(local);
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

// position_ is already in the parent's space, so the parent's transform is the one to apply; this
// node's own scale and turn play no part.
Vec2 Node::getWorldPosition() const {
    if (!parent_) return position_;
    return parent_->convertToWorldSpace(position_);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    if (!Engine::exists()) {
        log("runAction: no engine; action not started");
        return action;
    }
    Engine::current().scheduler().addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (Engine::exists()) Engine::current().scheduler().removeActionsOf(this);
}

// An action that targets another node is left running.
void Node::stopAction(Action* action) {
    if (Engine::exists() && action && action->getTarget() == this) Engine::current().scheduler().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (Engine::exists()) Engine::current().scheduler().removeActionsByTag(this, tag);
}

Action* Node::getActionByTag(int tag) const {
    return Engine::exists() ? Engine::current().scheduler().actionByTag(this, tag) : nullptr;
}

int Node::getNumberOfRunningActions() const {
    return Engine::exists() ? Engine::current().scheduler().actionCount(this) : 0;
}

void Node::scheduleUpdate() {
    if (Engine::exists()) Engine::current().scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (Engine::exists()) Engine::current().scheduler().unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const {
    return Engine::exists() && Engine::current().scheduler().isUpdateScheduled(this);
}

// A single run is a timer with no interval and no repeats; the delay alone sets its time.
void Node::scheduleOnce(std::function<void()> fn, float delay, const std::string& key) {
    schedule(std::move(fn), 0, 0, delay, key);
}

void Node::schedule(std::function<void()> fn, float interval, unsigned repeat, float delay, const std::string& key) {
    if (!Engine::exists()) {
        log("schedule '%s': no engine; not scheduled", key.c_str());
        return;
    }
    // Negative intervals and delays count as 0.
    Ticks i = std::max<Ticks>(0, toTicks(interval));
    Ticks d = std::max<Ticks>(0, toTicks(delay));
    Engine::current().scheduler().scheduleTimer(this, key, std::move(fn), i, repeat, d);
}

void Node::unschedule(const std::string& key) {
    if (Engine::exists()) Engine::current().scheduler().unscheduleTimer(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (Engine::exists()) Engine::current().scheduler().unscheduleAllOf(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Engine::exists() && Engine::current().scheduler().isTimerScheduled(this, key);
}

// Stops everything the engine holds for this node, then does the same down the whole subtree. The
// children stay attached, and the child list must not change while the loop walks it.
void Node::cleanup() {
    if (Engine::exists()) {
        Engine& e = Engine::current();
        e.scheduler().removeActionsOf(this);
        e.scheduler().unscheduleAllOf(this);
        e.input().removeListenersOf(this);
    }
    for (Node* c : children_) c->cleanup();
}

// The same product visitDrawList builds on its way down, worked out here from the node upwards;
// visibility is not considered.
float Node::displayedOpacity() const {
    float o = 1;
    for (const Node* n = this; n; n = n->parent_) o *= n->opacity_ / 255.0f;
    return o;
}

std::vector<Node*> Node::sortedChildren() const {
    std::vector<Node*> out = children_;
    std::stable_sort(out.begin(), out.end(), drawsBefore);
    return out;
}

// --- Layer, ColorLayer, Scene --------------------------------------------------------------------

Layer* Layer::create() {
    Layer* l = new Layer();
    l->init();
    return autoreleased(l);
}

// Position places the layer's corner while scale and turn go about its middle: at (0, 0) an
// unscaled layer starts at the parent's origin.
bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(visibleSizeOrDesign());
    return true;
}

ColorLayer* ColorLayer::create(Color4B color, float width, float height) {
    ColorLayer* l = new ColorLayer();
    l->Layer::init();
    // Has to follow Layer::init, which sets the full visible size.
    l->setContentSize({width, height});
    l->setColor({color.r, color.g, color.b});
    // The colour's alpha is kept as the node's opacity, so a later setOpacity changes the fill
    // too; getFillColor joins the two again.
    l->setOpacity(color.a);
    return autoreleased(l);
}

ColorLayer* ColorLayer::create(Color4B color) {
    Size s = visibleSizeOrDesign();
    return create(color, s.width, s.height);
}

Color4B ColorLayer::getFillColor() const {
    Color3B c = getColor();
    return {c.r, c.g, c.b, getOpacity()};
}

Scene* Scene::create() {
    Scene* s = new Scene();
    s->init();
    return autoreleased(s);
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(visibleSizeOrDesign());
    return true;
}

// --- Sprite ---------------------------------------------------------------------------------------

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = new Sprite();
    // The result is not checked: a picture that cannot be read still gives a sprite, one with an
    // empty size.
    s->initWithFile(file);
    return autoreleased(s);
}

Sprite* Sprite::create() {
    Sprite* s = new Sprite();
    s->init();
    return autoreleased(s);
}

bool Sprite::initWithFile(const std::string& file) {
    init();
    setTexture(file);
    return loaded_;
}

// Replaces the content size with the picture's, including a size set by hand before. The file name
// is kept even when loading fails.
void Sprite::setTexture(const std::string& file) {
    file_ = file;
    bool ok = false;
    Size s = pictureSize(file, &ok);
    loaded_ = ok;
    // pictureSize has already logged the problem, once per file: animations ask every frame.
    setContentSize(ok ? s : Size{});
}

// --- ProgressBar ----------------------------------------------------------------------------------

ProgressBar::ProgressBar() { setAnchorPoint({0.5f, 0.5f}); }

ProgressBar::~ProgressBar() {
    if (sprite_) sprite_->release();
}

ProgressBar* ProgressBar::create(Sprite* sprite) {
    ProgressBar* p = new ProgressBar();
    p->init();
    // The sprite is held by a reference and not added as a child, so the draw walks do not visit
    // it. Its size is copied once; a later change of its picture does not resize the bar.
    if (sprite) {
        sprite->retain();
        p->sprite_ = sprite;
        p->setContentSize(sprite->getContentSize());
    }
    return autoreleased(p);
}

// visibleRect relies on this range: it keeps the shown fraction between 0 and 1.
void ProgressBar::setPercentage(float p) { percentage_ = std::clamp(p, 0.0f, 100.0f); }

void ProgressBar::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // Passed on by hand, because the sprite is not below the bar in the tree and would not inherit
    // it.
    if (sprite_) sprite_->setOpacity(opacity);
}

void ProgressBar::setColor(Color3B c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

Rect ProgressBar::visibleRect() const {
    Size s = getContentSize();
    float shown = percentage_ / 100.0f;
    auto axis = [shown](float mid, float rate, float length, float& lo, float& len) {
        rate = std::clamp(rate, 0.0f, 1.0f);
        mid = std::clamp(mid, 0.0f, 1.0f);
        // With rate 1 this axis shrinks with the percentage, with rate 0 it shows in full. At 25 %
        // of a 200 wide bar with rate 1, f is 0.25 and 50 units show: from 0 with mid 0, from 75
        // with mid 0.5, from 150 with mid 1.
        float f = 1 - rate * (1 - shown);  // fraction of this axis that shows
        lo = mid * (1 - f) * length;
        len = f * length;
    };
    Rect r;
    axis(midpoint_.x, rate_.x, s.width, r.origin.x, r.size.width);
    axis(midpoint_.y, rate_.y, s.height, r.origin.y, r.size.height);
    return r;
}

// --- Label ------------------------------------------------------------------------------------------

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    Label* l = new Label();
    l->init();
    l->text_ = text;
    l->font_ = fontFile;
    l->fontSize_ = fontSize;
    l->measure();
    return autoreleased(l);
}

// Unchanged text returns before measuring, so setting the same string each frame costs only a
// comparison.
void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    measure();
}

void Label::enableOutline(Color4B color, int width) {
    outlineColor_ = color;
    // A negative width counts as no outline; the label is measured again because the outline is
    // part of its size.
    outlineWidth_ = std::max(0, width);
    measure();
}

void Label::setTextColor(Color4B c) {
    textColor_ = c;
    // The node's colour follows the text colour, but without alpha, which stays in textColor_ and
    // leaves the node's opacity alone.
    setColor({c.r, c.g, c.b});
}

// Splits the text at line breaks, takes the widest line and counts the lines. Empty text counts as
// one line and "a\n" as two, so both keep their full height.
void Label::measure() {
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t end = text_.find('\n', start);
        std::string line = text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
        widest = std::max(widest, textWidth(font_, fontSize_, line));
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    float h = lines * lineHeight(font_, fontSize_);
    // The outline grows on both sides: two lines of height 30 with an outline of 3 make 60 + 6 =
    // 66.
    float pad = 2.0f * outlineWidth_;
    if (widest == 0 && h == 0) pad = 0;  // an unmeasurable font stays 0 x 0
    setContentSize({widest + pad, h + pad});
}

// --- Animation ----------------------------------------------------------------------------------------

Animation* Animation::create(float delayPerFrame) {
    Animation* a = new Animation();
    a->delay_ = delayPerFrame;
    return autoreleased(a);
}

// Only the name is stored; the picture is not opened or checked here.
void Animation::addFrame(const std::string& file) { frames_.push_back(file); }

}  // namespace eng
