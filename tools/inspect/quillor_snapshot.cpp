// quillor-snapshot: runs a screen of the real game on the headless engine and draws its node
// tree with cairo into a PNG, the way the screen would look: a screenshot without a window,
// for judging the shipped art in place. What is drawn, in which order and where, comes from the
// engine's draw walk, as for the desktop and web renderers; cairo only paints the quads. Links
// the game library, cairo and FreeType.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "app/store_keys.h"
#include "engine/draw_walk.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "engine/particles.h"
#include "play/Play_Area_Demo.h"
#include "screens/Main_Screen.h"
#include "tools/args/tool_args.h"
#ifdef QUILLOR_SNAPSHOT_SDL
#include "engine/sdl/sdl_backend.h"
#endif

namespace {

const char* kHelp =
    "usage: quillor-snapshot [--screen play|home] [--level N] [--popup NAME] [--seconds S] --out FILE.png\n"
    "\n"
    "Runs one screen of the game headless (portrait 640 x 1136) for S seconds (default 2)\n"
    "and draws every visible sprite, bar, label and colour layer of its node tree into FILE.\n"
    "\n"
    "  --screen NAME  play (default) or home\n"
    "  --level N      the level to open on the play screen, 1 to 150 (default 1)\n"
    "  --coins N      coin balance shown, 0 to 2147483647 (default 250)\n"
    "  --popup NAME   on the play screen, then open a popup: complete, oom, settings,\n"
    "                 freecoins, videoerror, rateus (drawn 1.5 s after it opens)\n"
    "  --seconds S    time to run before the picture is taken, 0 to 600 (default 2)\n"
    "  --out FILE     the PNG to write\n"
    "  --tree         also print the node tree (class, tag, picture, position, scale, opacity)\n"
    "  --sdl          draw with the desktop backend's renderer instead (needs a display, such\n"
    "                 as Xvfb): the picture the game window shows\n"
    "  --help         this text\n";

// The canvas size in pixels. openScreen repeats the same numbers as literals for the design
// resolution and the screen adaptation, so change them together, or the layout is computed for one
// shape and painted on another.
constexpr double kW = 640, kH = 1136;

// Paints quads one at a time onto a context it only borrows: writePicture creates and destroys
// `cr`. Everything in the maps and `faces` is owned and released by the destructor, so a copied
// Painter would release the same handles twice.
struct Painter {
    cairo_t* cr;
    // Loaded pictures by file name. A failed load is kept as null, so a missing file is searched
    // for and reported once, however many sprites use it.
    std::map<std::string, cairo_surface_t*> pictures;
    FT_Library ft = nullptr;
    std::map<std::string, cairo_font_face_t*> fonts;
    // The FreeType faces behind the cairo fonts. Cairo does not take them over, so they are kept
    // here to be closed at the end.
    std::vector<FT_Face> faces;

    // The order matters: cairo's font faces refer to the FreeType faces, and closing the library
    // closes the faces still open in it, so the library goes last. Null entries from failed loads
    // are fine, as both cairo destroy calls ignore null.
    ~Painter() {
        for (auto& [k, s] : pictures) cairo_surface_destroy(s);
        for (auto& [k, f] : fonts) cairo_font_face_destroy(f);
        for (FT_Face f : faces) FT_Done_Face(f);
        if (ft) FT_Done_FreeType(ft);
    }

    // The cache keeps ownership of the surface it returns, so callers must not destroy it. Null
    // means the picture cannot be drawn.
    cairo_surface_t* picture(const std::string& file) {
        auto it = pictures.find(file);
        if (it != pictures.end()) return it->second;
        std::string path = eng::files().fullPathForFilename(file);
        cairo_surface_t* s = path.empty() ? nullptr : cairo_image_surface_create_from_png(path.c_str());
        // Cairo reports a bad PNG with an error surface, not with null. It is turned into null
        // here so that callers have one thing to test.
        if (s && cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            s = nullptr;
        }
        if (!s) std::fprintf(stderr, "quillor-snapshot: %s: picture not found or unreadable\n", file.c_str());
        return pictures[file] = s;
    }

