// One desktop frame of the heaviest board (most squares, blocks, machines and robots; robots
// walking, the board's animations running) on the SDL backend, against a plain SDL loop that
// draws the same sprites with the same textures and no game. Target: game ≤ 1.15 × plain.
// Starts its own Xvfb when there is no display.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/AppDelegate.h"
#include "bench/heaviest_level.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "play/Play_Area_Demo.h"
#include "play/level_data.h"
#include "tests/xvfb.h"

namespace {

// A sprite as the plain loop draws it: its texture and where it lands in the window.
struct PlainSprite {
    SDL_Texture* texture;
    SDL_Rect src;
    SDL_FRect dst;
    double angle;
    SDL_RendererFlip flip;
    Uint8 alpha, r, g, b;
};

struct Stage {
    std::unique_ptr<Xvfb> xvfb;
    eng::SdlBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    int level = 0;
    std::vector<PlainSprite> plain;
    std::string error;
    double gameNs = 0, plainNs = 0;

    Stage() {
        if (!std::getenv("DISPLAY")) {
            xvfb = std::make_unique<Xvfb>();
            if (!xvfb->ok) {
                error = xvfb->error;
                return;
            }
        }
        eng::SdlOptions o;
        o.frame = o.window = {450, 800};
        o.vsync = false;
        o.pace = false;
        o.audio = false;
        backend = new eng::SdlBackend(o);
        if (!backend->ok()) {
            error = backend->error();
            delete backend;
            backend = nullptr;
            return;
        }
        engine = std::make_unique<eng::Engine>(std::unique_ptr<eng::Backend>(backend), std::make_unique<eng::MemoryStore>());
        engine->files().addSearchPath(QUILLOR_ASSETS_DIR);
        quillor_app_init(nullptr);
        engine->setApplication(Current_App_Delegate());
        Current_App_Delegate()->applicationDidFinishLaunching();
        level = heaviestLevel();
        eng::store().setIntegerForKey("Count_Level", level);
        eng::store().setIntegerForKey("Display_Level", level);
        engine->director().replaceScene(Play_Area_Demo::createScene());
        for (int i = 0; i < 120; ++i) engine->director().stepFrame();  // the board settles in
        collectPlain();
    }
    ~Stage() {
        if (!engine) return;
        engine->setApplication(nullptr);
        End_Game_Process();
        engine.reset();
    }

    // The sprites of the drawn frame, placed as the backend places them.
    void collectPlain() {
        std::vector<eng::Node*> order;
        eng::collectDrawOrder(engine->director().getDrawnScene(), order, false);
        eng::Vec2 s = engine->director().getFrameScale();
        eng::Affine toPixels{s.x, 0, 0, -s.y, 0, 800};
        for (eng::Node* n : order) {
            // Sprites, and the block pictures that progress bars show (their visible part).
            auto* sp = dynamic_cast<eng::Sprite*>(n);
            auto* bar = dynamic_cast<eng::ProgressBar*>(n);
            eng::Sprite* picture = bar ? bar->getSprite() : sp;
            if (!picture || !picture->hasTexture()) continue;
            SDL_Texture* t = backend->texture(picture->getTextureFile());
            if (!t) continue;
            eng::Affine m = n->nodeToWorldTransform().then(toPixels);
            eng::Size cs = n->getContentSize();
            eng::Rect part = bar ? bar->visibleRect() : eng::Rect(0, 0, cs.width, cs.height);
            if (part.size.width <= 0 || part.size.height <= 0 || n->displayedOpacity() <= 0) continue;
            eng::Vec2 c = m.apply({part.midX(), part.midY()});
            float w = part.size.width * std::hypot(m.a, m.b), h = part.size.height * std::hypot(m.c, m.d);
            if (c.x + w < 0 || c.y + h < 0 || c.x - w > 450 || c.y - h > 800) continue;  // parked
            int flip = (picture->isFlippedX() ? SDL_FLIP_HORIZONTAL : 0) | (picture->isFlippedY() ? SDL_FLIP_VERTICAL : 0);
            eng::Color3B col = n->getColor();
            SDL_Rect src{static_cast<int>(part.minX()), static_cast<int>(cs.height - part.maxY()),
                         static_cast<int>(part.size.width), static_cast<int>(part.size.height)};
            plain.push_back({t, src, {c.x - w / 2, c.y - h / 2, w, h}, std::atan2(m.b, m.a) * 180 / M_PI,
                             static_cast<SDL_RendererFlip>(flip), static_cast<Uint8>(n->displayedOpacity() * 255), col.r,
                             col.g, col.b});
        }
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void plainFrame(Stage& s) {
    SDL_Renderer* r = s.backend->renderer();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {}
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const PlainSprite& p : s.plain) {
        SDL_SetTextureAlphaMod(p.texture, p.alpha);
        SDL_SetTextureColorMod(p.texture, p.r, p.g, p.b);
        SDL_RenderCopyExF(r, p.texture, &p.src, &p.dst, p.angle, nullptr, p.flip);
    }
    SDL_RenderPresent(r);
}

// Game frames and plain frames taken in turn, so that a machine busy with other work slows
// both alike; the figures are the mean time of each.
void BM_GameFrameAgainstPlainLoop(benchmark::State& state) {
    Stage& s = stage();
    if (!s.engine) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    using clock = std::chrono::steady_clock;
    double game = 0, plain = 0;
    uint64_t n = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        s.engine->director().stepFrame();
        auto t1 = clock::now();
        plainFrame(s);
        auto t2 = clock::now();
        game += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plain += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++n;
    }
    s.gameNs = game / static_cast<double>(n);
    s.plainNs = plain / static_cast<double>(n);
    state.counters["game_ms"] = s.gameNs / 1e6;
    state.counters["plain_ms"] = s.plainNs / 1e6;
    state.counters["ratio"] = s.gameNs / s.plainNs;
    state.SetLabel(eng::format("level %d, %zu sprites, %zu quads in %zu submissions", s.level, s.plain.size(),
                               s.backend->lastQuadCount(), s.backend->lastBatchCount()));
}
BENCHMARK(BM_GameFrameAgainstPlainLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    Stage& s = stage();
    if (s.gameNs > 0 && s.plainNs > 0)
        std::printf("game frame %.3f ms, plain loop %.3f ms: %.2f x (target at most 1.15 x)\n", s.gameNs / 1e6,
                    s.plainNs / 1e6, s.gameNs / s.plainNs);
    benchmark::Shutdown();
    return 0;
}
