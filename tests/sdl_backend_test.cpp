// The desktop backend in a real SDL window on a private Xvfb: scenes are drawn and read back
// pixel by pixel, mouse and keys are pushed as SDL events, sound starts or stays silent.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/xvfb.h"

namespace {

// Kept below 255 so that halving gives about 100 (200 * 128 / 255), which is far outside near()'s
// tolerance of 10 from both 0 and 200.
constexpr Uint8 kGreen = 200, kBlue = 200, kRed = 200;

// The directory is made on the first call and kept in a static, so every fixture of one run lands
// in the same place and a repeated file name overwrites the earlier file.
std::string tempDir() {
    static std::string dir = [] {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/quillor-sdl-XXXXXX";
        return std::string(::mkdtemp(tmpl));
    }();
    return dir;
}

// A 40 x 20 picture: left half green, right half blue (flips and turns show in the pixels).
std::string twoTonePicture(const std::string& name, SDL_Color left, SDL_Color right) {
    std::string path = tempDir() + "/" + name;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect l{0, 0, 20, 20}, r{20, 0, 20, 20};
    SDL_FillRect(s, &l, SDL_MapRGBA(s->format, left.r, left.g, left.b, 255));
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, right.r, right.g, right.b, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// Alpha is left out of the comparison, so only red, green and blue of an expected colour matter.
bool near(eng::Color4B a, eng::Color4B b, int tolerance = 10) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The casts print the channels as numbers; a byte would be streamed as a character.
std::string show(eng::Color4B c) {
    std::ostringstream o;
    o << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
    return o.str();
}

const eng::Color4B red{kRed, 0, 0, 255}, green{0, kGreen, 0, 255}, blue{0, 0, kBlue, 255};

// A 320 x 568 window showing the 640 x 1136 canvas at half size: world (x, y) is pixel
// (x / 2, 568 - y / 2).
struct SdlTest : ::testing::Test {
    // Declared first so that it is destroyed last: the engine, and the backend it owns, must be
    // gone before the X server their window lives on.
    Xvfb xvfb;
    // Not an owner. It is null until open() and stays usable only as long as the engine, which
    // takes the backend over there.
    eng::SdlBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    // Written again for each test, with the same content at the same path.
    std::string picture = twoTonePicture("two_tone.png", {0, kGreen, 0, 255}, {0, 0, kBlue, 255});

    // Must come before scene(), sprite() and draw(), which need a running engine. The frame, vsync
    // and audio of the options passed in are overwritten; other fields, such as window and
    // keepFrames, are the caller's to choose.
    void open(eng::SdlOptions o = {}) {
        ASSERT_TRUE(xvfb.ok) << xvfb.error;
        o.frame = {320, 568};
        // Width 0 counts as "not chosen" and gives a window of the frame's own size, so there are
        // no bars; the letterbox test passes 640 x 568 instead.
        if (o.window.width == 0) o.window = {320, 568};
        o.vsync = false;
        o.audio = false;
        backend = new eng::SdlBackend(o);
        ASSERT_TRUE(backend->ok()) << backend->error();
        // Ownership passes to the engine here, and the raw pointer stays behind for the tests' own
        // queries.
        engine = std::make_unique<eng::Engine>(std::unique_ptr<eng::Backend>(backend), nullptr);
        // Lets the tests name fonts and particle files without a path.
        engine->files().addSearchPath(QUILLOR_ASSETS_DIR);
        // 640 design units over 320 pixels give the factor 2 that all pixel positions below are
        // worked out with; 568 * 2 = 1136 fills the height exactly.
        engine->director().setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FixedWidth);
        // draw() reads lastFrame(), so capture has to be on; tests that only count textures switch
        // it off again.
        backend->setCapture(true);
    }
    // The layer is the first child, so whatever a test adds later at the same z-order is drawn
    // over it. The scene shows nothing until it is given to the director.
    eng::Scene* scene(eng::Color4B background) {
        eng::Scene* s = eng::Scene::create();
        s->addChild(eng::ColorLayer::create(background));
        return s;
    }
    // The position is the picture's centre in world units: (100, 1000) puts its 20 x 10 pixels
    // around pixel (50, 68).
    eng::Sprite* sprite(eng::Node* parent, float x, float y) {
        eng::Sprite* s = eng::Sprite::create(picture);
        s->setPosition(x, y);
        parent->addChild(s);
        return s;
    }
    // Hands on a reference to the backend's frame, so a test that compares two frames has to copy
    // the first one.
    const eng::Pixels& draw() {
        engine->director().stepFrame();
        return backend->lastFrame();
    }
};

TEST_F(SdlTest, SceneOfSpritesLayersBarAndLabelIsDrawnWhereItBelongs) {
    open();
    eng::Scene* s = scene(red);
    engine->director().runWithScene(s);
    sprite(s, 100, 1000);
    sprite(s, 300, 1000)->setFlippedX(true);
    eng::Node* faded = eng::Node::create();
    // The opacity sits on the parent and must reach the child: half of green 200 over half of red
    // 200 gives the (100, 100, 0) expected below.
    faded->setOpacity(128);
    s->addChild(faded);
    sprite(faded, 500, 1000);
    // Twice 20 x 10 pixels centred on (50, 168) covers x from 30 to 70, so 32 is inside and 28
    // outside.
    sprite(s, 100, 800)->setScale(2);
    // A clockwise quarter turn carries the left half to the top. The sprite is then 10 pixels wide
    // and 20 high, x from 145 to 155, so 157 shows the background.
    sprite(s, 300, 800)->setRotation(90);
    // The tint multiplies: 200 * 128 / 255 is about 100.
    sprite(s, 100, 400)->setColor({128, 128, 128});
    eng::ProgressBar* bar = eng::ProgressBar::create(eng::Sprite::create(picture));
    // The left edge stays fixed and only the width follows the percentage. At 50 the bar keeps
    // pixels 240 to 250 of its 240 to 260, so 245 is green and 255 is background.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setPosition(500, 800);
    s->addChild(bar);
    // Drawn first in the tree but above everything by its global z-order.
    eng::ColorLayer* cover = eng::ColorLayer::create(blue, 40, 40);
    // A 40 x 40 square from this corner is centred on the sprite at (100, 600) added below. The
    // sprite's left half is green, so blue at pixel (45, 268) can only come from the cover lying
    // on top.
    cover->setPosition(80, 580);
    cover->setGlobalZOrder(1);
    s->addChild(cover, -5);
    sprite(s, 100, 600);
    sprite(s, 300, 600)->setVisible(false);
    eng::Label* label = eng::Label::createWithTTF("Hi", "POETSENONE.ttf", 60);
    label->setTextColor({255, 255, 255, 255});
    label->enableOutline({0, 0, 0, 255}, 3);
    label->setPosition(320, 300);
    s->addChild(label);

    const eng::Pixels& p = draw();
    // Asserted and not just expected, because the fixed coordinates below are meaningful only in a
    // frame of this size.
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 568);
    struct Case { const char* what; int x, y; eng::Color4B want; };
    // The sample points keep a few pixels away from the edges where they can, so blending along an
    // edge does not decide a result.
    const Case cases[] = {
        {"background layer", 5, 5, red},
        {"sprite left half", 45, 68, green},
        {"sprite right half", 55, 68, blue},
        {"flipped sprite left half", 145, 68, blue},
        {"flipped sprite right half", 155, 68, green},
        {"half-opaque parent blends over the layer", 245, 68, {100, 100, 0, 255}},
        {"doubled sprite reaches 20 pixels left", 32, 168, green},
        {"doubled sprite ends there", 28, 168, red},
        {"turned sprite: left half now on top", 150, 162, green},
        {"turned sprite: right half now below", 150, 174, blue},
        {"turned sprite is 10 pixels wide", 157, 168, red},
        {"tinted sprite", 45, 368, {0, 100, 0, 255}},
        {"bar shows its left half", 245, 168, green},
        {"bar hides its right half", 255, 168, red},
        {"global z-order puts the early layer on top", 45, 268, blue},
        {"hidden sprite is not drawn", 145, 268, red},
        {"outside the label", 160, 480, red},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(p.at(c.x, c.y), c.want)) << c.what << " at " << c.x << "," << c.y << ": " << show(p.at(c.x, c.y));

