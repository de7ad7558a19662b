// Example: a scene replaces itself from its own timer through a 0.5 s fade; the program prints
// which scene is running and drawn, and the fade overlay, while the fade runs. Touches sent
// during the fade reach nobody.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

namespace {

eng::Scene* namedScene(const char* name, int* touches) {
    eng::Scene* s = eng::Scene::create();
    s->setName(name);
    eng::TouchListener* l = eng::TouchListener::create();
    l->onTouchesBegan = [touches](const std::vector<eng::Touch>&) { ++*touches; };
    eng::input().addTouchListener(l, s);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s\nRuns a scene change through a fade headless and prints each frame.\n", argv[0]);
        return 0;
    }

    // Initialization
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(eng::Size{1080, 2340}), nullptr);
    eng::Director& director = engine.director();
    director.setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::FixedWidth);
    std::printf("window 1080x2340, visible %.1fx%.1f\n", director.getVisibleSize().width,
                director.getVisibleSize().height);
    int touches = 0;
    eng::Scene* splash = namedScene("splash", &touches);
    director.runWithScene(splash);
    splash->scheduleOnce([&] { director.replaceScene(namedScene("home", &touches), 0.5f); }, 0.1f, "gotoHome");

    // Update
    for (int f = 0; f < 40; ++f) {
        engine.input().queueTouch(eng::TouchPhase::Began, 1, {320, 568});
        engine.input().queueTouch(eng::TouchPhase::Ended, 1, {320, 568});
        director.stepFrame();
        eng::Scene* running = director.getRunningScene();
        eng::Scene* drawn = director.getDrawnScene();
        std::printf("frame %2llu  running=%-6s drawn=%-6s overlay=%3d  touches so far=%d\n",
                    static_cast<unsigned long long>(director.getFrameCount()),
                    running ? running->getName().c_str() : "(null)", drawn ? drawn->getName().c_str() : "-",
                    director.getFadeOverlay(), touches);
    }

    // De-Initialization: the engine ends the scenes
    return 0;
}
