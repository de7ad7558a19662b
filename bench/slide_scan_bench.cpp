// The slide scan on the largest board the game ships (31 blocks, 30 machines, robots): the pure
// decision alone, for a slide that meets a machine far away and for one that meets nothing in
// 14 steps (the longest walk).
#include <benchmark/benchmark.h>

#include "play/rules.h"

namespace {

using eng::Rect;
using eng::Vec2;

constexpr float kPitch = 64;

Rect cellBox(float c, float r, float w, float h) {
    return {kPitch * c - 0.5f * kPitch, kPitch * r - 0.5f * kPitch, kPitch * w, kPitch * h};
}

// An 8 x 8 grid at cells 1..8, 30 machines in the ring at 0 and 9, 31 blocks packed in rows 1..7
// and the mover alone at the left end of row 8, free to run the full width to a machine.
rules::ScanBoard largestBoard() {
    rules::ScanBoard b;
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 8; c += 2) b.blockBox[b.blockCount++] = cellBox(c + 0.5f, r, 2, 1);
    for (int c = 1; c <= 6; ++c) b.blockBox[b.blockCount++] = cellBox(c, 7, 1, 1);
    b.blockBox[b.blockCount++] = cellBox(1, 8, 1, 1);  // the mover, block 31
    for (int i = 1; i <= 8; ++i) {
        b.machineBox[b.machineCount++] = cellBox(i, 9, 1, 1);
        b.machineBox[b.machineCount++] = cellBox(i, 0, 1, 1);
    }
    for (int r = 2; r <= 8; ++r) {
        b.machineBox[b.machineCount++] = cellBox(0, r, 1, 1);
        b.machineBox[b.machineCount++] = cellBox(9, r, 1, 1);  // the last one closes row 8
    }
    b.robotsInScan = true;
    b.robotCount = 3;
    b.robotBox[0] = cellBox(4, 9.2f, 0.4f, 0.4f);
    b.robotBox[1] = cellBox(0, 3, 0.4f, 0.4f);
    b.robotBox[2] = cellBox(6, 0, 0.4f, 0.4f);
    return b;
}

rules::ScanProbe moverProbe() {
    rules::ScanProbe p;
    p.start = {kPitch * 1, kPitch * 8};
    p.boxOffset = {-10, -10};
    p.boxSize = {20, 20};
    p.direction = rules::kRight;
    p.frontOffset = 0;
    p.pitch = kPitch;
    return p;
}

void BM_ScanToFarMachine(benchmark::State& state) {
    const rules::ScanBoard board = largestBoard();
    const rules::ScanProbe probe = moverProbe();
    for (auto _ : state) {
        rules::ScanResult r = rules::scanSlide(board, probe);
        if (r.outcome != rules::ScanOutcome::Machine || r.steps != 8) state.SkipWithError("expected the row's machine");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ScanToFarMachine);

void BM_ScanMeetingNothing(benchmark::State& state) {
    rules::ScanBoard board = largestBoard();
    board.machineBox[board.machineCount - 1] = cellBox(40, 40, 1, 1);  // open the row's end
    const rules::ScanProbe probe = moverProbe();
    for (auto _ : state) {
        rules::ScanResult r = rules::scanSlide(board, probe);
        if (r.outcome != rules::ScanOutcome::Nothing) state.SkipWithError("the row should be open");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ScanMeetingNothing);

}  // namespace

BENCHMARK_MAIN();