    // The label: white fill and black outline inside its box, at the window's scale.
    eng::Size ls = label->getContentSize();
    // Half the label's width in world units is width / 2, and at half size that is width / 4
    // pixels. The centre (320, 300) is pixel (160, 418).
    int x0 = 160 - static_cast<int>(ls.width / 4), x1 = 160 + static_cast<int>(ls.width / 4);
    int y0 = 418 - static_cast<int>(ls.height / 4), y1 = 418 + static_cast<int>(ls.height / 4);
    int white = 0, black = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (near(p.at(x, y), {255, 255, 255, 255}, 20)) ++white;
            if (near(p.at(x, y), {0, 0, 0, 255}, 20)) ++black;
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(black, 40);
    for (int x = 0; x < 320; ++x) {
        // The wide tolerance makes this check stricter: everything with all three channels at 195
        // or more counts as white, so faint glyph edges outside the box are caught too.
        EXPECT_FALSE(near(p.at(x, y0 - 6), {255, 255, 255, 255}, 60)) << "white above the label at x " << x;
        EXPECT_FALSE(near(p.at(x, y1 + 6), {255, 255, 255, 255}, 60)) << "white below the label at x " << x;
    }

    // A new text is drawn (the cached one is not reused); the old box area changes.
    label->setString("Hi Hi");
    const eng::Pixels& q = draw();
    int whiteWide = 0;
    // Searches the full width, since the longer text outgrows the old x0 to x1, but keeps the old
    // rows.
    for (int x = 0; x < 320; ++x)
        for (int y = y0; y <= y1; ++y) whiteWide += near(q.at(x, y), {255, 255, 255, 255}, 20);
    // "Hi Hi" has twice the letters, so about twice the white; a reused texture would give the old
    // count. Half as much again leaves a margin: from 100 pixels, more than 150 are needed.
    EXPECT_GT(whiteWide, white * 3 / 2);
}

