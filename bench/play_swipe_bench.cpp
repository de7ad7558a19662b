// One whole swipe (Check_InterSect) on a real headless play scene: the largest shipped level, and
// a hand-built board as large (31 blocks, 30 machines, 3 robots) with chosen outcomes. Target:
// 6 us for each (a swipe answers within the frame it lands in; the best
// seen is ~2-3 us). Gathering the sprites' boxes, the scan, and starting
// the animation are inside the measured call; a frame between swipes, as in play, is not.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/AppDelegate.h"
#include "app/store_keys.h"
#include "play/level_data.h"
#include "play/opacity_marks.h"
#include "tests/play_board_fixture.h"

namespace {

using namespace play_fixture;

struct LargestBoard {
    Board t;
    int mover = 0, neighbour = 0;
    explicit LargestBoard(bool guardedEnd) {
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 8; c += 2) t.block(1 + (r + c) % 6, 2, rules::kHorizontal, static_cast<float>(c), static_cast<float>(r));
        for (int c = 1; c <= 6; ++c) t.block(1 + c % 6, 1, rules::kHorizontal, static_cast<float>(c), 7);
        neighbour = 25;  // the single at (1, 7), against the one at (2, 7)
        mover = t.block(1, 1, rules::kHorizontal, 1, 8);
        for (int c = 1; c <= 8; ++c) {
            t.machine(2, static_cast<float>(c), 9);
            t.machine(2, static_cast<float>(c), 0);
        }
        int rowEnd = 0;
        for (int r = 2; r <= 8; ++r) {
            t.machine(2, 0, static_cast<float>(r));
            rowEnd = t.machine(2, 9, static_cast<float>(r));
        }
        t.robot(1, 1, 3);
        t.robot(3, 2, 4);
        t.robot(2, guardedEnd ? rowEnd : 5, 5);
        t.play->Level.Total_Moves = 1000;
    }
    // Puts block n back where it started (two positions and the move count).
    void reset(int n, eng::Vec2 home) {
        t.play->Board.Box_Sprite[n - 1]->setPosition(home);
        t.play->Board.Box_Dummy[n - 1]->setPosition(home);
        t.play->Level.Total_Moves = 1000;
    }
};

void swipeOnce(benchmark::State& state, bool guardedEnd, bool useNeighbour) {
    LargestBoard b(guardedEnd);
    const int n = useNeighbour ? b.neighbour : b.mover;
    b.t.play->Rules.Swipe_Direction = rules::kRight;
    const eng::Vec2 home = b.t.spriteAt(n);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        b.t.play->Check_InterSect(n);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // Between swipes the game runs frames: they retire stopped actions and replaced timers.
        b.t.frames(1);
        b.reset(n, home);
    }
    b.t.play->Check_InterSect(n);
    if (useNeighbour && b.t.play->Level.Total_Moves != 1000) state.SkipWithError("expected a refunded stop");
    state.counters["target"] = 6000;  // ns
}

void BM_SwipeToAFarWall(benchmark::State& state) { swipeOnce(state, false, false); }
void BM_SwipeIntoAGuardingRobot(benchmark::State& state) { swipeOnce(state, true, false); }
void BM_SwipeBlockedAtOnce(benchmark::State& state) { swipeOnce(state, false, true); }
// The shipped level with the most blocks, machines and robots, opened as the game opens it; the
// swipe measured is its longest slide that ends against a block or a wall (no cut, so the board
// can be put back): the scan walks the furthest there.
void BM_SwipeOnTheLargestShippedLevel(benchmark::State& state) {
    resetGlobals();
    screenSize = {640, 1136};
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>());
    eng::files().addSearchPath(QUILLOR_ASSETS_DIR);
    int level = 0, best = -1;
    for (int n = 1; n <= 137; ++n) {
        LevelReadResult r = loadLevelData(n);
        if (!r.ok()) continue;
        const int size = r.data->Total_Box + r.data->Total_Machine + r.data->Total_Roboat;
        if (size > best) level = n, best = size;
    }
    eng::store().setIntegerForKey(store_key::Count_Level, level);
    eng::store().setIntegerForKey(store_key::Display_Level, level == 6 || level == 10 ? level + 226 : level);
    eng::director().runWithScene(Play_Area_Demo::createScene());
    for (int i = 0; i < 90; ++i) eng::director().stepFrame();
    Play_Area_Demo* p = nullptr;
    for (eng::Node* child : eng::director().getRunningScene()->getChildren())
        if ((p = dynamic_cast<Play_Area_Demo*>(child))) break;
    if (!p) {
        state.SkipWithError("no play scene");
        return;
    }
    int n = 0, d = 0, steps = -1;
    for (int b = 1; b <= p->Level.Total_Box; ++b) {
        if (p->Board.Box_Sprite[b - 1]->getOpacity() != opacity::kFreeBlock) continue;
        for (int dir = rules::kUp; dir <= rules::kLeft; ++dir) {
            if (rules::isVerticalDirection(dir) != (p->Level.Box_Up_Down[b - 1] == rules::kVertical)) continue;
            rules::ScanBoard board;
            rules::ScanProbe probe;
            p->Fill_Scan(b, dir, board, probe);
            const rules::ScanResult r = rules::scanSlide(board, probe);
            const bool cut = r.outcome == rules::ScanOutcome::Machine && p->Is_Tag_Same(b, r.hit);
            if (!cut && r.outcome != rules::ScanOutcome::Robot && r.steps > steps) n = b, d = dir, steps = r.steps;
        }
    }
    const eng::Vec2 home = p->Board.Box_Sprite[n - 1]->getPosition();
    p->Rules.Swipe_Direction = d;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        p->Check_InterSect(n);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        p->Board.Box_Sprite[n - 1]->stopAllActions();
        p->Board.Box_Sprite[n - 1]->setPosition(home);
        p->Board.Box_Dummy[n - 1]->setPosition(home);
        p->Level.Total_Moves = 50;
        eng::director().stepFrame();
    }
    state.SetLabel(eng::format("level %d: %d blocks, %d machines, %d robots; block %d walks %d cells", level, p->Level.Total_Box,
                               p->Level.Total_Machine, p->Level.Total_Roboat, n, steps));
    state.counters["target"] = 6000;  // ns
    End_Game_Process();
}
BENCHMARK(BM_SwipeOnTheLargestShippedLevel)->UseManualTime()->Iterations(3000);

// A fixed count keeps the run short: every measured swipe is followed by a whole frame.
// One run each: after repeated runs of the shipped level in the same process, the hand-built
// boards' swipes measured 80-140 us instead of 2-4 (something of the earlier games stays).
BENCHMARK(BM_SwipeToAFarWall)->UseManualTime()->Iterations(3000);
BENCHMARK(BM_SwipeIntoAGuardingRobot)->UseManualTime()->Iterations(3000);
BENCHMARK(BM_SwipeBlockedAtOnce)->UseManualTime()->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
