// What a player sees, measured on the real screens after the real launch on every screen shape
// the adaptation allows: the splash title inside the screen with a margin, the banner strip
// across the whole visible width, the top panel's band reaching the screen's edges; and on the
// out-of-moves popup: its offer inside the panel and readable (contrast against the very
// pixels under it), its coin counter exactly over the HUD's, one close button when free coins
// opens over it. Pictures are read back from the shipped PNGs, so the art is checked too.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/SplaceScreen.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"
#include "play/popup_layout.h"
#include "screens/Shop_Screen.h"
#include "screens/banner_strip.h"
#include "tests/game_fixture.h"
#include "tests/png_pixels.h"

namespace {

using Picture = PngPixels;

Picture readPicture(const std::string& name) { return readPngPixels(std::string(QUILLOR_ASSETS_DIR) + "/" + name); }

double channel(double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(double r, double g, double b) { return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b); }
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

// The lowest contrast between a text colour and any pixel of `sprite`'s picture that lies
// under the world rectangle `text` (transparent pixels count as what lies under the sprite,
// which the caller rules out by keeping the text inside the opaque panel).
double worstContrastUnder(const eng::Sprite* sprite, const Picture& pic, eng::Rect text, popup_layout::Rgba fill) {
    const double lf = luminance(fill.r, fill.g, fill.b);
    double worst = 1e9;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const eng::Vec2 world = sprite->convertToWorldSpace({x + 0.5f, pic.h - y - 0.5f});
            if (!text.containsPoint(world)) continue;
            const uint8_t* px = pic.at(x, y);
            worst = std::min(worst, contrast(lf, luminance(px[0], px[1], px[2])));
        }
    return worst;
}