TEST_F(SdlTest, SpritesOfOneTextureShareOneGeometrySubmission) {
    open();
    eng::Scene* s = scene(red);
    engine->director().runWithScene(s);
    std::string other = twoTonePicture("other.png", {0, 0, kBlue, 255}, {0, kGreen, 0, 255});
    for (int i = 0; i < 50; ++i) sprite(s, 20 + 10 * (i % 50), 100 + i * 15);
    eng::Sprite* odd = eng::Sprite::create(other);
    // Its different texture falls between two runs of the first one in drawing order.
    odd->setPosition(320, 568);
    s->addChild(odd);
    // Same texture as the first run, but joining the two would move these sprites below the odd
    // one, so they need a submission of their own.
    for (int i = 0; i < 50; ++i) sprite(s, 400 + 3 * i, 100 + i * 15);
    eng::Sprite* parked = sprite(s, 9500, 9300);  // out of sight: costs nothing
    (void)parked;
    draw();
    EXPECT_EQ(backend->lastQuadCount(), 102u);  // the layer and 101 sprites in sight
    EXPECT_EQ(backend->lastBatchCount(), 4u);   // layer, 50 sprites, the odd one, 50 sprites
}

TEST_F(SdlTest, MouseIsTouchInDesignUnitsAndEscapeOrBackspaceIsTheBackKey) {
    open();
    eng::Scene* s = scene(red);
    engine->director().runWithScene(s);
    std::vector<std::string> got;
    auto* touches = eng::TouchListener::create();
    // Builds one callback per phase. The phase is captured by value because the parameter is gone
    // once record() returns, while the list is shared by reference. Coordinates are cut to whole
    // units.
    auto record = [&](const char* phase) {
        return [&got, phase](const std::vector<eng::Touch>& t) {
            got.push_back(std::string(phase) + " " + std::to_string(int(t[0].location.x)) + "," +
                          std::to_string(int(t[0].location.y)));
        };
    };
    touches->onTouchesBegan = record("began");
    touches->onTouchesMoved = record("moved");
    touches->onTouchesEnded = record("ended");
    engine->input().addTouchListener(touches, s);
    auto* keys = eng::KeyListener::create();
    keys->onKeyReleased = [&](eng::KeyCode k) { got.push_back(k == eng::KeyCode::Back ? "back" : "other"); };
    engine->input().addKeyListener(keys, s);

    Uint32 id = SDL_GetWindowID(backend->window());
    auto mouse = [&](Uint32 type, int x, int y) {
        // Zeroed first, so fields not set here hold no leftovers.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = id;
            e.motion.x = x;
            e.motion.y = y;
            // Every motion claims that the left button is held, even the first. That one is
            // dropped because no press came before it, not because of an empty mask.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&e);
    };
    auto key = [&](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.windowID = id;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    };
    mouse(SDL_MOUSEMOTION, 10, 10);  // no button down: not a touch
    // Pixel (50, 68) is world (50 * 2, (568 - 68) * 2) = (100, 1000); likewise (60, 78) is (120,
    // 980).
    mouse(SDL_MOUSEBUTTONDOWN, 50, 68);
    mouse(SDL_MOUSEMOTION, 55, 70);
    mouse(SDL_MOUSEMOTION, 60, 78);  // merged with the move before: only the last one counts
    mouse(SDL_MOUSEBUTTONUP, 60, 78);
    key(SDLK_ESCAPE);
    key(SDLK_BACKSPACE);
    key(SDLK_a);
    // One event a frame, handed over in the order they came.
    std::vector<uint64_t> handedAt;
    // Set before the first draw(), so that it sees every handover together with its frame number.
    backend->setEventObserver([&](const eng::SdlBackend::Event& e) { handedAt.push_back(e.frame); });
    uint64_t first = engine->director().getFrameCount();
    // Eight events were pushed, but the first motion is dropped and the two moves merge, which
    // leaves six. The seventh frame shows that nothing more follows.
    for (int i = 0; i < 7; ++i) draw();
    std::vector<std::string> want{"began 100,1000", "moved 120,980", "ended 120,980", "back", "back", "other"};
    EXPECT_EQ(got, want);
    std::vector<uint64_t> frames;
    // Six consecutive frame numbers: no frame carries two events, and the dropped motion does not
    // use one up.
    for (uint64_t f = first; f < first + 6; ++f) frames.push_back(f);
    EXPECT_EQ(handedAt, frames);

    // A touch the filter takes never reaches the game, up to its end.
    got.clear();
    int filtered = 0;
    // The comma counts the call and then returns true, which claims the touch.
    backend->setTouchFilter([&](eng::TouchPhase, eng::Vec2) { return ++filtered, true; });
    mouse(SDL_MOUSEBUTTONDOWN, 50, 68);
    mouse(SDL_MOUSEBUTTONUP, 50, 68);
    // One draw() is enough for both: touches the filter takes are not spread over frames as those
    // for the game are.
    draw();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(filtered, 2);

    // Minimising the window sends the app to the background; restoring it brings it back.
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = what;
        SDL_PushEvent(&e);
        draw();
    };
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(engine->isInBackground());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(engine->isInBackground());

    EXPECT_FALSE(backend->quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A quit event only raises the flag; the loop's owner decides when to stop.
    draw();
    EXPECT_TRUE(backend->quitRequested());
}

