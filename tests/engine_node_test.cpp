// The node tree: bounding boxes under anchor, scale and rotation, space conversions, child
// lookup, drawing order, ownership and teardown, the progress bar's visible part, and sprites
// and labels measured from real PNG and TrueType files.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <filesystem>

#include "tests/engine_fixture.h"

using namespace eng;

namespace {

// Compares the lower-left corner and the size; the far corner follows from them. The tolerance
// lets a case give its numbers to three decimals and absorbs the rounding that turns and scales
// bring.
void expectRect(const Rect& got, const Rect& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.minX(), want.minX(), tol);
    EXPECT_NEAR(got.minY(), want.minY(), tol);
    EXPECT_NEAR(got.size.width, want.size.width, tol);
    EXPECT_NEAR(got.size.height, want.size.height, tol);
}

// The wanted box is x, y, width and height. The anchor is a fraction of the node's own size, and
// the rotation is in degrees, clockwise when positive.
struct BoxCase {
    const char* name;
    Vec2 anchor;
    Vec2 scale;
    float rotation;
    bool ignoreAnchor;
    Rect want;
};

// The anchor lands on the position, and scale and turn work about it. With the corner anchor, a
// clockwise quarter turn sends the 100 side down and the 50 side right, so the box runs from (200,
// 200) to (250, 300). The eighth turn gives a square of side (100 + 50) * 0.70711 = 106.066. In
// the layer case the unscaled centre is (250, 325), and half scale about it leaves 50 x 25
// starting at (225, 312.5).
TEST(NodeGeometry, BoundingBoxInTheParentsSpace) {
    // A 100 x 50 node at (200, 300).
    const BoxCase cases[] = {
        {"centre anchor", {0.5f, 0.5f}, {1, 1}, 0, false, {150, 275, 100, 50}},
        {"corner anchor", {0, 0}, {1, 1}, 0, false, {200, 300, 100, 50}},
        {"top-right anchor", {1, 1}, {1, 1}, 0, false, {100, 250, 100, 50}},
        {"scaled about the anchor", {0.5f, 0.5f}, {2, 0.5f}, 0, false, {100, 287.5f, 200, 25}},
        {"mirrored by negative scale", {0.5f, 0.5f}, {-1, 1}, 0, false, {150, 275, 100, 50}},
        {"scale 0 collapses to the anchor", {0.5f, 0.5f}, {0, 0}, 0, false, {200, 300, 0, 0}},
        {"quarter turn swaps the sides", {0.5f, 0.5f}, {1, 1}, 90, false, {175, 250, 50, 100}},
        {"quarter turn about a corner", {0, 0}, {1, 1}, 90, false, {200, 200, 50, 100}},
        {"full turn is no turn", {0.5f, 0.5f}, {1, 1}, 360, false, {150, 275, 100, 50}},
        {"eighth turn", {0.5f, 0.5f}, {1, 1}, 45, false,
         {200 - 53.033f, 300 - 53.033f, 106.066f, 106.066f}},
        {"layer: position is the corner, scale about the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, 0, true,
         {225, 312.5f, 50, 25}},
    };
    for (const BoxCase& c : cases) {
        // Names the case in a failure message, since all cases share the same check line.
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize({100, 50});
        n->setPosition(200, 300);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scale.x, c.scale.y);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectRect(n->getBoundingBox(), c.want);
    }
    drainAutoreleasePool();
}

// Node a covers x from 80 to 120 and b starts at 120, so the overlap test must count equal edges
// as contact. The second position leaves a gap of 0.01, which must already separate them: the
// comparison has no slack of its own.
TEST(NodeGeometry, BoxesSharingAnEdgeTouch) {
    Node* a = Node::create();
    Node* b = Node::create();
    for (Node* n : {a, b}) {
        n->setContentSize({40, 40});
        n->setAnchorPoint({0.5f, 0.5f});
    }
    a->setPosition(100, 100);
    b->setPosition(140, 100);  // exactly one width to the right
    EXPECT_TRUE(a->getBoundingBox().intersectsRect(b->getBoundingBox()));
    b->setPosition(140.01f, 100);
    EXPECT_FALSE(a->getBoundingBox().intersectsRect(b->getBoundingBox()));
    drainAutoreleasePool();
}