    cairo_font_face_t* font(const std::string& file) {
        auto it = fonts.find(file);
        if (it != fonts.end()) return it->second;
        // FreeType starts with the first label that needs a font, so a screen without text never
        // loads it.
        if (!ft && FT_Init_FreeType(&ft) != 0) return fonts[file] = nullptr;
        std::string path = eng::files().fullPathForFilename(file);
        FT_Face face = nullptr;
        if (path.empty() || FT_New_Face(ft, path.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "quillor-snapshot: %s: font not found\n", file.c_str());
            return fonts[file] = nullptr;
        }
        faces.push_back(face);
        // Cached by file alone, without a size: drawLabel sets the size on the context, so one
        // face serves labels of different sizes.
        return fonts[file] = cairo_ft_font_face_create_for_ft_face(face, 0);
    }

    // The quad's node space (y up) onto the canvas (y down), as the walk hands it out.
    void useQuadSpace(const eng::DrawQuad& q) {
        // Cairo takes the matrix by columns: x' = a*x + c*y + tx and y' = b*x + d*y + ty. It
        // replaces the current matrix instead of multiplying it, so callers wrap this in a save
        // and restore.
        const eng::Affine& t = q.toPixels;
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_set_matrix(cr, &m);
    }

    // The part u0..u1, v0..v1 of the picture stretched over the quad's rectangle, tinted by
    // its colour (white: as it is) and faded by its opacity.
    void drawPicture(const eng::DrawQuad& q) {
        cairo_surface_t* s = picture(*q.picture);
        // A missing picture leaves a gap, and the rest of the screen is still drawn.
        if (!s) return;
        const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const eng::Rect& r = q.local;
        cairo_save(cr);
        useQuadSpace(q);
        cairo_rectangle(cr, r.minX(), r.minY(), r.size.width, r.size.height);
        // The paint calls below fill the whole clip, so this clip is what confines the picture to
        // its rectangle.
        cairo_clip(cr);
        // Pattern space is the picture's pixels, top-down: the rectangle's top-left corner is
        // at (u0, v0) and its bottom-right corner at (u1, v1).
        const double sx = (q.u1 - q.u0) * w / r.size.width, sy = (q.v1 - q.v0) * h / r.size.height;
        cairo_matrix_t m;
        // A pattern matrix runs from the drawing to the picture. A whole 100 x 50 picture on a 200
        // x 100 rectangle at the origin has sx = sy = 0.5, giving x' = 0.5x and y' = 50 - 0.5y:
        // the top-left corner (0, 100) reads pixel (0, 0) and the bottom-right (200, 0) reads
        // (100, 50). The divisions need a rectangle with some size, which draw() checks first.
        cairo_matrix_init(&m, sx, 0, 0, -sy, q.u0 * w - r.minX() * sx, q.v0 * h + r.maxY() * sy);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
        cairo_pattern_set_matrix(pattern, &m);
        const eng::Color4B c = q.color;
        // Multiplying by white changes nothing, so the usual untinted sprite skips the cost of a
        // group.
        if (c.r == 255 && c.g == 255 && c.b == 255) {
            cairo_set_source(cr, pattern);
        } else {
            // Multiplied by the tint, then cut back to the picture's own coverage.
            cairo_push_group(cr);
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            // With a tint of 128, a channel of 200 becomes 200 * 128 / 255, about 100. Where the
            // picture is transparent, this opaque paint leaves plain tint, which would show as a
            // coloured box without the DEST_IN step that follows.
            cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            // Popping the group also restores the state saved by the push, so the multiply and
            // DEST_IN operators do not carry over to the canvas.
            cairo_pop_group_to_source(cr);
        }
        // Set only after the group is finished, so that the tinted result is added to the canvas.
        // Set earlier, it would not reach this paint.
        if (q.additive) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        // Opacity is applied once, to the finished picture: an alpha of 128 paints it at about
        // half strength.
        cairo_paint_with_alpha(cr, c.a / 255.0);
        // The context holds its own reference to its source, so this gives up only the one taken
        // at creation.
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    }

    void drawSolid(const eng::DrawQuad& q) {
        const eng::Color4B c = q.color;
        cairo_save(cr);
        useQuadSpace(q);
        cairo_rectangle(cr, q.local.minX(), q.local.minY(), q.local.size.width, q.local.size.height);
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        if (q.additive) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        cairo_fill(cr);
        cairo_restore(cr);
    }

