// The scene as quads, for every drawing backend.
#include "engine/draw_walk.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/particles.h"

namespace eng {

// Turns a node tree into a flat run of coloured or textured rectangles, each with its own matrix
// into window pixels. A caller fits the design frame into the window, builds the world matrix from
// that fit, then passes the matrix to the scene walk and the fade walk, which hand finished quads
// to a callback. The only thing carried from one call to the next is the caller's scratch list.
FrameFit fitFrame(Size frame, Size window) {
    FrameFit fit;
    // An empty frame or window keeps scale 1 and no offset, so windowToFrame has no zero to divide
    // by.
    if (frame.width <= 0 || frame.height <= 0 || window.width <= 0 || window.height <= 0) return fit;
    // The smaller ratio keeps the whole frame inside: 640x1136 in a 1280x1136 window gives min(2,
    // 1) = 1 and offset (320, 0), a bar of 320 pixels on each side.
    fit.scale = std::min(window.width / frame.width, window.height / frame.height);
    fit.offset = {(window.width - frame.width * fit.scale) * 0.5f, (window.height - frame.height * fit.scale) * 0.5f};
    return fit;
}

Vec2 windowToFrame(const FrameFit& fit, Vec2 p) {
    return {(p.x - fit.offset.x) / fit.scale, (p.y - fit.offset.y) / fit.scale};
}

Vec2 frameToWindow(const FrameFit& fit, Vec2 p) {
    return {p.x * fit.scale + fit.offset.x, p.y * fit.scale + fit.offset.y};
}

namespace {

Color4B tint(Color3B c, float alpha) {
    // Clamped first, as a value outside 0 to 255 would not fit the byte; 0.5 gives 127.5, rounded
    // to 128.
    float a = std::clamp(alpha, 0.0f, 1.0f);
    return {c.r, c.g, c.b, static_cast<uint8_t>(std::lround(a * 255))};
}

Color4B tint(Color4F c, float alpha) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

}  // namespace

Affine worldToPixels(const Director& director, Size frame, const FrameFit& fit) {
    Vec2 s = director.getFrameScale();
    // World y 0 lands on the frame's bottom edge, and the negative y scale sends higher points to
    // smaller pixel rows.
    return {fit.scale * s.x, 0, 0, -fit.scale * s.y, fit.offset.x, fit.offset.y + fit.scale * frame.height};
}

void walkQuads(Node* root, const Affine& worldToPixels, std::vector<Node*>& order,
               const std::function<void(const DrawQuad&)>& out) {
    auto emit = [&](DrawQuad& q) {
        // Tested after rounding: an opacity of 0.001 passes the check in the loop but becomes byte
        // 0 and is dropped here.
        if (q.color.a != 0) out(q);
    };
    collectDrawOrder(root, order, false);
    for (Node* node : order) {
        float alpha = node->displayedOpacity();
        if (alpha <= 0) continue;
        DrawQuad q;
        q.toPixels = node->nodeToWorldTransform().then(worldToPixels);
        Size cs = node->getContentSize();
        q.local = Rect(0, 0, cs.width, cs.height);
        if (node->isFlippedX()) std::swap(q.u0, q.u1);
        if (node->isFlippedY()) std::swap(q.v0, q.v1);
        if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            if (!sprite->hasTexture() || cs.width <= 0 || cs.height <= 0) continue;
            q.kind = DrawQuad::Kind::Picture;
            q.picture = &sprite->getTextureFile();
            q.color = tint(node->getColor(), alpha);
            emit(q);
        } else if (auto* bar = dynamic_cast<ProgressBar*>(node)) {
            Sprite* sp = bar->getSprite();
            if (!sp || !sp->hasTexture() || cs.width <= 0 || cs.height <= 0) continue;
            Rect r = bar->visibleRect();
            if (r.size.width <= 0 || r.size.height <= 0) continue;
            q.kind = DrawQuad::Kind::Picture;
            q.picture = &sp->getTextureFile();
            q.local = r;
            // Local y runs up and v runs down, so the top edge gives v0: a 100x20 bar showing its
            // left half gets u 0 to 0.5 and v 0 to 1. This overwrites the bar node's own flips;
            // the inner sprite's flips apply instead.
            q.u0 = r.minX() / cs.width;
            q.u1 = r.maxX() / cs.width;
            q.v0 = 1 - r.maxY() / cs.height;
            q.v1 = 1 - r.minY() / cs.height;
            if (sp->isFlippedX()) { q.u0 = 1 - q.u0; q.u1 = 1 - q.u1; }
            if (sp->isFlippedY()) { q.v0 = 1 - q.v0; q.v1 = 1 - q.v1; }
            q.color = tint(node->getColor(), alpha);
            emit(q);
        } else if (auto* label = dynamic_cast<Label*>(node)) {
            if (label->getString().empty() || cs.width <= 0) continue;
            q.kind = DrawQuad::Kind::Label;
            q.label = label;
            q.color = tint(Color3B{}, alpha);
            emit(q);
        } else if (auto* layer = dynamic_cast<ColorLayer*>(node)) {
            q.u0 = q.v0 = 0;
            q.u1 = q.v1 = 1;
            q.color = tint(layer->getColor(), alpha);
            emit(q);
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(node)) {
            const EmitterDef& d = ps->def();
            // Reused for the whole system, with matrix, rectangle and colour set anew per
            // particle. Its fresh texture coordinates keep the node's flips away from the
            // particles.
            DrawQuad p;
            p.kind = d.textureFileName.empty() ? DrawQuad::Kind::Solid : DrawQuad::Kind::Picture;
            p.picture = &d.textureFileName;
            p.additive = d.blendFuncDestination == 1;
            for (const Particle& one : ps->particles()) {
                float half = one.size * 0.5f;
                if (half <= 0) continue;
                Affine at{1, 0, 0, 1, one.pos.x, one.pos.y};
                if (one.rotation != 0) {
                    float r = -one.rotation * 3.14159265f / 180;  // clockwise on screen
                    at.a = std::cos(r); at.b = std::sin(r); at.c = -std::sin(r); at.d = std::cos(r);
                }
                // The rectangle is centred on zero, so the particle turns about its own middle,
                // then moves to its position, then follows the node.
                p.toPixels = at.then(q.toPixels);
                p.local = Rect(-half, -half, one.size, one.size);
                p.color = tint(one.color, alpha);
                emit(p);
            }
        }
    }
}

void walkFade(const Director& director, const Affine& worldToPixels, const std::function<void(const DrawQuad&)>& out) {
    uint8_t fade = director.getFadeOverlay();
    if (!fade) return;
    Size v = director.getVisibleSize();
    DrawQuad q;
    q.toPixels = Affine{}.then(worldToPixels);
    q.local = Rect(0, 0, v.width, v.height);
    q.color = tint(director.getFadeColor(), fade / 255.0f);
    if (q.color.a != 0) out(q);
}

}  // namespace eng