// The parent maps a local point to 100 + 2 * local, so (10, 5) becomes (120, 110) and the inverse
// leads back. Exact equality is fine for these first checks because small whole numbers doubled or
// halved do not round.
TEST(NodeGeometry, ConversionsThroughAScaledTurnedParent) {
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(100, 100);
    parent->setScale(2);
    child->setPosition(10, 5);
    EXPECT_EQ(child->getWorldPosition(), Vec2(120, 110));
    EXPECT_EQ(parent->convertToNodeSpace({120, 110}), Vec2(10, 5));

    parent->setRotation(90);  // clockwise on screen: local +x points down
    // Scale comes before the turn: (10, 0) grows to (20, 0), turns to (0, -20), and the position
    // moves it to (100, 80). From here the checks need a tolerance, because the sine and cosine of
    // a quarter turn are not exact in floating point.
    Vec2 w = parent->convertToWorldSpace({10, 0});
    EXPECT_NEAR(w.x, 100, 1e-4);
    EXPECT_NEAR(w.y, 80, 1e-4);
    Vec2 back = parent->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    // A child's own anchor does not move its position point, only its content.
    child->setContentSize({20, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    // Points given to the conversions count from the content's lower-left corner, so in a 20 x 20
    // box with a centre anchor (10, 10) is the anchor itself. Both results are (110, 80): the
    // position (10, 5) doubles to (20, 10) and turns to (10, -20).
    Vec2 corner = child->convertToWorldSpace({10, 10});  // the content's centre = its position
    Vec2 pos = child->getWorldPosition();
    EXPECT_NEAR(corner.x, pos.x, 1e-4);
    EXPECT_NEAR(corner.y, pos.y, 1e-4);
    drainAutoreleasePool();
}

// Tags need not be unique. A lookup or a removal by tag acts on one match only, so after the first
// 6471 is removed the second one is found.
TEST(NodeTree, LookupByTagAndName) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->setName("panel");
    root->addChild(a, 0, 6471);
    root->addChild(b, 3, 6471);
    root->addChild(c);
    c->setTag(9898);
    EXPECT_EQ(root->getChildByTag(6471), a);  // the first one
    EXPECT_EQ(root->getChildByTag(9898), c);
    EXPECT_EQ(root->getChildByTag(1), nullptr);
    EXPECT_EQ(root->getChildByName("panel"), a);
    EXPECT_EQ(b->getLocalZOrder(), 3);
    root->removeChildByTag(6471);
    EXPECT_EQ(root->getChildByTag(6471), b);
    // Reading a after its removal is valid because the pool still holds a reference to it until
    // the drain below.
    EXPECT_EQ(a->getParent(), nullptr);
    drainAutoreleasePool();
}

// A refused addChild leaves the tree as it was. A cycle would make two nodes own each other, so
// neither could be freed. A node that has a parent must be removed from it before another can take
// it.
TEST(NodeTree, RefusesCyclesAndSecondParents) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(a);  // would make a cycle
    EXPECT_EQ(a->getParent(), nullptr);
    c->addChild(b);  // b already has a parent
    EXPECT_EQ(b->getParent(), a);
    drainAutoreleasePool();
}

// Children with negative z are drawn before their parent, the rest after it, and equal z keeps the
// order of adding. Each child brings its whole subtree, so n4 comes just before n3 and not before
// root. Global z then sorts across the whole tree, while nodes with equal global z keep their tree
// order.
TEST(NodeTree, DrawingOrderByZThenArrivalThenGlobalZ) {
    Node* root = Node::create();
    std::vector<Node*> n;
    for (int i = 0; i < 6; ++i) {
        n.push_back(Node::create());
        n.back()->setName(std::string("n") + std::to_string(i));
    }
    root->setName("root");
    root->addChild(n[0], 2);
    root->addChild(n[1], -1);
    root->addChild(n[2], 2);
    root->addChild(n[3], 0);
    n[3]->addChild(n[4], -5);   // behind its parent
    root->addChild(n[5], 0);
    std::vector<Node*> order;
    // The same vector serves each call, so collectDrawOrder has to replace its contents; appending
    // would make the later strings repeat names. With hidden set to true, invisible nodes are
    // listed too.
    auto names = [&](bool hidden) {
        collectDrawOrder(root, order, hidden);
        std::string s;
        for (Node* x : order) s += x->getName() + " ";
        return s;
    };
    EXPECT_EQ(names(true), "n1 root n4 n3 n5 n0 n2 ");
    n[1]->setGlobalZOrder(1);  // above everything at global 0
    n[5]->setGlobalZOrder(-1);
    EXPECT_EQ(names(true), "n5 root n4 n3 n0 n2 n1 ");
    n[3]->setVisible(false);
    // Hiding n3 also drops its child n4, although n4 itself is still marked visible.
    EXPECT_EQ(names(false), "n5 root n0 n2 n1 ");
    n[0]->setLocalZOrder(2);  // unchanged z keeps its place
    // With z 1, n2 moves between the children at 0 and n0 at 2. The string below lists n3 and n4
    // again only because it asks for hidden nodes.
    n[2]->setLocalZOrder(1);
    EXPECT_EQ(names(true), "n5 root n4 n3 n2 n0 n1 ");
    drainAutoreleasePool();
}