    // Lays the text out itself, line by line inside the label's content size. Only the alpha of
    // the quad's colour is used, as the fade for both text and outline, which bring their own
    // colours from the label.
    void drawLabel(const eng::DrawQuad& q) {
        const eng::Label* l = q.label;
        const double alpha = q.color.a / 255.0;
        cairo_font_face_t* f = font(l->getFontFile());
        if (!f) return;
        cairo_save(cr);
        useQuadSpace(q);
        // After the flip the label's box runs from -height at its top to 0 at its bottom, which is
        // why the baselines below start from -box.height.
        cairo_scale(cr, 1, -1);  // text runs top-down
        cairo_set_font_face(cr, f);
        cairo_set_font_size(cr, l->getFontSize());
        std::vector<std::string> lines;
        std::stringstream ss(l->getString());
        // An empty line in the middle keeps its slot, but a final newline adds none, and an empty
        // string gives no lines at all, hence the guard on the division below.
        for (std::string line; std::getline(ss, line);) lines.push_back(line);
        eng::Size box = l->getContentSize();
        double lineH = lines.empty() ? 0 : box.height / lines.size();
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        for (size_t i = 0; i < lines.size(); ++i) {
            cairo_text_extents_t te;
            cairo_text_extents(cr, lines[i].c_str(), &te);
            double x = (box.width - te.x_advance) / 2;
            // The outline reaches its full width beyond the letters, so text set to either side is
            // moved in by that much to keep the outline inside the box.
            if (l->getAlignment() == eng::TextAlign::Left) x = l->getOutlineWidth();
            if (l->getAlignment() == eng::TextAlign::Right) x = box.width - te.x_advance - l->getOutlineWidth();
            // Each line is centred in an equal share of the height. With a box 80 high, two lines,
            // ascent 24 and descent 6, the first baseline is -80 + (40 - 30) / 2 + 24 = -51 and
            // the second is -11.
            double baseline = -box.height + lineH * i + (lineH - (fe.ascent + fe.descent)) / 2 + fe.ascent;
            cairo_move_to(cr, x, baseline);
            // All lines gather in one path, which is stroked and filled once after the loop.
            cairo_text_path(cr, lines[i].c_str());
        }
        if (l->getOutlineWidth() > 0) {
            eng::Color4B o = l->getOutlineColor();
            cairo_set_source_rgba(cr, o.r / 255.0, o.g / 255.0, o.b / 255.0, o.a / 255.0 * alpha);
            // A stroke is centred on the letter's edge, so twice the width is needed to show the
            // full width outside. The inner half is covered by the fill, which must therefore come
            // second and reuses the preserved path.
            cairo_set_line_width(cr, 2.0 * l->getOutlineWidth());
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        eng::Color4B c = l->getTextColor();
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * alpha);
        cairo_fill(cr);
        cairo_restore(cr);
    }

