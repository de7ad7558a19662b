// Drawing kit shared by every picture of the generator: the palette, rounded glossy bodies,
// the six colour symbols that let colour-blind players match blocks and cutters, icons and
// text set in the game's own font. All coordinates are cairo pixels (y grows downwards).
#pragma once
#include <string>

#include <cairo.h>

namespace assetgen {

struct RGB {
    double r = 0, g = 0, b = 0;
};
RGB rgb255(int r, int g, int b);
RGB mix(RGB a, RGB b, double t);  // t = 0 gives a, 1 gives b
RGB lighter(RGB c, double t);     // towards white
RGB darker(RGB c, double t);      // towards black
void setColor(cairo_t* cr, RGB c, double alpha = 1.0);

// Block and cutter colours 1..6 (the letters R, B, P, G, H, Y of two-colour cutters).
RGB pieceColor(int colour);
// Shared tones of the look.
namespace tone {
extern const RGB ink;       // outlines
extern const RGB navy;      // panels
extern const RGB panel;     // popup body
extern const RGB cream;     // light text boxes
extern const RGB gold;      // coins
extern const RGB green;     // go buttons
extern const RGB orange;    // secondary buttons
extern const RGB redBtn;    // close buttons
extern const RGB sky;       // light backgrounds
extern const RGB metal;     // cutter steel
}  // namespace tone

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A rounded body with a top-lit gradient, a dark outline, an inner rim light and a gloss band.
void glossyBody(cairo_t* cr, double x, double y, double w, double h, double r, RGB base,
                double outline = 4.0);
// A soft drop shadow under a rounded rectangle.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double r, double alpha);
// Large glossy pill button with optional text; text height about 0.45 of h.
void pillButton(cairo_t* cr, double x, double y, double w, double h, RGB base,
                const std::string& text, double textSize = 0);
// Popup panel: glossy body with a darker title band carrying `title`.
void popupPanel(cairo_t* cr, double w, double h, const std::string& title);

// The symbol of colour 1..6 (circle, square, triangle, plus, heart, star), centred, of the
// given overall size, filled white with a thin coloured edge.
void colourSymbol(cairo_t* cr, int colour, double cx, double cy, double size, double alpha = 1.0);
void symbolPath(cairo_t* cr, int colour, double cx, double cy, double size);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation = -1.5707963267948966);
void heartPath(cairo_t* cr, double cx, double cy, double size);

// Icons.
void coinIcon(cairo_t* cr, double cx, double cy, double radius);
void videoIcon(cairo_t* cr, double cx, double cy, double size, RGB fill);
void gearIcon(cairo_t* cr, double cx, double cy, double radius, RGB fill);
void noteIcon(cairo_t* cr, double cx, double cy, double size, RGB fill);
void speakerIcon(cairo_t* cr, double cx, double cy, double size, RGB fill, bool waves);
void phoneVibrateIcon(cairo_t* cr, double cx, double cy, double size, RGB fill);
void homeIcon(cairo_t* cr, double cx, double cy, double size, RGB fill);
void bagIcon(cairo_t* cr, double cx, double cy, double size, RGB fill);
void padlockIcon(cairo_t* cr, double cx, double cy, double size, RGB body);
void bombIcon(cairo_t* cr, double cx, double cy, double radius);
void sawIcon(cairo_t* cr, double cx, double cy, double radius, double turn, RGB fill);
void offSlash(cairo_t* cr, double cx, double cy, double size);

// Text in the shipped font, centred on (cx, cy) (the middle of the capital height), with an
// outline drawn first when outlineWidth > 0.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, RGB fill,
          RGB outline, double outlineWidth);
double textWidth(cairo_t* cr, const std::string& s, double size);
// Fits `size` down until the text is at most maxWidth wide.
double fitText(cairo_t* cr, const std::string& s, double size, double maxWidth);

}  // namespace assetgen
