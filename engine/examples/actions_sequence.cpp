// Example: a sprite runs a sequence (move, eased scale, fade, call) on the headless backend;
// the program prints, frame by frame, what changed. Shows exact frame timing of actions.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s\nRuns a sprite's action sequence headless and prints each frame.\n", argv[0]);
        return 0;
    }

    // Initialization
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
    eng::Scene* scene = eng::Scene::create();
    engine.director().runWithScene(scene);
    eng::Sprite* block = eng::Sprite::create();
    block->setContentSize({80, 40});
    block->setPosition(100, 100);
    scene->addChild(block);
    bool done = false;
    block->runAction(eng::sequence({
        eng::moveTo(0.1f, {160, 100}),                 // 6 frames
        eng::easeBackOut(eng::scaleTo(0.05f, 1.5f)),  // 3 frames
        eng::delay(0.07f),                             // ends inside frame 14
        eng::fadeOut(0.05f),
        eng::callFunc([&] { done = true; }),
    }));

    // Update: step frames until the sequence has called back
    while (!done) {
        engine.director().stepFrame();
        eng::Rect box = block->getBoundingBox();
        std::printf("frame %2llu  t=%5lld  x=%6.2f  scale=%5.3f  opacity=%3d  box=(%.1f,%.1f %.1fx%.1f)\n",
                    static_cast<unsigned long long>(engine.director().getFrameCount()),
                    static_cast<long long>(engine.scheduler().now()), block->getPositionX(), block->getScale(),
                    block->getOpacity(), box.minX(), box.minY(), box.size.width, box.size.height);
    }
    std::printf("sequence finished after %llu frames\n",
                static_cast<unsigned long long>(engine.director().getFrameCount()));

    // De-Initialization: the engine frees the scene and everything on it
    return 0;
}