    void draw(const eng::DrawQuad& q) {
        // A node shrunk to nothing (a popup before it pops in) draws nothing; handing cairo its
        // singular matrix would stop every later drawing.
        const eng::Affine& t = q.toPixels;
        // The absolute value matters: turning y up into y down makes the determinant negative for
        // ordinary quads, and they must pass. A scale of 0.0005 both ways gives 2.5e-7 and is
        // skipped, while 0.01 gives 1e-4 and is drawn.
        if (std::fabs(t.a * t.d - t.b * t.c) < 1e-6f || q.local.size.width <= 0 || q.local.size.height <= 0) return;
        switch (q.kind) {
            case eng::DrawQuad::Kind::Picture: drawPicture(q); break;
            case eng::DrawQuad::Kind::Label: drawLabel(q); break;
            case eng::DrawQuad::Kind::Solid: drawSolid(q); break;
        }
    }
};

// Prints a node, then its children indented by two more spaces. Hidden nodes are listed too, and a
// node that is neither sprite nor label has an empty picture column.
void printTree(const eng::Node* n, int depth) {
    std::string what;
    if (auto* s = dynamic_cast<const eng::Sprite*>(n)) what = s->getTextureFile();
    if (auto* l = dynamic_cast<const eng::Label*>(n)) what = "\"" + l->getString() + "\"";
    eng::Vec2 w = n->getWorldPosition();
    std::printf("%*s%s tag=%d z=%d gz=%.0f %s at (%.0f, %.0f) scale %.2f opacity %d%s\n", depth * 2, "",
                n->className().c_str(), n->getTag(), n->getLocalZOrder(), n->getGlobalZOrder(), what.c_str(), w.x, w.y, n->getScaleX(),
                n->getOpacity(), n->isVisible() ? "" : " hidden");
    for (const eng::Node* k : n->getChildren()) printTree(k, depth + 1);
}

// What the command line asks for.
struct Request {
    // An empty `out` means the option was not given, which readRequest refuses; an empty `popup`
    // means that none is opened.
    std::string screen = "play", out, popup;
    bool tree = false, sdl = false;
    int level = 1, coins = 250;
    double seconds = 2;
};

// Reads the command line. Returns an exit status when the program must stop here.
std::optional<int> readRequest(int argc, char** argv, Request& q) {
    tool::Args args("quillor-snapshot", argc, argv);
    // The whole-number options land here first and are then narrowed; their upper limits all fit
    // an int.
    long long n = 0;
    while (args.more()) {
        if (args.flag("--help") || args.flag("-h")) {
            std::fputs(kHelp, stdout);
            // Help ends the run at once, before later arguments are read or --out is missed.
            return 0;
        } else if (args.whole("--level", 1, 150, n)) q.level = static_cast<int>(n);
        else if (args.whole("--coins", 0, 2147483647LL, n)) q.coins = static_cast<int>(n);
        else if (args.decimal("--seconds", 0, 600, q.seconds)) {
        } else if (args.text("--screen", q.screen) || args.text("--out", q.out) || args.text("--popup", q.popup)) {
        } else if (args.flag("--tree")) q.tree = true;
        else if (args.flag("--sdl")) q.sdl = true;
        else args.unknown();
    }
    // A bad argument does not leave the loop, so the outcome is asked for once here, before any
    // value is used.
    if (args.failed()) return args.report();
    if (q.out.empty()) {
        std::fprintf(stderr, "quillor-snapshot: --out FILE is needed (see --help)\n");
        return 2;
    }
    if ((q.screen != "play" && q.screen != "home") || q.level < 1 || q.level > 150 || q.seconds < 0 || q.seconds > 60) {
        std::fprintf(stderr, "quillor-snapshot: --screen play|home, --level 1..150, --seconds 0..60\n");
        return 2;
    }
    return std::nullopt;
}

// The fresh install the screen opens on (the level and coins asked for), the screen run for
// the seconds asked for.
void openScreen(eng::Engine& engine, const Request& q) {
    engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
    engine.director().setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FixedWidth);
    resetGlobals();
    Apply_Screen_Adaptation(Compute_Screen_Adaptation({640, 1136}));
    // The store is filled before the scene is created, so whatever the scene reads while it is
    // being built is already the state asked for.
    eng::store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
    eng::store().setIntegerForKey(store_key::Count_Level, q.level);
    eng::store().setIntegerForKey(store_key::Display_Level, q.level);
    eng::store().setIntegerForKey(store_key::Coin_Count, q.coins);
    engine.director().runWithScene(q.screen == "home" ? Main_Screen::createScene() : Play_Area_Demo::createScene());
    // Counts 60 steps to the second: 2 s runs 120 frames, a fraction of a frame is dropped, and 0
    // s runs none.
    for (int f = 0; f < static_cast<int>(q.seconds * 60); ++f) engine.director().stepFrame();
}

// The popup asked for, opened over the play screen and given time to pop in. Returns an exit
// status when it cannot be.
std::optional<int> openPopup(eng::Engine& engine, const Request& q) {
    Play_Area_Demo* play = nullptr;
    if (eng::Scene* sc = engine.director().getRunningScene())
        for (eng::Node* n : sc->getChildren())
            if (auto* p = dynamic_cast<Play_Area_Demo*>(n)) play = p;
    // The running scene is searched because it may have changed during the seconds already run.
    // With no scene, or none holding a play layer, `play` is still null here.
    if (!play || q.screen != "play") {
        std::fprintf(stderr, "quillor-snapshot: --popup needs the play screen\n");
        return 2;
    }
    if (q.popup == "complete") play->Level_Complated_Popup();
    else if (q.popup == "oom") play->Create_Out_Of_Move_Popup();
    else if (q.popup == "settings") play->Setting_Panel();
    else if (q.popup == "freecoins") play->Create_Free_Coin();
    else if (q.popup == "videoerror") play->Create_Video_Error();
    else if (q.popup == "rateus") play->Create_Rate_Us();
    else {
        std::fprintf(stderr, "quillor-snapshot: --popup %s: expected complete, oom, settings, freecoins, videoerror or rateus\n",
                     q.popup.c_str());
        return 2;
    }
    // 90 steps at 60 to the second are the 1.5 s the help promises, on top of the --seconds
    // already run.
    for (int f = 0; f < 90; ++f) engine.director().stepFrame();
    return std::nullopt;
}

