// The node tree: Node and its kinds (Layer, ColorLayer, Scene, Sprite, ProgressBar, Label).
// Positions are in the parent's space, in design units; the world is the running scene's space.
// A node's actions and schedules run from the moment they are started until the node is cleaned
// up (removed from its parent with cleanup, or destroyed); they pause with the director.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/time.h"

namespace eng {

class Action;
class TouchListener;
class KeyListener;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();  // true unless the base initialisation fails

    // --- tree ---------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    // Removing is safe from inside the node's own action, schedule or listener callback: the node
    // stays alive until the callback returns. cleanup stops actions, schedules and listeners of
    // the node and all its descendants.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }  // in insertion order
    Node* getChildByTag(int tag) const;              // first direct child with the tag, or null
    Node* getChildByName(const std::string& name) const;
    bool isRunning() const;                          // attached (through parents) to the running scene

    // --- properties ---------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    // When set (layers and scenes), the position names the lower-left corner and the anchor is
    // only the pivot of scale and rotation.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getScale() const { return scaleX_; }  // the x scale
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    void setRotation(float degrees);  // clockwise, as on screen
    float getRotation() const { return rotation_; }

    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }

    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }

    // Mirror the node's own drawing (not its children's placement) along an axis.
    void setFlippedX(bool f) { flippedX_ = f; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedY() const { return flippedY_; }

    // --- geometry -----------------------------------------------------------------------------
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    // The content rectangle (0,0,w,h) mapped into the parent's space: closed, axis-aligned.
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The world position of this node's own position point (its anchor in the parent).
    Vec2 getWorldPosition() const;

    // --- actions ------------------------------------------------------------------------------
    Action* runAction(Action* action);  // takes a reference; returns the action
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);  // every running action with the tag
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;
    bool isRunningActions() const { return getNumberOfRunningActions() > 0; }

    // --- scheduling ---------------------------------------------------------------------------
    // Per-frame update: update(dtSeconds) is called once every frame while scheduled.
    // Timers and the update are served while the director runs, whether or not the node is
    // in the running scene.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt) {}

    // Timers under a key. Scheduling under a key that is pending replaces the pending one.
    // Once: runs fn after delay seconds. Repeating: first after `delay` (after `interval` when
    // delay is 0), then every `interval`, repeat + 1 times in all (kRepeatForever never stops);
    // interval 0 means every frame.
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    void scheduleOnce(std::function<void()> fn, float delay, const std::string& key);
    void schedule(std::function<void()> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Stops actions, timers, the update and listeners of this node and its descendants.
    virtual void cleanup();

    // --- drawing and identity -----------------------------------------------------------------
    // Name of the node's class as the game knows it ("Play_Area_Demo"); used by tools and tests.
    virtual std::string className() const { return "Node"; }
    // Cascaded opacity (product of the ancestors' opacities) used for drawing.
    float displayedOpacity() const;
    // Children sorted for drawing: by local z-order, then order of arrival.
    std::vector<Node*> sortedChildren() const;
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

protected:
    Node();
    ~Node() override;

private:
    friend class Director;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    uint64_t orderOfArrival_ = 0;
    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool flippedX_ = false, flippedY_ = false;
    int tag_ = -1;
    std::string name_;
    int localZ_ = 0;
    float globalZ_ = 0;
    Size contentSize_;
    bool ignoreAnchor_ = false;
};

// The nodes of a tree in drawing order: children with negative z first, then the node, then
// the rest, each level by local z-order and arrival; then stably by global z-order. Hidden
// subtrees are left out unless `includeHidden`. Input uses the reverse (topmost first).
void collectDrawOrder(Node* root, std::vector<Node*>& out, bool includeHidden);

// What a renderer needs per visible node, in drawing order: the node, its node-to-world
// transform and its cascaded opacity (0..1). Transforms are built once per level, top-down.
struct DrawItem {
    Node* node;
    Affine world;
    float opacity;
};
void collectDrawList(Node* root, std::vector<DrawItem>& out);

