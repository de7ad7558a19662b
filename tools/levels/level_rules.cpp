// The rules a level source must keep so that the game can build and play it: sizes and ranges,
// the machine ring, keys and chains, robots, lines of travel, the mirrored board, the fit on the
// 640 x 1136 canvas and the guided first level. The limits the game's own level reader keeps come
// from its header and are named here at their source line; the reader itself then reads the
// level as the game will, and whatever else it refuses is refused here in its words.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "play/level_data.h"
#include "tools/levels/board.h"
#include "tools/levels/level_source.h"

namespace levels {

namespace {

// The board must stay between the top panel and the booster row on the design canvas.
constexpr double kBoardLeft = 0, kBoardRight = 640;
constexpr double kBoardBottom = 215, kBoardTop = 1010;

const char* sideName(int side) {
    static const char* names[] = {"?", "top", "right", "bottom", "left"};
    return names[(side >= 1 && side <= 4) ? side : 0];
}

struct Checker {
    const LevelSource& lv;
    std::vector<Diagnostic> out;

    void fail(int line, const std::string& reason) { out.push_back({lv.file, line, reason}); }
    int line(const char* keyword) const {
        auto it = lv.keywordLines.find(keyword);
        return it == lv.keywordLines.end() ? 0 : it->second;
    }
    int machineLine(int machine) const {
        return (machine >= 1 && machine <= static_cast<int>(lv.machines.size()))
                   ? lv.machines[machine - 1].line
                   : line("board");
    }