TEST_F(SdlTest, WiderWindowLetterboxesTheFrameAndMapsTheMouseThroughTheBars) {
    eng::SdlOptions o;
    o.window = {640, 568};
    open(o);
    eng::Scene* s = scene(red);
    engine->director().runWithScene(s);
    sprite(s, 100, 1000);
    std::vector<eng::Vec2> at;
    auto* touches = eng::TouchListener::create();
    touches->onTouchesBegan = [&](const std::vector<eng::Touch>& t) { at.push_back(t[0].location); };
    engine->input().addTouchListener(touches, s);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(backend->window());
    e.button.button = SDL_BUTTON_LEFT;
    // The 320-pixel frame sits in the middle of 640, so each bar is (640 - 320) / 2 = 160 wide and
    // the mouse position has to include the left one.
    e.button.x = 160 + 50;
    e.button.y = 68;
    SDL_PushEvent(&e);
    const eng::Pixels& p = draw();
    // The captured picture covers the whole window with its bars, so the frame's pixel 45 is found
    // at 205.
    EXPECT_TRUE(near(p.at(160 + 45, 68), green)) << show(p.at(205, 68));
    EXPECT_TRUE(near(p.at(10, 300), {0, 0, 0, 255})) << "the bar left of the frame";
    EXPECT_TRUE(near(p.at(630, 300), {0, 0, 0, 255})) << "the bar right of the frame";
    ASSERT_EQ(at.size(), 1u);
    EXPECT_TRUE(at[0].nearlyEquals({100, 1000}, 0.01f)) << at[0].x << "," << at[0].y;
}

TEST(SdlFrameFit, FrameKeepsItsShapeInAnyWindow) {
    struct Case { eng::Size frame, window; float scale; eng::Vec2 offset; };
    // The smaller of the two ratios wins. For 1080 x 2340 in 400 x 800 they are 0.370 and 0.342;
    // the height decides, the frame becomes 369.2 wide and the remaining 30.8 are split into 15.4
    // on each side.
    const Case cases[] = {
        {{450, 800}, {450, 800}, 1, {0, 0}},
        {{450, 800}, {900, 800}, 1, {225, 0}},
        {{450, 800}, {450, 1600}, 1, {0, 400}},
        {{1080, 2340}, {400, 800}, 800.0f / 2340, {(400 - 1080 * 800.0f / 2340) / 2, 0}},
        {{450, 800}, {0, 0}, 1, {0, 0}},  // a minimised window: nothing divides by zero
    };
    for (const Case& c : cases) {
        eng::FrameFit f = eng::fitFrame(c.frame, c.window);
        EXPECT_FLOAT_EQ(f.scale, c.scale);
        EXPECT_NEAR(f.offset.x, c.offset.x, 1e-3);
        EXPECT_NEAR(f.offset.y, c.offset.y, 1e-3);
        // The two mappings must undo each other. This holds for the 0 x 0 window as well, since
        // its scale stays 1.
        eng::Vec2 back = eng::windowToFrame(f, eng::frameToWindow(f, {123, 456}));
        EXPECT_TRUE(back.nearlyEquals({123, 456}, 1e-3f));
    }
}

