// Plain value types of the engine: points, sizes, rectangles, colours.
// Rectangles are closed: a shared edge or corner counts as touching.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Compares both floats exactly, so results of arithmetic that may differ by rounding need
    // nearlyEquals instead.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    // Equal within t on each axis (the game's tolerance test).
    constexpr bool nearlyEquals(Vec2 o, float t) const {
        // Testing both differences against t does the work of an absolute value: 10 and 10.5 with
        // t 0.5 give -0.5 and 0.5, both within. The limit is per axis, so a diagonal distance may
        // exceed t. A negative t or a NaN coordinate gives false.
        return (x - o.x <= t && o.x - x <= t) && (y - o.y <= t && o.y - y <= t);
    }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;  // lower-left corner
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    // A rectangle of zero size still contains its own origin, while one with a negative width or
    // height contains no point.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Looks for a gap on either axis and negates it. The comparisons are strict, so (0,0 10x10)
    // and (10,10 5x5) intersect at their shared corner.
    constexpr bool intersectsRect(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

// 2-D affine transform: [a c tx; b d ty].
struct Affine {
    // The defaults form the identity transform, which leaves points unchanged.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies this transform first and outer second, so order matters: scaling by 2 then moving by
    // 10 takes x 1 to 12, while moving first gives 22.
    constexpr Affine then(const Affine& outer) const {  // outer ∘ this
        return {outer.a * a + outer.c * b, outer.b * a + outer.d * b,
                outer.a * c + outer.c * d, outer.b * c + outer.d * d,
                outer.a * tx + outer.c * ty + outer.tx, outer.b * tx + outer.d * ty + outer.ty};
    }
    Affine inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0, has no inverse; the identity
        // is returned and the caller gets no other sign of it.
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is the original one passed through the inverted matrix and negated: scale 2
        // with tx 10 inverts to scale 0.5 with tx -5, taking 12 back to 1.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Axis-aligned bounds of a rectangle after the transform.
    Rect applyRect(const Rect& r) const {
        // All four corners are needed because rotation can make any of them the extreme one: a
        // quarter turn (a 0, b 1, c -1, d 0) takes (0,0 4x2) to (-2,0 2x4).
        Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                     apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace eng