// The scene painted by cairo through the engine's draw walk, written as a PNG. Returns the exit
// status.
int writePicture(eng::Engine& engine, eng::Scene* scene, const std::string& out) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kW), static_cast<int>(kH));
    {
        Painter painter;
        painter.cr = cairo_create(surface);
        // An opaque black ground, so that places no quad covers are black in the PNG and not
        // transparent.
        cairo_set_source_rgb(painter.cr, 0, 0, 0);
        cairo_paint(painter.cr);
        const eng::Size frame{static_cast<float>(kW), static_cast<float>(kH)};
        const eng::Affine toPixels = eng::worldToPixels(engine.director(), frame, eng::fitFrame(frame, frame));
        std::vector<eng::Node*> order;
        eng::walkQuads(scene, toPixels, order, [&](const eng::DrawQuad& q) { painter.draw(q); });
        // The context goes before the Painter's destructor at the end of this block, so it no
        // longer holds a font or picture when those are released. The surface outlives both and is
        // written afterwards.
        cairo_destroy(painter.cr);
    }
    // The status also reports a surface that could not be created, so this one check covers that
    // as well as a failed write.
    cairo_status_t st = cairo_surface_write_to_png(surface, out.c_str());
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "quillor-snapshot: %s: cannot be written\n", out.c_str());
        return 1;
    }
    std::fprintf(stderr, "quillor-snapshot: wrote %s\n", out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Request q;
    if (std::optional<int> stop = readRequest(argc, argv, q)) return *stop;

    // Stays empty unless --sdl fills it, and is handed to the engine that way for the cairo
    // picture.
    std::unique_ptr<eng::Backend> backend;
#ifdef QUILLOR_SNAPSHOT_SDL
    // A plain pointer kept for the calls made after the engine has taken ownership of the backend;
    // it must not be deleted here.
    eng::SdlBackend* sdlBackend = nullptr;
    if (q.sdl) {
        eng::SdlOptions o;
        o.frame = {640, 1136};
        o.window = {640, 1136};
        o.vsync = false;
        o.audio = false;
        o.resizable = false;
        sdlBackend = new eng::SdlBackend(o);
        backend.reset(sdlBackend);
        if (!sdlBackend->ok()) {
            std::fprintf(stderr, "quillor-snapshot: --sdl: %s\n", sdlBackend->error().c_str());
            return 1;
        }
        // Capture is switched on before any frame is stepped, so that lastFrame() has a picture to
        // give at the end.
        sdlBackend->setCapture(true);
    }
#else
    // Refused outright, because falling back to cairo would write a picture from a different
    // renderer than the one asked for.
    if (q.sdl) {
        std::fprintf(stderr, "quillor-snapshot: --sdl: this build has no desktop backend\n");
        return 1;
    }
#endif
    eng::Engine engine(std::move(backend), nullptr);
    openScreen(engine, q);
    if (!q.popup.empty())
        if (std::optional<int> stop = openPopup(engine, q)) return *stop;

    eng::Scene* scene = engine.director().getRunningScene();
    if (!scene) {
        std::fprintf(stderr, "quillor-snapshot: no scene is running after %.1f s\n", q.seconds);
        return 1;
    }
    // The tree goes to stdout and the progress and error messages to stderr, so the tree can be
    // piped on its own.
    if (q.tree) printTree(scene, 0);
#ifdef QUILLOR_SNAPSHOT_SDL
    if (sdlBackend) {
        // One more step gives the renderer a frame to capture even with --seconds 0. The picture
        // is therefore one step later than the tree printed above.
        engine.director().stepFrame();
        std::string why;
        if (!sdlBackend->savePNG(sdlBackend->lastFrame(), q.out, &why)) {
            std::fprintf(stderr, "quillor-snapshot: %s: %s\n", q.out.c_str(), why.c_str());
            return 1;
        }
        std::fprintf(stderr, "quillor-snapshot: wrote %s (desktop renderer)\n", q.out.c_str());
        return 0;
    }
#endif
    return writePicture(engine, scene, q.out);
}