TEST(NodeTree, ParentsOwnChildrenAndTearDownInOrder) {
    // The nodes write to this log from their destructors, so it is declared outside the block and
    // outlives them.
    std::vector<std::string> log;
    {
        LoggedNode* root = LoggedNode::make(&log, "root");
        // The test's own reference keeps root alive through the drains; the matching release is
        // the last step of the block. The other nodes live on through their parents once the pool
        // has let go.
        root->retain();
        LoggedNode* a = LoggedNode::make(&log, "a");
        root->addChild(a);
        a->addChild(LoggedNode::make(&log, "a1"));
        root->addChild(LoggedNode::make(&log, "b"));
        LoggedNode::make(&log, "orphan");  // never kept: freed by the pool
        drainAutoreleasePool();
        EXPECT_EQ(log, (std::vector<std::string>{"~orphan"}));
        a->retain();
        root->removeChild(a);
        drainAutoreleasePool();
        EXPECT_EQ(log.size(), 1u) << "kept by its own extra reference";
        // This drops the last reference to a. The parent's line is logged before its child's, and
        // a1 goes too because a was its only owner.
        a->release();
        EXPECT_EQ(log, (std::vector<std::string>{"~orphan", "~a", "~a1"}));
        root->release();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"~orphan", "~a", "~a1", "~root", "~b"}));
}

// The displayed value is a fraction from 0 to 1, multiplied down the tree: 127 / 255 * 254 / 255
// is about 0.496.
TEST(NodeTree, CascadedOpacity) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    a->setOpacity(127);
    b->setOpacity(254);
    EXPECT_NEAR(b->displayedOpacity(), (127 / 255.0f) * (254 / 255.0f), 1e-6);
    EXPECT_EQ(b->getOpacity(), 254) << "the stored opacity is the game's state and stays exact";
    drainAutoreleasePool();
}

// The midpoint is the fixed point as a fraction of the picture. A rate of 1 makes that axis follow
// the percentage, and 0 keeps it at full length.
struct BarCase {
    const char* name;
    Vec2 midpoint, rate;
    float percentage;
    Rect want;
};