TEST_F(SdlTest, FadeGoesThroughItsColourToTheNewScene) {
    open();
    engine->director().runWithScene(scene(red));
    draw();
    engine->director().replaceScene(scene(green), 1.0f, {0, 0, 0});
    // With the draw after the loop this makes 30 frames, half of the one-second fade at 60 frames
    // a second, when the fade colour covers both scenes.
    for (int i = 0; i < 29; ++i) draw();
    const eng::Pixels& mid = draw();
    EXPECT_TRUE(near(mid.at(100, 100), {0, 0, 0, 255}, 12)) << show(mid.at(100, 100));
    // Brings the count to 61 with the next draw, just past the end of the fade.
    for (int i = 0; i < 30; ++i) draw();
    const eng::Pixels& end = draw();
    EXPECT_TRUE(near(end.at(100, 100), green)) << show(end.at(100, 100));
}

TEST_F(SdlTest, SoundPlaysOnADeviceAndIsSilentWithoutOne) {
    // open() is not used here because it turns audio off, so the display is checked directly.
    ASSERT_TRUE(xvfb.ok) << xvfb.error;
    struct Case { const char* driver; bool audible; };
    // The driver name has to be in the environment before the backend is built, as SDL reads it
    // when audio starts. Each backend lives for one round and is gone before the next name is set.
    // SDL's "dummy" driver accepts sound without playing it.
    for (Case c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
        SCOPED_TRACE(c.driver);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        eng::SdlOptions o;
        o.frame = o.window = {320, 568};
        o.audio = true;
        eng::SdlBackend b(o);
        ASSERT_TRUE(b.ok()) << b.error();
        EXPECT_EQ(b.hasAudio(), c.audible);
        std::string music = std::string(QUILLOR_ASSETS_DIR) + "/Bomb_Sound.mp3";
        // These calls have no expectations of their own: the same sequence, including an effect
        // file that does not exist, has to run through with a device and without one.
        b.musicPlay(music, true);
        b.musicSetVolume(0.12f);
        b.effectPlay(1, music, false, 1);
        b.effectsSetVolume(0.001f);
        b.effectStop(1);
        b.effectPlay(2, "/no/such/effect.mp3", false, 1);
        b.audioEnd();
    }
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SdlTest, UrlsGoToXdgOpenAsOneArgumentOnlyWhenItExists) {
    open();
    std::string bin = tempDir() + "/bin", out = tempDir() + "/opened.txt";
    ::mkdir(bin.c_str(), 0700);
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.c_str(), 1);
    // PATH now names only the new, still empty directory, so an xdg-open installed on the machine
    // cannot be found.
    EXPECT_FALSE(backend->openURL("https://example.org/a")) << "nothing to open it with";

    {
        // The inner block closes the stream before the script is run: its text must be on disk,
        // and Linux refuses to execute a file that is still open for writing.
        std::ofstream script(bin + "/xdg-open");
        // Writes the number of arguments and then each argument, with a bar after every one, so
        // the way the address was passed can be read back.
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " << out << "\n";
    }
    ::chmod((bin + "/xdg-open").c_str(), 0700);
    // The blank and the semicolon would break the address apart if it went through a shell.
    std::string url = "https://example.org/a b;touch " + tempDir() + "/pwned";
    EXPECT_TRUE(backend->openURL(url));
    // Refused although xdg-open can be found by now, so the refusal comes from the text itself.
    EXPECT_FALSE(backend->openURL("--help")) << "an option is not an address";
    ::setenv("PATH", old.c_str(), 1);
    std::string got;
    // The opener is a process of its own and may finish later, so its output is awaited for up to
    // 200 * 10 ms = 2 seconds. A file not yet there just leaves the line empty.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::ifstream in(out);
        std::getline(in, got);
        if (got.empty()) ::usleep(10000);
    }
    // The leading 1 is the argument count: blank and semicolon arrived inside a single argument.
    EXPECT_EQ(got, "1|" + url + "|");
    EXPECT_NE(::access((tempDir() + "/pwned").c_str(), F_OK), 0);
}

}  // namespace

