// Label texts as RGBA pixels for the browser backend, rendered by FreeType the way the desktop's
// font renderer lays them out (each line's outline, then its fill over it, lines placed by the
// label's alignment). Pictures are not decoded here: the page has the browser decode them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

namespace eng {

struct Picture {
    int width = 0, height = 0;  // 0: nothing (the reason is given)
    std::vector<uint8_t> rgba;  // rows from the top
};

// Everything a label's rendered text depends on, at the window's scale.
struct TextStyle {
    std::string text, font;  // the font's full path
    int pointSize = 0, outline = 0;
    Color4B fill, outlineColor;
    TextAlign align = TextAlign::Center;
    bool operator==(const TextStyle&) const = default;
};
TextStyle textStyleOf(const Label& label, float pixelsPerUnit);
// The text as pixels; empty when the font cannot be used (logged once per font).
Picture renderText(const TextStyle& style);

}  // namespace eng