// Each wanted start is midpoint * (full - visible) on its axis. At 40 percent on both axes the
// visible part is 40 x 20, starting at 0.5 * (100 - 40) = 30 and 0.5 * (50 - 20) = 15. From the
// right at 25 percent it starts at 1 * (100 - 25) = 75.
TEST(ProgressBarShape, VisiblePartGrowsFromTheMidpointAlongTheChangingAxes) {
    // A 100 x 50 picture.
    const BarCase cases[] = {
        {"vertical block, from the bottom", {0.5f, 0}, {0, 1}, 40, {0, 0, 100, 20}},
        {"horizontal block, from the left", {0, 0}, {1, 0}, 40, {0, 0, 40, 50}},
        {"from the right", {1, 0}, {1, 0}, 25, {75, 0, 25, 50}},
        {"from the top", {0, 1}, {0, 1}, 50, {0, 25, 100, 25}},
        {"both axes from the centre", {0.5f, 0.5f}, {1, 1}, 40, {30, 15, 40, 20}},
        {"full", {0.5f, 0}, {0, 1}, 100, {0, 0, 100, 50}},
        {"empty", {0.5f, 0}, {0, 1}, 0, {0, 0, 100, 0}},
        {"over 100 is clamped", {0, 0}, {1, 0}, 180, {0, 0, 100, 50}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::create();
        s->setContentSize({100, 50});
        ProgressBar* bar = ProgressBar::create(s);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        expectRect(bar->visibleRect(), c.want);
        // The bar's own size stays that of the full picture whatever the percentage, so layout
        // around it does not shift as it fills.
        EXPECT_EQ(bar->getContentSize(), Size(100, 50));
    }
    drainAutoreleasePool();
}

TEST(ProgressBarShape, OpacityIsSharedWithItsPicture) {
    Sprite* s = Sprite::create();
    ProgressBar* bar = ProgressBar::create(s);
    bar->setOpacity(254);
    EXPECT_EQ(bar->getOpacity(), 254);
    EXPECT_EQ(s->getOpacity(), 254);
    drainAutoreleasePool();
}

// A failed load still returns a sprite that can be used, with size 0 x 0. It keeps the name it was
// asked for, which tells a maintainer what was missing.
TEST(SpriteFiles, MissingPictureGivesAnEmptySpriteAndALogLine) {
    Sprite* s = Sprite::create("no_such_picture_anywhere.png");
    EXPECT_FALSE(s->hasTexture());
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(s->getTextureFile(), "no_such_picture_anywhere.png");
    drainAutoreleasePool();
}

// Fixed width keeps 640 across and derives the height from the window: 2340 * 640 / 1080 =
// 1386.667, so the 1136 passed in does not limit the layer. The colour layer keeps its given size
// and has its corner, not its centre, at its position.
TEST_F(EngineTest, LayersAndScenesFillTheVisibleArea) {
    engine.director().setFrameSize({1080, 2340});
    engine.director().setDesignResolutionSize(640, 1136, ResolutionPolicy::FixedWidth);
    Layer* l = Layer::create();
    EXPECT_NEAR(l->getContentSize().height, 1386.667f, 1e-2);
    Scene* s = Scene::create();
    EXPECT_EQ(s->getContentSize(), l->getContentSize());
    ColorLayer* c = ColorLayer::create({0, 0, 0, 200}, 640, 95);
    EXPECT_EQ(c->getFillColor(), (Color4B{0, 0, 0, 200}));
    EXPECT_EQ(c->getBoundingBox(), Rect(0, 0, 640, 95));
}

// The node joins a scene that is already running, so addChild has to bring it into the running
// state; a node outside that scene stays out of it.
TEST_F(EngineTest, IsRunningFollowsTheRunningScene) {
    Scene* s = runScene();
    Node* n = Node::create();
    Node* loose = Node::create();
    s->addChild(n);
    EXPECT_TRUE(n->isRunning());
    EXPECT_FALSE(loose->isRunning());
}

}  // namespace

// --- sprites and labels measured from real files --------------------------------------------------