namespace {

TEST_F(SdlTest, ParticlesAreDrawnAroundTheirEmitterAndNowhereElse) {
    open();
    // Black, so that any pixel clearly brighter must belong to a particle.
    eng::Scene* s = scene({0, 0, 0, 255});
    engine->director().runWithScene(s);
    eng::ParticleSystem* burst = eng::ParticleSystem::create("Color_Partical.plist");
    ASSERT_GT(burst->def().maxParticles, 0);
    burst->setPosition(320, 568);
    s->addChild(burst);
    // Gives the emitter a few frames to release its first particles before they are counted.
    for (int i = 0; i < 3; ++i) draw();
    ASSERT_GT(burst->particleCount(), 0u);
    const eng::Pixels& p = draw();
    // Lit pixels near the emitter (pixel 160, 284), none in the far corners.
    int nearLit = 0, farLit = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            bool lit = !near(p.at(x, y), {0, 0, 0, 255}, 30);
            // Near is a square reaching 99 pixels each way from the emitter; everything outside it
            // counts as far.
            bool close = std::abs(x - 160) < 100 && std::abs(y - 284) < 100;
            (close ? nearLit : farLit) += lit;
        }
    EXPECT_GT(nearLit, 20);
    EXPECT_EQ(farLit, 0);
}

// A 41 x 200 picture without alpha (as the backgrounds are), in three stripes whose edges fall
// off the row bands the backend converts it in: green rows 0-69, blue 70-139, red 140-199.
std::string stripedRgbPicture(const std::string& name) {
    std::string path = tempDir() + "/" + name;
    // Three bytes a pixel and no alpha channel, which makes the saved PNG colour type 2; the test
    // checks that before relying on it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 41, 200, 24, SDL_PIXELFORMAT_RGB24);
    SDL_Rect g{0, 0, 41, 70}, b{0, 70, 41, 70}, r{0, 140, 41, 60};
    SDL_FillRect(s, &g, SDL_MapRGB(s->format, 0, kGreen, 0));
    SDL_FillRect(s, &b, SDL_MapRGB(s->format, 0, 0, kBlue));
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, kRed, 0, 0));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// The PNG colour type (2 RGB, 6 RGBA) from the header.
int pngColourType(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[26] = {};
    in.read(head, sizeof head);
    // The colour type is byte 25: 8 bytes of signature, 4 of length, 4 of chunk name, 4 each of
    // width and height, 1 of bit depth. A missing file or one shorter than 26 bytes gives -1.
    return in ? static_cast<unsigned char>(head[25]) : -1;
}

