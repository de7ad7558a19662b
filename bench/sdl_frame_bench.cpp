// One desktop frame on the SDL backend against a plain SDL loop that draws the same sprites with
// the same textures and blending and no game: the heaviest board (most squares, blocks, machines
// and robots; robots walking, the board's animations running), and scenes of 100, 1000 and 3000
// block sprites. Target: our frame at most 1.10 x the plain loop's in each.
// Starts its own Xvfb when there is no display.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "app/store_keys.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "play/Play_Area_Demo.h"
#include "play/level_data.h"
#include "tests/heaviest_level.h"
#include "tests/xvfb.h"

namespace {

// A sprite as the plain loop draws it: its texture and where it lands in the window.
struct PlainSprite {
    // Borrowed from the backend, so the list is usable only while the engine lives.
    SDL_Texture* texture;
    SDL_Rect src;
    SDL_FRect dst;
    double angle;
    SDL_RendererFlip flip;
    Uint8 alpha, r, g, b;
};

struct Stage {
    std::unique_ptr<Xvfb> xvfb;
    // Owned by the engine once that is built; before then the constructor must delete it itself.
    eng::SdlBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    int level = 0;
    std::vector<PlainSprite> plain;
    std::string error;
    // Mean times in nanoseconds, zero until the benchmark has run; main prints its summary only
    // when both are set.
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
        level = heaviestShippedLevel();
        eng::store().setIntegerForKey(store_key::Count_Level, level);
        eng::store().setIntegerForKey(store_key::Display_Level, level);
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
        plain.clear();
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
    // The first caller pays for the whole setup, before any timing starts.
    static Stage s;
    return s;
}

void plainFrame(Stage& s) {
    SDL_Renderer* r = s.backend->renderer();
    SDL_Event e;
    // Drains the event queue as a real loop must, so that window events do not pile up over many
    // frames.
    while (SDL_PollEvent(&e)) {}
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const PlainSprite& p : s.plain) {
        // Alpha and colour belong to the texture and persist between draws, so sprites sharing one
        // would inherit each other's tint unless each draw sets both.
        SDL_SetTextureAlphaMod(p.texture, p.alpha);
        SDL_SetTextureColorMod(p.texture, p.r, p.g, p.b);
        SDL_RenderCopyExF(r, p.texture, &p.src, &p.dst, p.angle, nullptr, p.flip);
    }
    SDL_RenderPresent(r);
}

// Our frames and plain frames taken in turn, so that a machine busy with other work slows both
// alike; the figures are the mean time of each.
void frameAgainstPlainLoop(benchmark::State& state, Stage& s) {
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
    if (n == 0 || plain <= 0) return;
    state.counters["game_ms"] = game / static_cast<double>(n) / 1e6;
    state.counters["plain_ms"] = plain / static_cast<double>(n) / 1e6;
    state.counters["ratio"] = game / plain;
    state.counters["target"] = 1.10;
}

void BM_GameFrameAgainstPlainLoop(benchmark::State& state) {
    Stage& s = stage();
    if (!s.engine) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    frameAgainstPlainLoop(state, s);
    s.gameNs = state.counters["game_ms"] * 1e6;
    s.plainNs = state.counters["plain_ms"] * 1e6;
    state.SetLabel(eng::format("level %d, %zu sprites, %zu quads in %zu submissions", s.level, s.plain.size(),
                               s.backend->lastQuadCount(), s.backend->lastBatchCount()));
}
BENCHMARK(BM_GameFrameAgainstPlainLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A scene of still block sprites over the window, the six block colours in turn (neighbours
// differ, as on a board), a few turned, some see-through.
void BM_SpritesAgainstPlainLoop(benchmark::State& state) {
    Stage& s = stage();
    if (!s.engine) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const int n = static_cast<int>(state.range(0));
    eng::Scene* scene = eng::Scene::create();
    eng::Size v = s.engine->director().getVisibleSize();
    uint32_t x = 7;
    auto next = [&x](uint32_t mod) { return x = x * 1664525u + 1013904223u, (x >> 8) % mod; };
    for (int i = 0; i < n; ++i) {
        eng::Sprite* sp = eng::Sprite::create(eng::format("PA_Grid_Single_1_%d.png", 1 + i % 6));
        sp->setPosition(static_cast<float>(next(static_cast<uint32_t>(v.width))), static_cast<float>(next(static_cast<uint32_t>(v.height))));
        if (i % 7 == 0) sp->setRotation(static_cast<float>(next(360)));
        if (i % 5 == 0) sp->setOpacity(static_cast<uint8_t>(128 + next(100)));
        scene->addChild(sp);
    }
    s.engine->director().replaceScene(scene);
    for (int i = 0; i < 3; ++i) s.engine->director().stepFrame();
    s.collectPlain();
    if (s.plain.size() != static_cast<size_t>(n)) {
        state.SkipWithError(eng::format("%zu of %d sprites drawn", s.plain.size(), n).c_str());
        return;
    }
    frameAgainstPlainLoop(state, s);
    state.SetLabel(eng::format("%d sprites, %zu quads in %zu submissions", n, s.backend->lastQuadCount(), s.backend->lastBatchCount()));
}
BENCHMARK(BM_SpritesAgainstPlainLoop)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    Stage& s = stage();
    if (s.gameNs > 0 && s.plainNs > 0)
        std::printf("game frame %.3f ms, plain loop %.3f ms: %.2f x (target at most 1.10 x)\n", s.gameNs / 1e6,
                    s.plainNs / 1e6, s.gameNs / s.plainNs);
    benchmark::Shutdown();
    return 0;
}