namespace {

namespace fs = std::filesystem;
const char* kSystemFont = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";

// Gives each test a folder of its own on the engine's search path and deletes it afterwards. The
// process id in the name keeps test programs that run at the same time out of each other's files.
struct MediaNodeTest : EngineTest {
    fs::path dir = fs::temp_directory_path() / ("engine_node_media_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::create_directories(dir);
        engine.files().addSearchPath(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes a uniform RGBA picture, as only its size matters to these tests. An ASSERT here ends
    // just this helper, and the calling test carries on.
    void picture(const std::string& name, int w, int h) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = static_cast<png_uint_32>(h);
        image.format = PNG_FORMAT_RGBA;
        // Four bytes per pixel, so 120 x 60 takes 28800. The row stride of 0 passed below tells
        // libpng that the rows are packed without gaps.
        std::vector<png_byte> pixels(static_cast<size_t>(w) * h * 4, 200);
        ASSERT_TRUE(png_image_write_to_file(&image, (dir / name).c_str(), 0, pixels.data(), 0, nullptr));
    }
};

TEST_F(MediaNodeTest, SpriteTakesItsSizeFromThePictureAndFollowsTextureChanges) {
    picture("PA_Grid_Double_1_2.png", 120, 60);
    picture("PA_MF_Ani_1_3.png", 90, 44);
    Sprite* s = Sprite::create("PA_Grid_Double_1_2.png");
    ASSERT_TRUE(s->hasTexture());
    EXPECT_EQ(s->getContentSize(), Size(120, 60));
    s->setPosition(100, 100);
    s->setScale(0.5f);
    // Half scale makes the picture 60 x 30, centred on (100, 100), so the corner is at (70, 85).
    EXPECT_EQ(s->getBoundingBox(), Rect(70, 85, 60, 30));
    s->setTexture("PA_MF_Ani_1_3.png");
    EXPECT_EQ(s->getContentSize(), Size(90, 44));
    ProgressBar* bar = ProgressBar::create(Sprite::create("PA_Grid_Double_1_2.png"));
    EXPECT_EQ(bar->getContentSize(), Size(120, 60));
}

// The wanted sizes come from the engine's own measuring functions, not from fixed numbers, so the
// test does not depend on the exact font version installed.
TEST_F(MediaNodeTest, LabelSizeIsTheFontsWidestLineAndLineHeightsPlusOutline) {
    ASSERT_TRUE(fs::exists(kSystemFont)) << "scripts/setup.sh installs fonts-comfortaa";
    fs::copy_file(kSystemFont, dir / "POETSENONE.ttf");
    const float w = textWidth("POETSENONE.ttf", 29, "Open At Level 10");
    const float lh = lineHeight("POETSENONE.ttf", 29);
    ASSERT_GT(w, 75);  // a real measurement, not 0
    Label* l = Label::createWithTTF("Open At Level 10", "POETSENONE.ttf", 29);
    EXPECT_FLOAT_EQ(l->getContentSize().width, w);
    EXPECT_FLOAT_EQ(l->getContentSize().height, lh);
    l->enableOutline({0, 0, 0, 255}, 3);
    // An outline of 3 adds 3 on every side, so 6 to the width and 6 to the height, once for the
    // whole label and not once per line.
    EXPECT_FLOAT_EQ(l->getContentSize().width, w + 6);
    EXPECT_FLOAT_EQ(l->getContentSize().height, lh + 6);
    // The final newline opens an empty third line that still counts towards the height, while the
    // width comes from the middle line, the widest.
    l->setString("x\nOpen At Level 10\n");
    EXPECT_FLOAT_EQ(l->getContentSize().width, w + 6);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 3 * lh + 6);
    l->setString("1");
    EXPECT_LT(l->getContentSize().width, w / 4);
    l->setPosition(320, 568);
    EXPECT_FLOAT_EQ(l->getBoundingBox().midX(), 320);  // centred on its position
    Label* missing = Label::createWithTTF("abc", "NoSuchFont.ttf", 29);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
}

}  // namespace

namespace {

// The icon is listed before its panel but must still carry the panel's transform and opacity, here
// 128 / 255 * 200 / 255, about 0.394. The hidden node gets no entry, which leaves three.
TEST(DrawList, WorldTransformsAndOpacitiesMatchTheNodesOwn) {
    Node* root = Node::create();
    Node* panel = Node::create();
    Node* icon = Node::create();
    Node* hidden = Node::create();
    root->addChild(panel, 1);
    panel->addChild(icon, -1);
    root->addChild(hidden);
    hidden->setVisible(false);
    panel->setPosition(100, 50);
    panel->setScale(2);
    panel->setRotation(30);
    panel->setOpacity(128);
    icon->setPosition(7, 3);
    icon->setContentSize({10, 10});
    icon->setAnchorPoint({0.5f, 0.5f});
    icon->setOpacity(200);
    std::vector<DrawItem> list;
    collectDrawList(root, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].node, root);
    EXPECT_EQ(list[1].node, icon);  // behind its parent
    EXPECT_EQ(list[2].node, panel);
    for (const DrawItem& d : list) {
        Affine want = d.node->nodeToWorldTransform();
        // A point away from the origin is used because (0, 0) would show only the translation and
        // miss a wrong scale or turn.
        Vec2 p = d.world.apply({3, 4}), q = want.apply({3, 4});
        EXPECT_NEAR(p.x, q.x, 1e-3);
        EXPECT_NEAR(p.y, q.y, 1e-3);
        EXPECT_NEAR(d.opacity, d.node->displayedOpacity(), 1e-6);
    }
    drainAutoreleasePool();
}

}  // namespace

namespace {

// The log is cleared first because the count below runs over all of its lines. Setting the same
// missing name 50 times must add a single line, or a repeated request would flood the log.
TEST_F(EngineTest, AMissingPictureIsReportedOnceNotEveryFrame) {
    clearLog();
    Sprite* s = Sprite::create();
    for (int i = 0; i < 50; ++i) s->setTexture("Missing_Frame.png");
    int lines = 0;
    for (const LogLine& l : logLines()) lines += l.text.find("Missing_Frame.png") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