eng::Rect worldBox(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    const eng::Vec2 a = n->convertToWorldSpace({0, 0}), b = n->convertToWorldSpace({s.width, s.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

struct Shape {
    const char* name;
    eng::Size window;
};
const Shape kShapes[] = {{"desktop 450x800", {450, 800}},   {"design 640x1136", {640, 1136}},
                         {"phone 1080x2340", {1080, 2340}}, {"phone 720x1280", {720, 1280}},
                         {"tablet 1536x2048", {1536, 2048}}, {"landscape 2048x1536", {2048, 1536}}};

// A launched game that opens play scenes as the home screen's play button would.
struct ScreenGame : GameTest {
    eng::Size visible() { return engine.director().getVisibleSize(); }
    Play_Area_Demo* openLevel(int count, int display = 0, int coins = -1) {
        engine.store().setIntegerForKey(store_key::Count_Level, count);
        engine.store().setIntegerForKey(store_key::Display_Level, display ? display : count);
        if (coins >= 0) engine.store().setIntegerForKey(store_key::Coin_Count, coins);
        engine.director().replaceScene(Play_Area_Demo::createScene());
        frames(2);
        return dynamic_cast<Play_Area_Demo*>(mainLayer());
    }
};
struct LayoutTest : ScreenGame, ::testing::WithParamInterface<Shape> {};

}  // namespace

TEST_P(LayoutTest, SplashTitleTilesFitInsideTheScreenWithAMargin) {
    launch(GetParam().window);
    frames(1);
    auto* splash = dynamic_cast<SplaceScreen*>(mainLayer());
    ASSERT_TRUE(splash && splash->Background);
    Picture pic = readPicture("LaunchScreenBackground.png");
    ASSERT_GT(pic.w, 0);
    // The end tiles are red; nothing else in the picture is. Their outermost columns:
    int left = pic.w, right = -1;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const uint8_t* px = pic.at(x, y);
            if (px[0] > 170 && px[1] < 90 && px[2] < 90) left = std::min(left, x), right = std::max(right, x);
        }
    ASSERT_GE(right, left) << "no title tiles found in the splash picture";
    const float l = splash->Background->convertToWorldSpace({float(left), 0}).x;
    const float r = splash->Background->convertToWorldSpace({float(right + 1), 0}).x;
    EXPECT_GE(l, 24) << "title cut or crowded at the left";
    EXPECT_LE(r, visible().width - 24) << "title cut or crowded at the right (visible width " << visible().width << ")";
}

TEST_P(LayoutTest, BannerStripAndTopPanelFillWhatThePlayerSees) {
    launch(GetParam().window);
    Play_Area_Demo* p = openLevel(3);
    ASSERT_TRUE(p);
    Shop_Screen* shop = Shop_Screen::create();
    p->addChild(shop, outcome::kZShop, kTagShopPanel);
    frames(1);
    for (eng::Node* layer : {static_cast<eng::Node*>(p), static_cast<eng::Node*>(shop)}) {
        eng::Node* strip = layer->getChildByTag(kBannerStripTag);
        ASSERT_TRUE(strip) << layer->className();
        eng::Rect box = worldBox(strip);
        EXPECT_LE(box.origin.x, 0) << layer->className();
        EXPECT_GE(box.origin.x + box.size.width, visible().width) << layer->className() << ": strip short of the right edge";
        EXPECT_FLOAT_EQ(box.origin.y, 0);
    }
    // The backgrounds cover what the player sees: no bare black bands at the sides.
    for (eng::Node* bg : {static_cast<eng::Node*>(p->Stage.Background_Sprite), static_cast<eng::Node*>(shop->Background)}) {
        const eng::Rect r = worldBox(bg);
        EXPECT_LE(r.origin.x, 0.5f);
        EXPECT_LE(r.origin.y, 0.5f);
        EXPECT_GE(r.origin.x + r.size.width, visible().width - 0.5f);
        EXPECT_GE(r.origin.y + r.size.height, visible().height - 0.5f);
    }
    // The panel's band runs to both sides and to the top; the panel itself stays where it was.
    eng::Node* backdrop = p->getChildByTag(kTagUpperPanelBackdrop);
    ASSERT_TRUE(backdrop);
    eng::Rect band = worldBox(backdrop), panel = worldBox(p->Hud.Upper_Panel);
    EXPECT_LE(band.origin.x, 0.5f);
    EXPECT_GE(band.origin.x + band.size.width, visible().width - 0.5f);
    float top = band.origin.y + band.size.height;
    if (eng::Node* above = p->getChildByTag(kTagUpperPanelAbove)) {
        const eng::Rect a = worldBox(above);
        EXPECT_NEAR(a.origin.y, top, 0.5f);
        EXPECT_LE(a.origin.x, 0.5f);
        EXPECT_GE(a.origin.x + a.size.width, visible().width - 0.5f);
        top = a.origin.y + a.size.height;
    }
    EXPECT_GE(top, visible().height - 0.5f) << "a gap above the top panel";
    EXPECT_NEAR(band.origin.y, panel.origin.y, 0.5f);
}

// The booster tutorials of levels 6 and 10: the glow is drawn before (under) the button it
// teaches, and the ring after everything, the banner strip included, and inside the screen.
TEST_P(LayoutTest, TutorialGlowLiesBehindItsButtonAndTheRingAboveTheStrip) {
    launch(GetParam().window);
    for (int level : {6, 10}) {
        Play_Area_Demo* p = openLevel(level);
        ASSERT_TRUE(p);
        eng::Node* focus = level == 6 ? p->Hints.Bomb_Tutorial_Focus : p->Hints.Eater_Tutorial_Focus;
        eng::Node* ring = level == 6 ? p->Hints.Bomb_Tutorial_Ring : p->Hints.Eater_Tutorial_Ring;
        eng::Node* button = p->Boosters.Booster_Button[level == 6 ? 0 : 1];
        ASSERT_TRUE(focus && ring && button) << "level " << level;
        ASSERT_EQ(focus->getParent(), button->getParent());
        // Draw order among siblings: local z first, then insertion order.
        const auto& siblings = focus->getParent()->getChildren();
        const auto at = [&](eng::Node* n) { return std::find(siblings.begin(), siblings.end(), n) - siblings.begin(); };
        const bool glowFirst = focus->getLocalZOrder() < button->getLocalZOrder() ||
                               (focus->getLocalZOrder() == button->getLocalZOrder() && at(focus) < at(button));
        EXPECT_TRUE(glowFirst) << "level " << level << ": the glow is drawn over its button";
        EXPECT_GT(ring->getGlobalZOrder(), p->getChildByTag(kBannerStripTag)->getGlobalZOrder()) << "level " << level;
        const eng::Rect r = worldBox(ring);
        EXPECT_GE(r.origin.x, 0) << "level " << level;
        EXPECT_LE(r.origin.x + r.size.width, visible().width) << "level " << level;
        EXPECT_GE(r.origin.y, 0) << "level " << level << ": the ring runs off the bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreenShape, LayoutTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// ---- the out-of-moves popup on a phone of the design's shape and on a long phone -------------

struct OutOfMovesLayout : ScreenGame, ::testing::WithParamInterface<Shape> {};

TEST_P(OutOfMovesLayout, OfferIsInsideThePanelReadableAndTheCounterCoversTheHud) {
    launch(GetParam().window);
    Play_Area_Demo* p = openLevel(3, 3, 20);
    ASSERT_TRUE(p);
    p->Level.Total_Moves = 0;
    p->Create_Out_Of_Move_Popup();
    advance(1.5);
    eng::Node* layer = p->getChildByTag(kTagOutOfMoves);
    ASSERT_TRUE(layer);
    auto* panel = dynamic_cast<eng::Sprite*>(layer->getChildByTag(kTagPopupPanel));
    eng::Node* message = layer->getChildByTag(kMessageLabel);
    ASSERT_TRUE(panel && message);

    // Inside the panel's light inner field (the panel less its frame) and inside the screen.
    Picture pic = readPicture(popup_layout::out_of_moves::kPanel.picture);
    ASSERT_GT(pic.w, 0);
    const eng::Rect text = worldBox(message), box = worldBox(panel);
    const float frame = 0.09f * box.size.width;
    EXPECT_GE(text.origin.x, box.origin.x + frame) << "offer runs over the panel's left frame";
    EXPECT_LE(text.origin.x + text.size.width, box.origin.x + box.size.width - frame) << "offer runs over the right frame";
    EXPECT_GE(text.origin.x, 0);
    EXPECT_LE(text.origin.x + text.size.width, engine.director().getVisibleSize().width);
    // Readable: at least 4.5 : 1 against every panel pixel under the text's box.
    EXPECT_GE(worstContrastUnder(panel, pic, text, popup_layout::out_of_moves::kMessageText.fill), 4.5);
    // Nothing but the panel lies under the offer.
    for (eng::Node* other : layer->getChildren()) {
        if (other == panel || other == message || other->getTag() == kTagPopupDimmer) continue;
        EXPECT_FALSE(worldBox(other).intersectsRect(text)) << "tag " << other->getTag() << " overlaps the offer";
    }

    // The popup's counter lies exactly over the HUD's: no double coin.
    const eng::Vec2 hud = p->Hud.Upper_Coin_Icon->getWorldPosition(), own = p->Out_Of_Move.Out_Of_Move_Coin_Icon->getWorldPosition();
    EXPECT_NEAR(own.x, hud.x, 0.5f);
    EXPECT_NEAR(own.y, hud.y, 0.5f);

    // Too few coins: free coins opens on top, and only its close button shows.
    p->Create_Free_Coin();
    advance(1);
    int closeButtons = 0;
    for (int tag : {kTagOutOfMoves, kTagFreeCoins})
        if (eng::Node* b = p->getChildByTag(tag)->getChildByTag(kButtonClose); b && b->isVisible()) ++closeButtons;
    EXPECT_EQ(closeButtons, 1);
    // Closing free coins gives the out-of-moves popup its close button back.
    p->Close_Popup(kTagFreeCoins, 0.35f, 0.25f);
    advance(1);
    ASSERT_TRUE(p->Out_Of_Move.Out_Of_Move_Close_Button);
    EXPECT_TRUE(p->Out_Of_Move.Out_Of_Move_Close_Button->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Phones, OutOfMovesLayout,
                         ::testing::Values(Shape{"design", {640, 1136}}, Shape{"long", {1080, 2340}},
                                           Shape{"desktop", {450, 800}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the shop's footer lies inside its light field -------------------------------------------

TEST(ShopPicture, FooterLinesStayOffTheFieldsBorder) {
    Picture pic = readPicture("PA_Shop_Bg.png");
    ASSERT_GT(pic.w, 0);
    // Down the middle column, the light field ends where its pale blue stops.
    const int cx = pic.w / 2;
    auto pale = [&](int x, int y) {
        const uint8_t* px = pic.at(x, y);
        return px[0] > 200 && px[1] > 225 && px[2] > 245;
    };
    int fieldBottom = -1;
    for (int y = pic.h / 2; y < pic.h; ++y)
        if (pale(cx - 200, y)) fieldBottom = y;
    ASSERT_GT(fieldBottom, 0);
    // The lowest ink (dark text) above that edge, across the field's width.
    int lowestInk = -1;
    for (int y = pic.h / 2; y <= fieldBottom + 4; ++y)
        for (int x = cx - 230; x <= cx + 230; ++x) {
            const uint8_t* px = pic.at(x, y);
            if (luminance(px[0], px[1], px[2]) < 0.08) lowestInk = y;
        }
    ASSERT_GT(lowestInk, 0);
    EXPECT_LE(lowestInk, fieldBottom - 12) << "the footer's last line touches the field's border";
}

// ---- landscape: the whole level-10 tutorial and the settings popup by touch -------------------

using LandscapeLayout = ScreenGame;

TEST_F(LandscapeLayout, LevelTenBoxEaterAndSettingsWorkByTouchOn2048x1536) {
    ScreenGame& g = *this;
    g.launch({2048, 1536});
    Play_Area_Demo* p = g.openLevel(10, 10, 0);
    ASSERT_TRUE(p);
    const eng::Size visible = g.visible();
    auto onScreen = [&](eng::Node* n) {
        const eng::Rect r = worldBox(n);
        return r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + r.size.width <= visible.width &&
               r.origin.y + r.size.height <= visible.height;
    };
    for (eng::Node* n : {static_cast<eng::Node*>(p->Boosters.Booster_Button[0]), static_cast<eng::Node*>(p->Boosters.Booster_Button[1]),
                         static_cast<eng::Node*>(p->Hud.Upper_Setting_Button), static_cast<eng::Node*>(p->Hud.Upper_Panel)})
        EXPECT_TRUE(onScreen(n)) << "tag " << n->getTag() << " lies off the " << visible.width << " x " << visible.height
                                 << " screen";
    for (int i = 0; i < 360 && !p->Stage.Touch_Listener->isEnabled(); ++i) g.frames(1);

    // The tutorial's only live button, then a cutter: the Box Eater sweeps its line.
    g.tapNode(p->Boosters.Booster_Button[1]);
    g.frames(2);
    ASSERT_TRUE(p->Boosters.Box_Eater_Mode) << "the tutorial did not arm the Box Eater";
    g.tapNode(p->Board.Machine_Sprite[0]);
    g.advance(1);
    ASSERT_FALSE(p->Boosters.Raw_Box_List.empty()) << "the Box Eater crossed no block";
    const std::vector<int> crossed = p->Boosters.Raw_Box_List;
    g.advance(4.5);
    for (int b : crossed) EXPECT_EQ(p->Board.Box_Sprite[b - 1]->getOpacity(), 0) << "block " << b << " was skipped";

    // Settings open and close by touch.
    for (int i = 0; i < 360 && !p->Stage.Touch_Listener->isEnabled(); ++i) g.frames(1);
    g.tapNode(p->Hud.Upper_Setting_Button);
    g.advance(1);
    ASSERT_TRUE(p->Setting.Setting_Close_Button) << "settings did not open";
    EXPECT_TRUE(onScreen(p->Setting.Setting_Close_Button)) << "the settings close button lies off-screen";
    g.tapNode(p->Setting.Setting_Close_Button);
    g.advance(1);
    EXPECT_FALSE(p->getChildByTag(kTagSettings)) << "settings did not close";
}

// ---- every coloured piece keeps its colour symbol visible ---------------------------------------

// The key is laid on its block at (0.5, 0.55) of the block's picture; on a one-cell block of
// every colour, no opaque key pixel may lie over a pixel of the block's white symbol.
TEST(PiecePictures, KeysLeaveTheirBlocksSymbolInView) {
    Picture key = readPicture("PA_Key.png");
    ASSERT_GT(key.w, 0);
    for (int colour = 1; colour <= 6; ++colour) {
        Picture block = readPicture("PA_Grid_Single_1_" + std::to_string(colour) + ".png");
        ASSERT_GT(block.w, 0);
        // Key pixel (x, y) lands on block pixel (x + ox, y + oy); rows run downwards.
        const int ox = static_cast<int>(std::lround(0.5 * block.w - 0.5 * key.w));
        const int oy = static_cast<int>(std::lround((1 - 0.55) * block.h - 0.5 * key.h));
        int covered = 0;
        for (int y = block.h / 4; y < block.h * 3 / 4; ++y)
            for (int x = block.w / 4; x < block.w * 3 / 4; ++x) {
                const uint8_t* b = block.at(x, y);
                const bool symbol = b[0] > 235 && b[1] > 235 && b[2] > 235;
                const int kx = x - ox, ky = y - oy;
                if (!symbol || kx < 0 || ky < 0 || kx >= key.w || ky >= key.h) continue;
                if (key.at(kx, ky)[3] > 100) ++covered;
            }
        EXPECT_EQ(covered, 0) << "the key covers " << covered << " pixels of colour " << colour << "'s symbol";
    }
}

// A chain lies across its block and must not spill into the next cell or cutter.
TEST(PiecePictures, ChainsStayInsideTheirBlock) {
    Picture across = readPicture("PA_Chain.png"), down = readPicture("PA_Chain_2.png");
    Picture vertical = readPicture("PA_Grid_Double_1_1.png"), horizontal = readPicture("PA_Grid_Double_2_1.png");
    ASSERT_TRUE(across.w && down.w && vertical.w && horizontal.w);
    EXPECT_LE(across.w, vertical.w) << "a chain sticks out of a vertical block";
    EXPECT_LE(down.h, horizontal.h) << "a chain sticks out of a horizontal block";
}

// On a mirrored board (levels shown as 138 and on) the side cutters stand on the other side:
// the vent grille of each base picture (its columns of dark slots) must still show, clear of
// the jaw overlay that sits on the board's side of the cutter.
using MirroredBoard = ScreenGame;

TEST_F(MirroredBoard, SideCuttersKeepTheirVentGrilleInView) {
    launch({640, 1136});
    Play_Area_Demo* p = openLevel(52, 140);
    ASSERT_TRUE(p && p->Board.Is_Flipped);
    int checked = 0;
    for (int j = 0; j < p->Level.Total_Machine; ++j) {
        eng::Sprite* base = p->Board.Machine_Sprite[j];
        eng::Sprite* jaw = p->Board.Machine_Top_Sprite[j];
        if (!base || !jaw || p->Machine_Side(j + 1) % 2 != 0) continue;  // sides 2 and 4 only
        Picture pic = readPicture(base->getTextureFile());
        ASSERT_GT(pic.w, 0) << base->getTextureFile();
        // Grille columns: down them a dark recess is broken by several light slats (the jaw's
        // plain recess is dark in one run).
        auto dark = [&](int x, int y) {
            const uint8_t* px = pic.at(x, y);
            return px[3] > 200 && luminance(px[0], px[1], px[2]) < 0.07;
        };
        std::vector<float> grilleX;
        for (int x = 0; x < pic.w; ++x) {
            int breaks = 0;
            for (int y = 0; y + 1 < pic.h; ++y)
                if (dark(x, y) && !dark(x, y + 1)) ++breaks;
            if (breaks >= 4) grilleX.push_back(x + 0.5f);
        }
        ASSERT_FALSE(grilleX.empty()) << base->getTextureFile() << " has no grille";
        const eng::Rect covered = worldBox(jaw);
        int hidden = 0;
        for (float x : grilleX) {
            // Where that picture column lands on screen, the base turned with the board or not.
            const float px = base->isFlippedX() ? pic.w - x : x;
            const float wx = base->convertToWorldSpace({px, pic.h * 0.5f}).x;
            if (wx >= covered.origin.x && wx <= covered.origin.x + covered.size.width) ++hidden;
        }
        EXPECT_EQ(hidden, 0) << "machine " << j + 1 << ": " << hidden << " grille columns lie under the jaw";
        ++checked;
    }
    EXPECT_GT(checked, 0) << "level 52 has no side cutters to check";
}

// A robot stands over the cutter it guards (0.11 to 0.26 of the cutter's height off it, as the
// pacing needs); the cutter's colour symbol must still show. At every rest of every robot on
// each side, plain and mirrored: no white symbol pixel of the guarded cutter's pictures (its
// base, and the second colour's half of a two-colour cutter) lies under an opaque robot pixel,
// unless a picture drawn after the robot shows a white symbol pixel at that very point.
using RobotBoard = ScreenGame;

TEST_F(RobotBoard, GuardedCuttersKeepTheirSymbolInView) {
    launch({640, 1136});
    std::map<std::string, Picture> pictures;
    auto pictureOf = [&](const eng::Sprite* s) -> const Picture& {
        auto it = pictures.find(s->getTextureFile());
        if (it == pictures.end()) it = pictures.emplace(s->getTextureFile(), readPicture(s->getTextureFile())).first;
        return it->second;
    };
    // The picture pixel of `s` under a world point (nullptr off the picture).
    auto pixelAt = [&](const eng::Sprite* s, eng::Vec2 world) -> const uint8_t* {
        const Picture& pic = pictureOf(s);
        const eng::Vec2 local = s->convertToNodeSpace(world);
        int x = static_cast<int>(std::floor(local.x)), y = pic.h - 1 - static_cast<int>(std::floor(local.y));
        if (s->isFlippedX()) x = pic.w - 1 - x;
        if (pic.w == 0 || x < 0 || y < 0 || x >= pic.w || y >= pic.h) return nullptr;
        return pic.at(x, y);
    };
    auto white = [](const uint8_t* px, int above = 235) {
        return px && px[3] > 200 && px[0] > above && px[1] > above && px[2] > above;
    };

    struct Case {
        int count, display;
    };
    // 48 right, 37 right and bottom, 54 top, and 54 and 53 (bottom, left) shown mirrored.
    int rests = 0;
    for (Case c : {Case{48, 48}, Case{37, 37}, Case{54, 54}, Case{54, 142}, Case{53, 141}}) {
        Play_Area_Demo* p = openLevel(c.count, c.display);
        ASSERT_TRUE(p && p->Level.Total_Roboat > 0) << "level " << c.count;
        advance(0.6);  // the first step has ended; the robots rest until 1.25 s
        for (int rest = 0; rest < 4; ++rest, advance(1.25)) {
            std::vector<eng::Node*> order;
            eng::collectDrawOrder(engine.director().getRunningScene(), order, false);
            const auto drawnAt = [&](const eng::Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
            for (int r = 0; r < p->Level.Total_Roboat; ++r) {
                eng::Sprite* robot = p->Board.Roboat_Sprite[r];
                ASSERT_TRUE(robot);
                int guarded = -1;
                for (int j = 0; j < p->Level.Total_Machine; ++j) {
                    const eng::Vec2 d = robot->getPosition() - p->Board.Machine_Sprite[j]->getPosition();
                    if (std::fabs(d.x) <= 25 && std::fabs(d.y) <= 25) guarded = j;
                }
                ASSERT_GE(guarded, 0) << "level " << c.display << ": robot " << r + 1 << " rests at no cutter";
                ++rests;
                std::vector<eng::Sprite*> cutter{p->Board.Machine_Sprite[guarded]};
                for (eng::Node* child : p->Board.Machine_Sprite[guarded]->getChildren())
                    if (auto* half = dynamic_cast<eng::Sprite*>(child)) cutter.push_back(half);
                int symbol = 0, hidden = 0;
                for (eng::Sprite* part : cutter) {
                    const Picture& pic = pictureOf(part);
                    ASSERT_GT(pic.w, 0) << part->getTextureFile();
                    for (int y = 0; y < pic.h; ++y)
                        for (int x = 0; x < pic.w; ++x) {
                            if (!white(pic.at(x, y))) continue;
                            const float lx = part->isFlippedX() ? pic.w - x - 0.5f : x + 0.5f;
                            const eng::Vec2 world = part->convertToWorldSpace({lx, pic.h - y - 0.5f});
                            // Only what the guarding robot stands over, and only the symbol itself
                            // (the white seam of a two-colour cutter runs to its edges).
                            const uint8_t* over = pixelAt(robot, world);
                            if (!over || over[3] <= 100) continue;
                            ++symbol;
                            bool shown = false;
                            for (size_t k = drawnAt(robot) + 1; k < order.size() && !shown; ++k)
                                if (auto* s = dynamic_cast<eng::Sprite*>(order[k]); s && s->hasTexture())
                                    shown = white(pixelAt(s, world), 200);  // edges blend with other grounds
                            if (!shown) ++hidden;
                        }
                }
                EXPECT_EQ(hidden, 0) << "level " << c.display << ": robot " << r + 1 << " hides " << hidden << " of "
                                     << symbol << " symbol pixels of cutter " << guarded + 1 << " under it";
            }
        }
    }
    EXPECT_GE(rests, 20);
}

// The emblems are part of their cutters: under the level-6 tutorial's dimmer with them, above
// the level-10 one with them, and gone while the Box Eater takes a cutter's place.
TEST_F(RobotBoard, EmblemsGoWithTheirCutters) {
    launch({640, 1136});
    for (int level : {6, 10}) {
        Play_Area_Demo* p = openLevel(level);
        ASSERT_TRUE(p);
        eng::Node* dimmer = level == 6 ? p->Hints.Bomb_Tutorial_Dimmer : p->Hints.Eater_Tutorial_Dimmer;
        ASSERT_TRUE(dimmer);
        std::vector<eng::Node*> order;
        eng::collectDrawOrder(engine.director().getRunningScene(), order, true);
        const auto drawnAt = [&](const eng::Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
        int emblems = 0;
        for (eng::Node* n : order) {
            if (n->className() != "CutterEmblem") continue;
            ++emblems;
            EXPECT_EQ(drawnAt(n) < drawnAt(dimmer), level == 6) << "level " << level << ": an emblem on the wrong side of the dimmer";
        }
        EXPECT_EQ(emblems, p->Level.Total_Machine) << "level " << level;
    }
    // Level 10: the Box Eater replaces cutter 1, and its emblem shrinks away with it.
    Play_Area_Demo* p = openLevel(10, 10, 500);
    for (int i = 0; i < 360 && !p->Stage.Touch_Listener->isEnabled(); ++i) frames(1);
    tapNode(p->Boosters.Booster_Button[1]);
    frames(2);
    ASSERT_TRUE(p->Boosters.Box_Eater_Mode);
    eng::Sprite* cutter = p->Board.Machine_Sprite[0];
    tapNode(cutter);
    advance(1);
    const eng::Node* emblem = nullptr;
    for (eng::Node* n : p->Stage.Board_Layer->getChildren())
        if (n->className() == "CutterEmblem" && n->getPosition() == cutter->getPosition() && !emblem) emblem = n;
    ASSERT_TRUE(emblem);
    EXPECT_FLOAT_EQ(cutter->getScale(), 0);
    EXPECT_FLOAT_EQ(emblem->getScale(), 0) << "the emblem stays where the Box Eater took its cutter away";
}