// A full-screen container (content size = the visible size); screens and helpers derive from
// it. Its position is its lower-left corner; it scales and turns about its centre.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    std::string className() const override { return "Layer"; }
};

// A rectangle of one colour, its lower-left corner at its position (like every layer).
class ColorLayer : public Layer {
public:
    static ColorLayer* create(Color4B color, float width, float height);
    static ColorLayer* create(Color4B color);  // the visible size
    Color4B getFillColor() const;  // colour and opacity
    std::string className() const override { return "ColorLayer"; }
};

// The root of a tree the director runs; placed like a layer.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;  // content size = the director's visible size
    std::string className() const override { return "Scene"; }
};

// A picture from a PNG file. A missing or unreadable file logs one line naming it and gives a
// sprite of content size 0 that draws nothing; the game goes on.
class Sprite : public Node {
public:
    static Sprite* create(const std::string& file);
    static Sprite* create();  // no picture
    bool initWithFile(const std::string& file);
    void setTexture(const std::string& file);  // content size follows the new picture
    const std::string& getTextureFile() const { return file_; }
    bool hasTexture() const { return loaded_; }
    std::string className() const override { return "Sprite"; }

protected:
    Sprite();

private:
    std::string file_;
    bool loaded_ = false;
};

// A sprite revealed along a bar: `percentage` (0..100) of it shows, growing from `midpoint`
// (in 0..1 of the sprite) along the axes selected by `barChangeRate` (1 = changes, 0 = full).
class ProgressBar : public Node {
public:
    static ProgressBar* create(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    void setPercentage(float p);  // clamped to 0..100
    float getPercentage() const { return percentage_; }
    // The visible part, in the sprite's own space.
    Rect visibleRect() const;
    void setOpacity(uint8_t opacity) override;  // shared with the sprite it draws
    void setColor(Color3B c) override;
    std::string className() const override { return "ProgressBar"; }

protected:
    ProgressBar();
    ~ProgressBar() override;

private:
    Sprite* sprite_ = nullptr;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

enum class TextAlign { Left, Center, Right };

// Text in a TrueType font. The content size comes from the font's real metrics (FreeType), the
// same in every backend: width = the widest line's advance, height = lines × the font's line
// height, each plus the outline width on both sides. A missing font logs once and measures 0.
class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontFile() const { return font_; }
    float getFontSize() const { return fontSize_; }
    void enableOutline(Color4B color, int width);
    Color4B getOutlineColor() const { return outlineColor_; }
    int getOutlineWidth() const { return outlineWidth_; }
    void setTextColor(Color4B c);  // the fill colour: setColor plus the text's own alpha
    Color4B getTextColor() const { return textColor_; }
    void setAlignment(TextAlign a) { align_ = a; }
    TextAlign getAlignment() const { return align_; }
    std::string className() const override { return "Label"; }

protected:
    Label();

private:
    void measure();
    std::string text_, font_;
    float fontSize_ = 0;
    Color4B outlineColor_{0, 0, 0, 0};
    Color4B textColor_{255, 255, 255, 255};
    int outlineWidth_ = 0;
    TextAlign align_ = TextAlign::Center;
};

// A list of picture files shown one after the other, `delayPerFrame` seconds each.
class Animation : public Ref {
public:
    static Animation* create(float delayPerFrame = 0.1f);
    void addFrame(const std::string& file);
    const std::vector<std::string>& getFrames() const { return frames_; }
    void setDelayPerFrame(float d) { delay_ = d; }
    float getDelayPerFrame() const { return delay_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

private:
    Animation() = default;
    std::vector<std::string> frames_;
    float delay_ = 0.1f;
};

// Picture sizes and font metrics, shared by every backend and cached per file.
Size pictureSize(const std::string& file, bool* ok = nullptr);  // by name through the search paths
float textWidth(const std::string& fontFile, float fontSize, const std::string& line);
float lineHeight(const std::string& fontFile, float fontSize);

}  // namespace eng