TEST_F(SdlTest, PicturesAndLabelsNotDrawnForAWhileGiveTheirTexturesBackAndComeBackTheSame) {
    eng::SdlOptions o;
    o.keepFrames = 120;
    open(o);
    eng::Scene* s = scene(red);
    engine->director().runWithScene(s);
    std::string rgb = stripedRgbPicture("striped.png");
    ASSERT_EQ(pngColourType(rgb), 2) << "the fixture must be a picture without alpha";
    eng::Sprite* two = sprite(s, 100, 1000);
    eng::Sprite* striped = eng::Sprite::create(rgb);
    striped->setPosition(400, 800);
    s->addChild(striped);
    eng::Label* label = eng::Label::createWithTTF("Hi", "POETSENONE.ttf", 60);
    label->setPosition(320, 300);
    s->addChild(label);
    // Pinned: the caller of texture() may hold it as long as the backend lives.
    std::string heldPicture = twoTonePicture("held.png", {0, 0, kBlue, 255}, {0, kGreen, 0, 255});
    SDL_Texture* held = backend->texture(heldPicture);
    ASSERT_NE(held, nullptr);

    // A copy, not a reference, because it is compared with a frame drawn much later.
    const eng::Pixels before = draw();
    // The striped picture, 20.5 x 100 pixels centred at (200, 168): its stripes and their edges.
    struct Case { const char* what; int x, y; eng::Color4B want; };
    // The picture's top is at pixel 168 - 50 = 118 and each pixel spans two rows, so the edge at
    // row 70 falls on pixel 153 and the one at row 140 on 188. The rows named in the texts are
    // counted at half size.
    const Case stripes[] = {
        {"green stripe", 200, 125, green}, {"green up to row 34", 200, 151, green}, {"blue from row 36", 200, 153, blue},
        {"blue stripe", 200, 168, blue},   {"blue up to row 69", 200, 186, blue},   {"red from row 71", 200, 188, red},
        {"red stripe", 200, 210, red},     {"red to the last rows", 200, 217, red}, {"left column", 191, 168, blue},
        {"right column", 209, 168, blue},
    };
    for (const Case& c : stripes)
        EXPECT_TRUE(near(before.at(c.x, c.y), c.want)) << c.what << " at " << c.x << "," << c.y << ": " << show(before.at(c.x, c.y));
    // The two-tone picture, the striped one and the held one, which is loaded although no sprite
    // shows it.
    EXPECT_EQ(backend->pictureTextureCount(), 3u);
    EXPECT_EQ(backend->labelTextureCount(), 1u);

    backend->setCapture(false);
    two->setVisible(false);
    striped->setVisible(false);
    label->setVisible(false);
    // 110 frames unseen is still below keepFrames, 120.
    for (int i = 0; i < 110; ++i) engine->director().stepFrame();
    EXPECT_EQ(backend->pictureTextureCount(), 3u) << "kept while within the keeping time";
    EXPECT_EQ(backend->labelTextureCount(), 1u);
    // Now 190 frames unseen, more than the 120 kept plus the up to 60 until the next sweep.
    for (int i = 0; i < 80; ++i) engine->director().stepFrame();
    EXPECT_EQ(backend->pictureTextureCount(), 1u) << "only the held texture is left";
    EXPECT_EQ(backend->labelTextureCount(), 0u);
    int w = 0;
    // SDL answers 0 only for a valid texture, and the width of 40 shows it is still the same
    // picture.
    EXPECT_EQ(SDL_QueryTexture(held, nullptr, nullptr, &w, nullptr), 0);
    EXPECT_EQ(w, 40);

    // Shown again: decoded again, and the frame is the same to the last pixel.
    two->setVisible(true);
    striped->setVisible(true);
    label->setVisible(true);
    backend->setCapture(true);
    const eng::Pixels& after = draw();
    EXPECT_EQ(backend->pictureTextureCount(), 3u);
    EXPECT_EQ(backend->labelTextureCount(), 1u);
    // Equal sizes are asserted first, because the loop below indexes both buffers by the length of
    // the first.
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    size_t differ = 0;
    for (size_t i = 0; i < before.rgba.size(); ++i) differ += before.rgba[i] != after.rgba[i];
    EXPECT_EQ(differ, 0u) << "bytes that changed once the textures were made again";
}

TEST_F(SdlTest, TexturesHeldStayBoundedAcrossScreensOfTheirOwnPictures) {
    // Twelve screens one after the other, each with a picture of its own shown for 60 frames:
    // a picture lives at most 120 frames after its screen, plus up to 60 until the next sweep.
    eng::SdlOptions o;
    o.keepFrames = 120;
    open(o);
    backend->setCapture(false);
    size_t most = 0;
    for (int screen = 0; screen < 12; ++screen) {
        eng::Scene* s = scene(red);
        // Reaches 20 * 11 = 220 at the last screen, so it fits a byte and gives every screen
        // different colours.
        Uint8 shade = static_cast<Uint8>(20 * screen);
        eng::Sprite* picture = eng::Sprite::create(
            twoTonePicture("screen" + std::to_string(screen) + ".png", {shade, kGreen, 0, 255}, {0, shade, kBlue, 255}));
        picture->setPosition(320, 568);
        s->addChild(picture);
        if (screen == 0) engine->director().runWithScene(s);
        else engine->director().replaceScene(s);
        for (int i = 0; i < 60; ++i) {
            engine->director().stepFrame();
            // Sampled every frame, since the peak may fall between two sweeps and be gone by the
            // end of a screen.
            most = std::max(most, backend->pictureTextureCount());
        }
    }
    // At worst a picture outlasts its screen by 120 + 60 = 180 frames, three screens of 60; with
    // the current one that makes four.
    EXPECT_LE(most, 4u);
    // The 120 guaranteed frames cover two later screens, so two old pictures are held beside the
    // current one.
    EXPECT_GE(most, 3u) << "textures are kept for a while, not dropped at once";
}