    void sizesAndRanges() {
        const int C = lv.columns, R = lv.rows;
        const std::string n = std::to_string(lv.level);
        if (!levelHasGeometry(lv.level))
            fail(line("level"), "level " + n + " has no board geometry in the game (1..137 and 150)");
        if (C < 2 || C > 6 || R < 2 || R > 9)
            fail(line("size"), "size " + std::to_string(C) + " x " + std::to_string(R) +
                                   " is outside 2..6 columns and 2..9 rows");
        if (C * R > 54) fail(line("size"), std::to_string(C * R) + " squares, at most 54");
        if (lv.machineCount() > 30)
            fail(line("size"), std::to_string(lv.machineCount()) + " machine slots, at most 30");
        if (lv.blocks.empty()) fail(line("board"), "the board has no blocks");
        if (lv.blocks.size() > 31)
            fail(line("board"), std::to_string(lv.blocks.size()) + " blocks, at most 31");
        if (lv.anchorX < 370 || lv.anchorX > 495 || lv.anchorY < 618 || lv.anchorY > 893)
            fail(line("anchor"), "anchor outside x 370..495, y 618..893");
        if (!boxDiffKeepsRobotsApart(lv.pitch))
            fail(line("pitch"), "pitch " + std::to_string(lv.pitch) + " must be above " + std::to_string(kBoxDiffFloor));
        // Pictures are drawn for a pitch of 100 at scale 1; the slide scan steps from a block's front
        // cell by offsets taken from the scale, so the two must agree.
        if (std::fabs(lv.scale * 100.0 - lv.pitch) > 0.5)
            fail(line("scale"), "scale must be pitch / 100 (" + std::to_string(lv.pitch / 100.0).substr(0, 4) + ")");
        if (lv.moves < kFewestMoves) fail(line("moves"), "moves must be at least " + std::to_string(kFewestMoves));
    }
    // The whole ring (slot cells included) on the canvas between top panel and booster row.
    void fitsTheCanvas() {
        const int C = lv.columns, R = lv.rows;
        if (lv.pitch > 0) {
            const double D = lv.pitch, half = D / 2;
            const double left = lv.anchorX - C * D - half, right = lv.anchorX + D + half;
            const double top = lv.anchorY + D + half, bottom = lv.anchorY - R * D - half;
            if (left < kBoardLeft || right > kBoardRight || bottom < kBoardBottom || top > kBoardTop)
            {
                // Printed as doubles: an anchor far off the canvas does not fit an int.
                auto whole = [](double v) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%.0f", v);
                    return std::string(buf);
                };
                fail(line("anchor"), "the board spans x " + whole(left) + ".." + whole(right) + ", y " +
                                         whole(bottom) + ".." + whole(top) +
                                         ": it must stay within x 0..640, y 215..1010");
            }
        }
    }
    // Machines: every slot holds one; a two-colour machine has two different colours.
    void machinesFillTheRing() {
        if (static_cast<int>(lv.machines.size()) != lv.machineCount())
            fail(line("board"), std::to_string(lv.machines.size()) + " machines, the ring has " +
                                    std::to_string(lv.machineCount()) + " slots");
        for (size_t j = 0; j < lv.machines.size(); ++j) {
            const SourceMachine& m = lv.machines[j];
            if (m.colour < 1 || m.colour > kColourCount || m.second < 0 || m.second > kColourCount)
                fail(m.line ? m.line : line("board"), "machine " + std::to_string(j + 1) + " has a colour outside 1..6");
            else if (m.second == m.colour)
                fail(m.line, "machine " + std::to_string(j + 1) + " has the same colour twice");
        }
    }
    // Blocks: in the grid, no square twice, colours and lengths in range.
    void blocksOnTheGrid() {
        const int C = lv.columns, R = lv.rows;
        std::vector<int> owner(std::max(0, C * R), 0);
        for (size_t i = 0; i < lv.blocks.size(); ++i) {
            const SourceBlock& b = lv.blocks[i];
            const std::string name = "block " + std::to_string(i + 1) + " (\"" + b.id + "\")";
            if (b.colour < 1 || b.colour > kColourCount) fail(b.line, name + " has a colour outside 1..6");
            if (b.length < 1 || b.length > kLongestBlock) fail(b.line, name + " is not 1..3 squares long");
            if (b.axis != kVertical && b.axis != kHorizontal) fail(b.line, name + " has no axis");
            for (int k = 0; k < b.length; ++k) {
                const int c = b.axis == kHorizontal ? b.column + k : b.column;
                const int r = b.axis == kVertical ? b.row + k : b.row;
                if (c < 0 || c >= C || r < 0 || r >= R) {
                    fail(b.line, name + " lies outside the grid");
                    break;
                }
                int& o = owner[r * C + c];
                if (o) fail(b.line, name + " overlaps block " + std::to_string(o));
                else o = static_cast<int>(i) + 1;
            }
        }
    }
    // Each line of travel must reach the ring within the slide scan's 14 steps.
    void travelWithinTheScan() {
        const int C = lv.columns, R = lv.rows;
        for (size_t i = 0; i < lv.blocks.size(); ++i) {
            const SourceBlock& b = lv.blocks[i];
            if ((b.axis == kVertical ? R : C) - b.length + 1 > rules::kScanSteps)
                fail(b.line, "block " + std::to_string(i + 1) + " (\"" + b.id + "\") can travel more than 14 squares");
        }
    }
    // Keys and chains: one chained block with 1..4 chains, as many key carriers as chains.
    void keysAndChains() {
        int chained = 0, keys = 0;
        for (size_t i = 0; i < lv.blocks.size(); ++i) {
            const SourceBlock& b = lv.blocks[i];
            const std::string name = "block " + std::to_string(i + 1) + " (\"" + b.id + "\")";
            if (b.key) ++keys;
            if (b.chains < 0 || b.chains > 4) fail(b.line, name + " has " + std::to_string(b.chains) + " chains, 1..4 allowed");
            if (b.chains > 0) {
                if (chained) fail(b.line, name + " is a second chained block (block " + std::to_string(chained) + " is one)");
                else chained = static_cast<int>(i) + 1;
                if (b.key) fail(b.line, name + " is chained and cannot carry a key");
                if (i + 1 >= kChainTableSize) fail(b.line, name + " is chained but numbered above 99");
            }
        }
        if (chained && !keysMatchChains(keys, lv.blocks[chained - 1].chains))
            fail(lv.blocks[chained - 1].line, std::to_string(keys) + " key carriers for " +
                                                  std::to_string(lv.blocks[chained - 1].chains) + " chains");
        if (!chained && keys)
            for (const SourceBlock& b : lv.blocks)
                if (b.key) fail(b.line, "block \"" + b.id + "\" carries a key but no block is chained");
    }
    // Robots: one per side at most, walking between two machines of its own side.
    void robotsWalkTheirSides() {
        if (lv.robots.size() > lv.machines.size()) fail(lv.robots.front().line, "more robots than machines");
        for (size_t i = 0; i < lv.robots.size(); ++i) {
            const SourceRobot& r = lv.robots[i];
            const std::string name = "robot " + std::to_string(i + 1);
            if (r.side < 1 || r.side > kSideCount) {
                fail(r.line, name + " has no side");
                continue;
            }
            for (size_t j = 0; j < i; ++j)
                if (lv.robots[j].side == r.side)
                    fail(r.line, name + " shares the " + std::string(sideName(r.side)) +
                                     " side with robot " + std::to_string(j + 1) +
                                     " (robots of a side share their step)");
            const int last = lv.machineCount();
            if (r.start < 1 || r.start > last || r.end < 1 || r.end > last) {
                fail(r.line, name + " names a machine outside 1.." + std::to_string(last));
                continue;
            }
            if (lv.sideOfMachine(r.start) != r.side || lv.sideOfMachine(r.end) != r.side) {
                fail(r.line, name + ": machines " + std::to_string(r.start) + " and " +
                                 std::to_string(r.end) + " are not both on the " + sideName(r.side) + " side");
                continue;
            }
            if (r.start == r.end) {
                fail(r.line, name + " starts and ends at the same machine and would walk away");
                continue;
            }
            // From its start a robot steps towards lower machine numbers on the bottom and left
            // sides and towards higher ones on the top and right sides.
            const bool upward = r.side == kTop || r.side == kRightSide;
            if (upward ? r.start > r.end : r.start < r.end)
                fail(r.line, name + " would step away from its end machine " + std::to_string(r.end) +
                                 " (on the " + sideName(r.side) + " side it walks from " +
                                 (upward ? "lower to higher" : "higher to lower") + " machine numbers)");
        }
    }
    // Lines of travel: each ends at a machine within the scan's 14 steps, and a block must be
    // able to leave by an end of its lane that accepts its colour.
    void lanesTakeTheirColours(Board& board) {
        for (int i = 0; i < board.blockCount(); ++i) {
            const SourceBlock& b = lv.blocks[i];
            const std::string name = "block " + std::to_string(i + 1) + " (\"" + b.id + "\")";
            const int d1 = b.axis == kVertical ? kUp : kRight, d2 = b.axis == kVertical ? kDown : kLeft;
            if (!board.accepts(board.laneEnd(i, d1), b.colour) && !board.accepts(board.laneEnd(i, d2), b.colour))
                fail(b.line, name + ": neither machine at the ends of its " +
                                 (b.axis == kVertical ? "column" : "row") + " takes colour " +
                                 std::string(1, letterOfColour(b.colour)));
        }
    }
    // Mirrored levels: the mirror maps the blocks' own x range onto itself, so the range must be
    // centred on the grid for the mirrored blocks to stay on their squares.
    void mirroredStaysOnTheGrid() {
        const int C = lv.columns;
        const std::string n = std::to_string(lv.level);
        if (levelIsMirrored(lv.level) && !lv.blocks.empty()) {
            double lo = 1e9, hi = -1e9;
            for (const Offset& o : blockOffsets(lv)) {
                lo = std::min(lo, o.a);
                hi = std::max(hi, o.a);
            }
            if (lo + hi != -(C - 1))
                fail(line("board"), "level " + n + " is also played mirrored: its blocks must reach "
                                        "as far left as right (block x range " + std::to_string(lo).substr(0, 4) +
                                        ".." + std::to_string(hi).substr(0, 4) + " pitches, grid 0.." +
                                        std::to_string(-(C - 1)) + ")");
        }
    }
    // The guided first level: the hand shows block 3 from square 3 to square 4, then block 1
    // from square 1 to square 3, and only blocks 3, 1, 2 can be picked, in that order. Blocks 3
    // and 1 must be cut whichever way they are swiped.
    void guidedFirstLevel(Board& board) {
        const int C = lv.columns;
        if (lv.level == 1) {
            auto covers = [&](int block, int square) {
                const SourceBlock& b = lv.blocks[block - 1];
                const int r = (square - 1) / C, c = (square - 1) % C;
                return b.axis == kVertical ? (c == b.column && r >= b.row && r < b.row + b.length)
                                           : (r == b.row && c >= b.column && c < b.column + b.length);
            };
            if (lv.blocks.size() != 3 || C != 2) {
                fail(line("board"), "level 1 must have 3 blocks on a grid 2 squares wide");
            } else if (!covers(3, 3) || lv.blocks[2].axis != kHorizontal || !covers(1, 1) ||
                       lv.blocks[0].axis != kVertical) {
                fail(line("board"), "level 1 needs block 3 lying across square 3 and block 1 "
                                        "upright on square 1, as the hand shows them");
            } else {
                auto cutBothWays = [&](const State& s, int block) {
                    for (int d : {lv.blocks[block - 1].axis == kVertical ? kUp : kRight,
                                  lv.blocks[block - 1].axis == kVertical ? kDown : kLeft}) {
                        auto r = board.apply(s, {block, d});
                        if (!r || !r->consumed) return false;
                    }
                    return true;
                };
                State s = board.initial();
                if (!cutBothWays(s, 3)) fail(lv.blocks[2].line, "level 1: block 3 must be cut whichever way it is swiped");
                s.pos[2] = kGone;
                if (!cutBothWays(s, 1)) fail(lv.blocks[0].line, "level 1: block 1 must be cut whichever way it is swiped");
                s.pos[0] = kGone;
                bool cut2 = false;
                for (int d : {kUp, kRight, kDown, kLeft})
                    if (auto r = board.apply(s, {2, d}); r && r->consumed) cut2 = true;
                if (!cut2) fail(lv.blocks[1].line, "level 1: block 2 cannot be cut after blocks 3 and 1");
            }
            if (lv.moves < 3) fail(line("moves"), "level 1 needs at least 3 moves");
        }
    }
};

}  // namespace

std::vector<Diagnostic> checkLevelSource(const LevelSource& lv) {
    Checker ck{lv, {}};
    ck.sizesAndRanges();
    ck.fitsTheCanvas();
    ck.machinesFillTheRing();
    ck.blocksOnTheGrid();
    ck.travelWithinTheScan();
    // The rest reads the board, which needs every block on it.
    if (!ck.out.empty()) return ck.out;
    ck.keysAndChains();
    ck.robotsWalkTheirSides();
    Board board(lv);
    ck.lanesTakeTheirColours(board);
    ck.mirroredStaysOnTheGrid();
    ck.guidedFirstLevel(board);
    // Whatever else the game's own level reader refuses, in its words.
    if (ck.out.empty())
        if (LevelReadResult game = readLevelEntry(levelDictionary(lv), lv.level); !game.ok()) ck.fail(0, game.error);
    return ck.out;
}

}  // namespace levels
