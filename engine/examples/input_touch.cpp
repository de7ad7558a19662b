// Example: three overlapping layers with touch listeners and a back-key listener; a scripted
// tap, drag and back key are queued and the program prints who heard what, topmost first. The
// popup closes itself from its own listener, so the second tap no longer reaches it.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

namespace {

void listen(eng::Node* node, const char* who, bool closeOnTouch) {
    eng::TouchListener* l = eng::TouchListener::create();
    l->onTouchesBegan = [node, who, closeOnTouch](const std::vector<eng::Touch>& t) {
        std::printf("  %-8s began at (%.0f, %.0f)\n", who, t[0].location.x, t[0].location.y);
        if (closeOnTouch) {
            node->removeFromParent();
            std::printf("  %-8s closed itself\n", who);
        }
    };
    l->onTouchesMoved = [who](const std::vector<eng::Touch>& t) {
        std::printf("  %-8s moved by %.0f\n", who, t[0].location.y - t[0].startLocation.y);
    };
    l->onTouchesEnded = [who](const std::vector<eng::Touch>&) { std::printf("  %-8s ended\n", who); };
    eng::input().addTouchListener(l, node);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s\nDelivers scripted touches and the back key headless and prints them.\n", argv[0]);
        return 0;
    }

    // Initialization
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
    eng::Scene* scene = eng::Scene::create();
    engine.director().runWithScene(scene);
    eng::Layer* board = eng::Layer::create();
    eng::Layer* popup = eng::Layer::create();
    eng::ColorLayer* banner = eng::ColorLayer::create({0, 0, 0, 255}, 640, 95);
    scene->addChild(board, 0);
    scene->addChild(popup, 10);
    scene->addChild(banner, 0);
    banner->setGlobalZOrder(1);  // above everything, whatever its place in the tree
    listen(board, "board", false);
    listen(popup, "popup", true);
    listen(banner, "banner", false);
    eng::KeyListener* keys = eng::KeyListener::create();
    keys->onKeyReleased = [](eng::KeyCode k) {
        std::printf("  board    key %s\n", k == eng::KeyCode::Back ? "back" : "other");
    };
    engine.input().addKeyListener(keys, board);

    // Update: each block of events is delivered at the start of the next frame
    eng::Input& in = engine.input();
    std::printf("frame 1: tap\n");
    in.queueTouch(eng::TouchPhase::Began, 1, {320, 568});
    in.queueTouch(eng::TouchPhase::Ended, 1, {320, 568});
    engine.director().stepFrame();
    std::printf("frame 2: drag up 40\n");
    in.queueTouch(eng::TouchPhase::Began, 1, {100, 200});
    in.queueTouch(eng::TouchPhase::Moved, 1, {100, 240});
    in.queueTouch(eng::TouchPhase::Ended, 1, {100, 240});
    engine.director().stepFrame();
    std::printf("frame 3: back key\n");
    in.queueKeyRelease(eng::KeyCode::Back);
    engine.director().stepFrame();

    // De-Initialization: the engine drops the listeners with the scene
    return 0;
}
