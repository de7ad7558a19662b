// What a renderer draws for a scene: every visible node in drawing order turned into textured
// quads in window pixels (pictures, progress bars, label texts, colour layers, particles), and
// the director's fade. Shared by the desktop and web backends, which differ only in how a quad
// reaches the screen.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace eng {

class Director;
class Label;
class Node;

// Where the design frame sits inside a window: frame points times `scale`, plus `offset`, give
// window pixels. The frame keeps its shape whatever the window's shape (bars fill the rest).
struct FrameFit {
    float scale = 1;
    Vec2 offset;
};
FrameFit fitFrame(Size frame, Size windowPixels);
// A window pixel back to a frame point, and a frame point to a window pixel.
Vec2 windowToFrame(const FrameFit& fit, Vec2 windowPixel);
Vec2 frameToWindow(const FrameFit& fit, Vec2 framePoint);

struct DrawQuad {
    enum class Kind { Picture, Label, Solid } kind = Kind::Solid;
    const std::string* picture = nullptr;  // Picture: the file name as the node names it
    const Label* label = nullptr;          // Label: its text is the texture
    bool additive = false;                 // blended by adding (particles that glow)
    Affine toPixels;                       // node space (y up) to window pixels (y down)
    Rect local;                            // the rectangle in node space
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture coordinates, left to right, top to bottom
    Color4B color;                         // tint and opacity
};

// World (design units, y up) to window pixels (y down) for a frame fitted into a window.
Affine worldToPixels(const Director& director, Size frame, const FrameFit& fit);

// Calls `out` for each quad of the tree under `root`, in drawing order; `order` is scratch.
// Fully transparent quads are not handed out.
void walkQuads(Node* root, const Affine& worldToPixels, std::vector<Node*>& order,
               const std::function<void(const DrawQuad&)>& out);
// The director's fade over the visible area, when one shows.
void walkFade(const Director& director, const Affine& worldToPixels, const std::function<void(const DrawQuad&)>& out);

}  // namespace eng