// A 40 x 20 picture with a colour table (drawn through SDL_image): left green, right blue.
std::string palettePicture(const std::string& name) {
    std::string path = tempDir() + "/" + name;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[2] = {{0, kGreen, 0, 255}, {0, 0, kBlue, 255}};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 2);
    SDL_Rect l{0, 0, 20, 20}, r{20, 0, 20, 20};
    // On an indexed surface the fill value is the index into the colour table, not a packed
    // colour.
    SDL_FillRect(s, &l, 0);
    SDL_FillRect(s, &r, 1);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// A 64 x 64 picture without alpha of scattered colours (it does not shrink much in the file).
std::string noisePicture(const std::string& name) {
    std::string path = tempDir() + "/" + name;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 24, SDL_PIXELFORMAT_RGB24);
    // A fixed seed makes the same file on every run, so the damage done to it later always hits
    // the same bytes.
    uint32_t seed = 12345;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64 * 3; ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition, and the generator relies on
            // that.
            seed = seed * 1664525u + 1013904223u;
            // Takes the top byte, because the low bits of such a generator repeat in short cycles.
            // Rows are stepped by pitch, which may be longer than 64 * 3 bytes.
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(seed >> 24);
        }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// A copy of `from` with bytes in the middle of its pixel data overwritten: the header and the
// end chunk are whole, the rows are not.
std::string damagedRows(const std::string& from, const std::string& name) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Inverting changes every one of the 64 bytes for certain, which a fixed value would not. The
    // file must have at least 128 bytes; the 12288 bytes of noise hardly shrink, so it is far
    // longer.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    std::string path = tempDir() + "/" + name;
    // The unnamed stream closes at the end of the statement, so the file is complete when its path
    // is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// One pixel wider than the cap: a real, tiny file that must not become a texture.
std::string tooWidePicture(const std::string& name) {
    std::string path = tempDir() + "/" + name;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4097, 1, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, kGreen, 0, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

TEST_F(SdlTest, PicturesWithAColourTableAreDrawnAndDamagedRowsAreNamedOnceAndSkipped) {
    open();
    eng::Scene* s = scene(red);
    engine->director().runWithScene(s);
    std::string noise = noisePicture("noise.png");
    ASSERT_EQ(pngColourType(noise), 2);
    std::string table = palettePicture("table.png");
    // Type 3 means the pixels are indices into a colour table.
    ASSERT_EQ(pngColourType(table), 3) << "the fixture must be a picture with a colour table";
    struct Case { const char* what; std::string file; bool drawn; };
    const Case cases[] = {
        {"colour table", table, true},
        {"damaged rows", damagedRows(noise, "damaged_rows.png"), false},
        {"too many pixels", tooWidePicture("too_wide.png"), false},
    };
    // Drops earlier lines, so the counts below cover these three pictures alone.
    eng::clearLog();
    for (size_t i = 0; i < std::size(cases); ++i) {
        eng::Sprite* sp = eng::Sprite::create(cases[i].file);
        // Gives all three the same box whatever the file's real size, so one pair of sample points
        // fits each of them.
        sp->setContentSize({40, 20});
        sp->setPosition(100 + 150 * static_cast<float>(i), 1000);
        s->addChild(sp);
    }
    // Two frames are drawn on purpose: a picture that fails must be reported once, not once a
    // frame.
    draw();
    const eng::Pixels& p = draw();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // World x of 100 + 150 * i is pixel 50 + 75 * i, so the centres are 50, 125 and 200.
        int x = 50 + 75 * static_cast<int>(i);
        // A picture that was refused leaves the red layer showing in both halves.
        EXPECT_TRUE(near(p.at(x - 5, 68), c.drawn ? green : red)) << c.what << ": " << show(p.at(x - 5, 68));
        EXPECT_TRUE(near(p.at(x + 5, 68), c.drawn ? blue : red)) << c.what << ": " << show(p.at(x + 5, 68));
        int lines = 0;
        for (const eng::LogLine& l : eng::logLines())
            lines += l.priority == eng::LogPriority::Warn && l.text.find(c.file) != std::string::npos;
        // A picture that is drawn must not cause a warning either.
        EXPECT_EQ(lines, c.drawn ? 0 : 1) << c.what;
    }
    for (const eng::LogLine& l : eng::logLines()) {
        if (l.tag == "sdl" && l.text.find("damaged_rows") != std::string::npos) {
            EXPECT_NE(l.text.find("damaged PNG"), std::string::npos) << l.text;
        }
        // Refused by the size reader already, so the texture reader is never asked.
        if (l.text.find("too_wide") != std::string::npos) {
            EXPECT_NE(l.text.find("picture too large: 4097 x 1 pixels (at most 4096 x 4096)"), std::string::npos) << l.text;
        }
    }
}

}  // namespace
