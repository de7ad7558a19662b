// Random boards under the rules, then the solver picks: the kept candidate needs the wished
// number of extra swipes and, among those, leaves the player the fewest winning first swipes.
#include "tools/levels/generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "tools/levels/cutters.h"
#include "tools/levels/ideas.h"
#include "tools/levels/level_titles.h"
#include "tools/levels/quality.h"

namespace levels {

// This is splitmix64: the state steps by a fixed odd constant and the shifts and multiplications
// mix the copy that is returned. It relies on unsigned wraparound, and the same starting state
// gives the same sequence, so changing the number or order of draws anywhere changes the boards a
// seed yields.
uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, so such a call does not
// advance the sequence.
int Rng::below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }

// Fills only the fields still at 0, so a wish may fix its own pitch or anchor. The pitch must be
// settled first because both anchors are worked out from it.
void placeOnCanvas(LevelWish& w) {
    const int C = w.columns, R = w.rows;
    if (w.pitch == 0) {
        // The ring plus half a slot each side within 640 wide and 215..1010 high.
        const int byWidth = static_cast<int>(640 / (C + 2.2));
        const int byHeight = static_cast<int>((1010 - 215) / (R + 2.2));
        // The anchor window (x 370..495, y 618..893) holds a centred grid only up to a pitch.
        const int byAnchorX = C > 1 ? static_cast<int>((495 - 320) * 2 / (C - 1)) : 100;
        const int byAnchorY = R > 1 ? static_cast<int>((893 - 612) * 2 / (R - 1)) : 100;
        // The tightest limit wins. For 7 columns and 8 rows the four limits are 69, 77, 58 and 80,
        // so the pitch is 58 and the anchor x is 320 + 6 * 58 / 2 = 494, just inside 495; a pitch
        // of 59 would give 497 and the clamp would push the grid off centre.
        w.pitch = std::min({100, byWidth, byHeight, byAnchorX, byAnchorY});
    }
    const double D = w.pitch;
    if (w.anchorX == 0) w.anchorX = std::clamp(std::round(320 + (C - 1) * D / 2), 370.0, 495.0);
    if (w.anchorY == 0) w.anchorY = std::clamp(std::round(612 + (R - 1) * D / 2), 618.0, 893.0);
}

namespace {


// Tells whether the block lies on the grid and shares no cell with the others. The index in
// `except` is skipped so that a block being moved may overlap the cells it is leaving.
bool cellsFree(const LevelSource& lv, const SourceBlock& b, int except) {
    for (int k = 0; k < b.length; ++k) {
        const int c = b.axis == kHorizontal ? b.column + k : b.column, r = b.axis == kVertical ? b.row + k : b.row;
        if (c < 0 || r < 0 || c >= lv.columns || r >= lv.rows) return false;
        for (int j = 0; j < static_cast<int>(lv.blocks.size()); ++j) {
            if (j == except) continue;
            const SourceBlock& o = lv.blocks[j];
            for (int m = 0; m < o.length; ++m) {
                const int oc = o.axis == kHorizontal ? o.column + m : o.column, orow = o.axis == kVertical ? o.row + m : o.row;
                if (oc == c && orow == r) return false;
            }
        }
    }
    return true;
}

// Fills `out` with uncoloured blocks that do not overlap. Fixed shapes are taken as given, without
// a fit test, and only an axis of 0 is drawn at random. Otherwise blocks are thrown at random
// cells, and false means the 2000 throws ran out before the wished number fitted.
bool placeBlocks(const LevelWish& w, Rng& rng, std::vector<SourceBlock>& out) {
    const int C = w.columns, R = w.rows;
    std::vector<int> owner(C * R, 0);
    auto fits = [&](int c, int r, int len, int axis) {
        for (int k = 0; k < len; ++k) {
            const int cc = axis == kHorizontal ? c + k : c, rr = axis == kVertical ? r + k : r;
            if (cc >= C || rr >= R || owner[rr * C + cc]) return false;
        }
        return true;
    };
    auto mark = [&](const SourceBlock& b, int id) {
        for (int k = 0; k < b.length; ++k) {
            const int cc = b.axis == kHorizontal ? b.column + k : b.column;
            const int rr = b.axis == kVertical ? b.row + k : b.row;
            owner[rr * C + cc] = id;
        }
    };
    out.clear();
    if (!w.shapes.empty()) {
        for (const FixedShape& s : w.shapes) {
            SourceBlock b;
            b.column = s.column;
            b.row = s.row;
            b.length = s.length;
            b.axis = s.axis ? s.axis : (rng.chance(50) ? kVertical : kHorizontal);
            out.push_back(b);
        }
        return true;
    }
    const int total = w.weightSingle + w.weightDouble + w.weightTriple;
    for (int tries = 0; static_cast<int>(out.size()) < w.blocks && tries < 2000; ++tries) {
        const int pick = rng.below(total);
        // The weights cut the range of the draw into three parts: with 5, 3 and 2, draws 0 to 4
        // give length 1, 5 to 7 give length 2, and 8 or 9 give length 3.
        const int len = pick < w.weightSingle ? 1 : pick < w.weightSingle + w.weightDouble ? 2 : 3;
        const int axis = rng.chance(50) ? kVertical : kHorizontal;
        const int c = rng.below(C), r = rng.below(R);
        if (!fits(c, r, len, axis)) continue;
        SourceBlock b;
        b.column = c;
        b.row = r;
        b.length = len;
        b.axis = axis;
        // Ids start at 1 because 0 marks a free cell in `owner`.
        mark(b, static_cast<int>(out.size()) + 1);
        out.push_back(b);
    }
    return static_cast<int>(out.size()) == w.blocks;
}


// The fewest swipes once one block is gone. Keys and chains are cleared from the rest, since the
// removed block may have held a key the chains wait for. A board without a plan counts as 1000,
// which makes the caller's saving negative, so it never looks like a gain.
int bestWithout(const LevelSource& lv, int removed, const SolveLimits& limits) {
    LevelSource copy = lv;
    copy.blocks.erase(copy.blocks.begin() + removed);
    for (SourceBlock& b : copy.blocks) b.key = false, b.chains = 0;  // the bomb delivers keys too
    Board board(copy);
    Solution s = solve(board, board.initial(), limits);
    return s.solved ? s.moves() : 1000;
}

// The largest number of blocks touching any one column or row. A block counts once in its own lane
// and once in each lane it lies across: a horizontal block of length 3 from column 2 adds one to
// columns 2, 3 and 4 and one to its row.
int blocksOnBusiestLane(const LevelSource& lv) {
    int best = 0;
    for (int c = 0; c < lv.columns; ++c) {
        int n = 0;
        for (const SourceBlock& b : lv.blocks)
            n += b.axis == kVertical ? b.column == c : (c >= b.column && c < b.column + b.length);
        best = std::max(best, n);
    }
    for (int r = 0; r < lv.rows; ++r) {
        int n = 0;
        for (const SourceBlock& b : lv.blocks)
            n += b.axis == kHorizontal ? b.row == r : (r >= b.row && r < b.row + b.length);
        best = std::max(best, n);
    }
    return best;
}



// Builds random boards under the wish and changes them one piece at a time.
struct Maker {
    // Wish and random numbers are borrowed from generateLevel and must outlive the Maker. Sharing
    // one generator keeps all draws in a single sequence.
    const LevelWish& w;
    Rng& rng;
    std::vector<int> palette;

    // The budget of 1 is only a start: generateLevel sets the real one when the fewest plan is
    // known. The scale follows the pitch, so a pitch of 58 gives 0.58.
    LevelSource blank() const {
        LevelSource lv;
        lv.file = sourceFileName(w.level);
        lv.level = w.level;
        lv.title = w.title;
        lv.columns = w.columns;
        lv.rows = w.rows;
        lv.anchorX = w.anchorX;
        lv.anchorY = w.anchorY;
        lv.pitch = w.pitch;
        lv.scale = w.pitch / 100.0;
        lv.moves = 1;
        return lv;
    }

    // An empty list falls back to the first palette colour, so the palette must never be empty.
    // The colour may then suit neither end of the lane, and it is left to judge to turn such a
    // board down.
    int pick(const std::vector<int>& from) { return from.empty() ? palette[0] : from[rng.below(static_cast<int>(from.size()))]; }

    // A colour one end of the block's lane accepts; with `tricky`, one only that end accepts.
    void colourBlock(LevelSource& lv, int i) {
        Board ring(lv);
        const SourceBlock& b = lv.blocks[i];
        const int e1 = ring.laneEnd(i, b.axis == kVertical ? kUp : kRight);
        const int e2 = ring.laneEnd(i, b.axis == kVertical ? kDown : kLeft);
        std::vector<int> any, only;
        // If one end accepts only colour 2 and the other accepts 2 and 5, then `any` holds both
        // and `only` holds 5, the colour that forces the player to one end.
        for (int c : palette) {
            const bool a1 = ring.accepts(e1, c), a2 = ring.accepts(e2, c);
            if (a1 || a2) any.push_back(c);
            if (a1 != a2) only.push_back(c);
        }
        lv.blocks[i].colour = pick((!only.empty() && rng.chance(w.trickyPercent)) ? only : any);
    }

    // Colours lane by lane: parallel blocks cannot pass each other, so the first few leave by
    // the near end and the rest by the far end.
    void colourLanes(LevelSource& lv) {
        // One ring serves the whole pass, because only block colours change here while cutters and
        // positions stay. Cutters must therefore have their colours before this is called.
        Board ring(lv);
        const int C = lv.columns, R = lv.rows;
        for (int axis : {kVertical, kHorizontal}) {
            for (int lane = 0; lane < (axis == kVertical ? C : R); ++lane) {
                std::vector<std::pair<int, int>> inLane;
                for (size_t i = 0; i < lv.blocks.size(); ++i) {
                    const SourceBlock& b = lv.blocks[i];
                    if (b.axis == axis && (axis == kVertical ? b.column : b.row) == lane)
                        inLane.push_back({axis == kVertical ? b.row : b.column, static_cast<int>(i)});
                }
                std::sort(inLane.begin(), inLane.end());
                const int n = static_cast<int>(inLane.size());
                // The split runs from 0 to n inclusive. With three blocks in the lane, a split of
                // 1 sends the first to the near end and the other two to the far end, while 0 or 3
                // sends all of them the same way.
                const int split = rng.below(n + 1);
                for (int j = 0; j < n; ++j) {
                    const int i = inLane[j].second;
                    const int near = ring.laneEnd(i, axis == kVertical ? kUp : kRight);
                    const int far = ring.laneEnd(i, axis == kVertical ? kDown : kLeft);
                    const int exit = j < split ? near : far, other = j < split ? far : near;
                    std::vector<int> any, only;
                    for (int c : palette) {
                        if (!ring.accepts(exit, c)) continue;
                        any.push_back(c);
                        if (!ring.accepts(other, c)) only.push_back(c);
                    }
                    lv.blocks[i].colour = pick((!only.empty() && rng.chance(w.trickyPercent)) ? only : any);
                }
            }
        }
    }

    void finish(LevelSource& lv) {
        const int C = lv.columns;
        // Puts the blocks in reading order, then names them afresh by position: the first 26 are a
        // to z, the next are a1, b1 and so on. Indices into the block list taken before this call
        // no longer hold after it.
        std::stable_sort(lv.blocks.begin(), lv.blocks.end(), [C](const SourceBlock& a, const SourceBlock& b) {
            return a.row * C + a.column < b.row * C + b.column;
        });
        for (size_t i = 0; i < lv.blocks.size(); ++i)
            lv.blocks[i].id = std::string(1, char('a' + i % 26)) + (i >= 26 ? std::to_string(i / 26) : "");
    }

    // Builds a whole board in a fixed order: blocks, cutters, block colours, chains and keys,
    // robots. Colours come after cutters because they are chosen from what the lane ends accept.
    // False means the blocks did not fit; a true result is still unjudged and may break a rule or
    // have no plan.
    bool randomBoard(LevelSource& lv) {
        lv = blank();
        if (!placeBlocks(w, rng, lv.blocks)) return false;
        lv.machines.assign(lv.machineCount(), {});
        for (SourceMachine& m : lv.machines) m.colour = pick(palette);
        // A palette of one colour must be kept out, since the inner loop redraws until the second
        // colour differs from the first and would never end. The 100 tries bound the search for
        // plain slots, so a board can end with fewer two-colour cutters than wished.
        for (int k = 0, tries = 0; k < w.twoColourMachines && palette.size() > 1 && tries < 100; ++tries) {
            SourceMachine& m = lv.machines[rng.below(lv.machineCount())];
            if (m.second) continue;
            do m.second = pick(palette);
            while (m.second == m.colour);
            ++k;
        }
        colourLanes(lv);
        // Needs one more block than there are chains: the shuffled order gives the chains to the
        // first block and one key each to the following ones, so no block has both. With too few
        // blocks the board gets neither.
        if (w.chains > 0 && static_cast<int>(lv.blocks.size()) > w.chains) {
            std::vector<int> order(lv.blocks.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
            for (int i = static_cast<int>(order.size()) - 1; i > 0; --i) std::swap(order[i], order[rng.below(i + 1)]);
            lv.blocks[order[0]].chains = w.chains;
            for (int k = 1; k <= w.chains; ++k) lv.blocks[order[k]].key = true;
        }
        // Robots walk part of a side, from a start towards an end, one per side.
        std::vector<int> sides = {kTop, kRightSide, kBottom, kLeftSide};
        for (int i = 3; i > 0; --i) std::swap(sides[i], sides[rng.below(i + 1)]);
        const auto split = lv.splitCounts();
        for (int k = 0; k < std::min(w.robots, 4); ++k) {
            const int side = sides[k];
            // The split counts are running totals, so a side's slots start one after the previous
            // side's total. With totals of 5 and 11 the second side has slots 6 to 11; `a` falls
            // in 6 to 10 and `b` in a + 1 to 11, which keeps the walk at least one slot long.
            const int first = side == kTop ? 1 : split[side - 2] + 1, last = split[side - 1];
            const int a = first + rng.below(last - first);
            const int b = a + 1 + rng.below(last - a);
            const bool upward = side == kTop || side == kRightSide;
            lv.robots.push_back({side, upward ? a : b, upward ? b : a, 0});
        }
        finish(lv);
        return true;
    }

    // One small change: a block moved or turned, a block or a slot recoloured, a key moved.
    void mutate(LevelSource& lv) {
        // The change may leave the board as it was or make it unsound, so callers pass a copy and
        // judge it before keeping it. The sixth kind, which moves keys and chains, is drawn only
        // when the wish has chains.
        const int n = static_cast<int>(lv.blocks.size());
        const int kind = rng.below(w.chains > 0 ? 6 : 5);
        if ((kind == 0 || kind == 1) && w.shapes.empty()) {
            const int i = rng.below(n);
            for (int tries = 0; tries < 30; ++tries) {
                SourceBlock b = lv.blocks[i];
                b.axis = rng.chance(50) ? kVertical : kHorizontal;
                b.column = rng.below(lv.columns);
                b.row = rng.below(lv.rows);
                if (!cellsFree(lv, b, i)) continue;
                lv.blocks[i] = b;
                // The block now faces other lane ends, so its old colour may fit neither of them.
                colourBlock(lv, i);
                break;
            }
        } else if (kind == 2 || kind == 0 || kind == 1) {
            colourBlock(lv, rng.below(n));
        } else if (kind == 3) {
            SourceMachine& m = lv.machines[rng.below(lv.machineCount())];
            m.colour = pick(palette);
            // Keeps the two colours of a cutter different. With a palette of 4 and 2, a cutter
            // whose second colour is 4 and which is recoloured to 4 gets 2 as its second. With a
            // palette of one colour no other exists, and the next line makes the cutter plain.
            if (m.second == m.colour) m.second = m.colour == palette[0] && palette.size() > 1 ? palette[1] : palette[0];
            if (m.second == m.colour) m.second = 0;
        } else if (kind == 4) {
            const int i = rng.below(n);
            SourceBlock b = lv.blocks[i];
            // Only a block of length 1 can turn on the spot without taking cells it did not hold.
            if (b.length == 1 && (w.shapes.empty() || w.shapes[0].axis == 0)) {
                b.axis = b.axis == kVertical ? kHorizontal : kVertical;
                lv.blocks[i] = b;
                colourBlock(lv, i);
            }
        } else {
            // Hand a key, or the chains, to another block.
            const int i = rng.below(n), j = rng.below(n);
            // A key goes only to a block with neither key nor chains, and chains only to a block
            // without a key. So no block ends up locked with a key of its own, and the number of
            // keys stays equal to the number of chains.
            if (i != j && lv.blocks[i].key && !lv.blocks[j].key && !lv.blocks[j].chains) std::swap(lv.blocks[i].key, lv.blocks[j].key);
            else if (i != j && lv.blocks[i].chains && !lv.blocks[j].key) std::swap(lv.blocks[i].chains, lv.blocks[j].chains);
        }
        finish(lv);
    }
};

// The verdict on one board. The other figures count only when `sound` is true; otherwise `why`
// gives the reason, which generateLevel tallies. In the score an extra swipe weighs 100 and each
// cut open at the start takes 1 off: 3 extra with 4 cuts gives 296, ahead of 2 extra with none at
// 200.
struct Judged {
    bool sound = false;
    int extra = 0;
    int cuttableAtStart = 0;
    std::string why;
    int score() const { return extra * 100 - cuttableAtStart; }
};

// Plans longer than one swipe per block plus `maxExtra` are not searched: such a board is no
// use, and proving that a board has no short plan is cheap while proving it has none is not.
Judged judge(const LevelSource& lv, const SolveLimits& limitsIn, int maxExtra, int maxFewest) {
    // The solver comes last, after the tests that need no search, because most of the cost lies
    // there. The first test that fails decides the reason.
    SolveLimits limits = limitsIn;
    limits.maxMoves = static_cast<int>(lv.blocks.size()) + maxExtra;
    Judged j;
    if (auto problems = checkLevelSource(lv); !problems.empty()) {
        j.why = "rule: " + problems.front().reason.substr(0, 40);
        return j;
    }
    // Every level mirrors onto its own grid, whether or not the game ever shows it mirrored.
    double lo = 1e9, hi = -1e9;
    for (const Offset& o : blockOffsets(lv)) lo = std::min(lo, o.a), hi = std::max(hi, o.a);
    // With 7 columns the lowest and highest offsets must add up to -6: 0 and -6 pass, as do -1 and
    // -5, but 0 and -5 do not.
    if (lo + hi != -(lv.columns - 1)) {
        j.why = "blocks not centred on the grid";
        return j;
    }
    if (!untrueTitleWords(lv).empty()) {
        j.why = "title names what the board lacks";
        return j;
    }
    Board board(lv);
    if (board.isDeadEnd(board.initial())) {
        j.why = "dead lane";
        return j;
    }
    if (board.holdEachOther(board.initial())) {
        j.why = "blocks hold each other";
        return j;
    }
    Solution s = solve(board, board.initial(), limits);
    // The plan must be proven the fewest, since the extra swipes, the budget and the scores are
    // all counted from its length. `unsolvable` here speaks only of plans within the shortened
    // move limit.
    if (!s.solved || !s.optimal) {
        j.why = s.unsolvable ? "no plan short enough" : "search cut off";
        return j;
    }
    if (s.moves() > maxFewest) {
        j.why = "plan too long for a phone";
        return j;
    }
    j.sound = true;
    // Swipes beyond one per block: 9 blocks and a plan of 12 give 3.
    j.extra = s.moves() - static_cast<int>(lv.blocks.size());
    for (const Move& m : board.usefulMoves(board.initial()))
        if (board.apply(board.initial(), m)->consumed) ++j.cuttableAtStart;
    return j;
}

}  // namespace

// Each restart finds a sound random board, climbs by small changes, climbs again if a trap or an
// idea is wished for, and then has to pass the remaining filters to become a candidate; the best
// score wins. The seed fixes the draws, but the time limit can stop the search at a different
// point, so a run that hits it need not repeat.
GenerateResult generateLevel(const LevelWish& wishIn, const SolveLimits& limits) {
    LevelWish w = wishIn;
    placeOnCanvas(w);
    GenerateResult result;
    // The seed is multiplied before the level is added so that neighbours do not meet: by a plain
    // sum, seed 1 of level 12 would draw the same boards as seed 2 of level 11.
    Rng rng(w.seed * 0x100000001B3ull + static_cast<uint64_t>(w.level));
    SolveLimits quick = limits;
    quick.maxNodes = std::min<uint64_t>(limits.maxNodes, 300'000);
    Maker maker{w, rng, {1, 2, 3, 4, 5, 6}};
    // Shuffled before it is cut, so a board of few colours does not get the same ones each time.
    // The clamp keeps at least one colour, which pick relies on.
    for (int i = 5; i > 0; --i) std::swap(maker.palette[i], maker.palette[rng.below(i + 1)]);
    maker.palette.resize(std::clamp(w.colours, 1, 6));

    struct Kept {
        LevelSource level;
        LevelReport report;
        double score;
        LevelQuality quality;
    };
    std::vector<Kept> kept;
    std::optional<LevelSource> closest;  // the hardest sound board short of the wish
    Judged closestJudged;
    int boards = 0;
    const auto started = std::chrono::steady_clock::now();
    // Asked between boards and never during a solve, so a run can go past its time by the work in
    // hand.
    auto late = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > w.seconds;
    };
    for (int restart = 0; restart < w.attempts && static_cast<int>(kept.size()) < w.candidates && !late(); ++restart) {
        // A sound random start...
        LevelSource current;
        Judged now;
        for (int t = 0; t < 200 && !now.sound && !late(); ++t) {
            ++boards;
            if (!maker.randomBoard(current)) {
                ++result.rejected["placement"];
                continue;
            }
            now = judge(current, quick, w.maxExtra, w.maxFewest);
            if (!now.sound) ++result.rejected[now.why];
        }
        if (!now.sound) continue;
        // ...then climb towards the wished number of extra swipes, one change at a time.
        for (int step = 0; step < w.climbSteps && now.extra < w.maxExtra && !late(); ++step) {
            LevelSource next = current;
            maker.mutate(next);
            ++boards;
            Judged j = judge(next, quick, w.maxExtra, w.maxFewest);
            if (!j.sound) {
                ++result.rejected[j.why];
                continue;
            }
            // An equal score is accepted, which lets the climb drift across boards of the same
            // worth instead of stopping at the first one.
            if (j.extra > w.maxExtra || j.score() < now.score()) continue;
            current = std::move(next);
            now = j;
        }
        // A wish for a trap or an idea lets a board with too few extra swipes go on, because the
        // second climb may still raise them.
        if (now.extra < w.minExtra && !w.wantTrap && !w.asksForIdea()) {
            ++result.rejected["extra swipes " + std::to_string(now.extra)];
            // Kept aside: the hardest board short of the wish, should nothing meet it.
            if (!closest || now.score() > closestJudged.score()) closest = current, closestJudged = now;
            continue;
        }
        if (w.eaterHelps && blocksOnBusiestLane(current) < 4) {
            ++result.rejected["no busy lane"];
            continue;
        }
        Board board(current);
        const int best = now.extra + static_cast<int>(current.blocks.size());
        if (w.bombHelps) {
            int saving = 0;
            for (size_t i = 0; i < current.blocks.size(); ++i)
                saving = std::max(saving, best - bestWithout(current, static_cast<int>(i), quick));
            // A block costs at least its own swipe, so saving one is nothing special. Some block
            // must save two, such as a plan of 12 that falls to 10 without it.
            if (saving < 2) {
                ++result.rejected["bomb saves little"];
                continue;
            }
        }
        // Must be set before the probes and measureLevel, which judge the level with its budget.
        current.moves = best + w.slack;
        double trapBonus = 0;
        LevelQuality quality;
        if (w.wantTrap || w.asksForIdea()) {
            // Towards an idea and a trap, keeping the wished number of extra swipes.
            QualityOptions qo;
            qo.playouts = 24;
            qo.seed = w.seed;
            qo.limits.maxNodes = 60'000;
            qo.bestLimits = quick;
            // The climb follows the dearest tempting cut along the plan (a trap shows as a cut
            // that costs more than the slack); the kept board is then played out in full.
            auto probeScore = [&](const LevelSource& lv, int* deepTraps) {
                // An idea of 100, a worst trap cost of 3, a worst cost of 4, two traps and one
                // deep trap add up to 100 + 30 + 8 + 6 + 5 = 149. A board without a proven plan
                // gets -1.
                Board b(lv);
                Solution best = solve(b, b.initial(), quick);
                if (!best.solved || !best.optimal) return -1.0;
                TrapProbe p = probeTraps(b, best.plan, lv.moves, 10, qo);
                if (deepTraps) *deepTraps = p.deepTraps;
                // An idea outweighs any trap: natural play that never wins, or for a breather,
                // natural play that wins within the budget.
                double idea = 0;
                if (w.asksForIdea()) {
                    const NaturalResult nat = naturalOnly(b);
                    if (w.wantIdea) idea = nat.wins ? 0 : 100;
                    else idea = nat.wins && nat.fewest <= lv.moves ? 100 : 0;
                }
                return idea + p.worstTrapCost * 10.0 + p.worstCost * 2.0 + std::min(p.traps, 4) * 3.0 +
                       std::min(p.deepTraps, 4) * 5.0;
            };
            int deepTraps = 0;
            double score = probeScore(current, &deepTraps);
            for (int step = 0; step < w.trapSteps && (deepTraps < 2 || (w.wantIdea && score < 100)) && !late(); ++step) {
                LevelSource next = current;
                maker.mutate(next);
                ++boards;
                Judged j = judge(next, quick, w.maxExtra, w.maxFewest);
                // The floor follows the board up to the wish: with a minimum of 4 and a board at
                // 2, a change may not go below 2; once the board reaches 5 the floor is 4.
                if (!j.sound || j.extra < std::min(w.minExtra, now.extra)) continue;
                // The fewest plan may have changed length, so the budget is set again before the
                // probe reads it.
                next.moves = j.extra + static_cast<int>(next.blocks.size()) + w.slack;
                int d2 = 0;
                const double s2 = probeScore(next, &d2);
                if (s2 < score) continue;
                current = std::move(next);
                now = j;
                score = s2;
                deepTraps = d2;
            }
            // Judged as the shipped levels are measured (level_solver --quality's own playouts).
            QualityOptions shipped;
            shipped.bestLimits = quick;
            quality = measureLevel(current, shipped);
            if (w.wantTrap && !quality.hasTrap()) {
                ++result.rejected[w.wantIdea ? (quality.hasIdea() ? "no trap (an idea)" : "no trap, no idea") : "no trap"];
                continue;
            }
            if (w.wantIdea && (!quality.hasIdea() || quality.idea.ideas < w.minIdeas || quality.idea.ideas > w.maxIdeas)) {
                ++result.rejected[!quality.hasIdea() ? "no idea" : quality.idea.ideas < w.minIdeas ? "too few ideas" : "too many ideas"];
                continue;
            }
            if (w.breather && !quality.isBreather()) {
                ++result.rejected["breather with an idea"];
                continue;
            }
            if (quality.lookAheadRate() < w.lookAheadMin || quality.lookAheadRate() > w.lookAheadMax) {
                ++result.rejected["look-ahead player's wins out of range"];
                continue;
            }
            // Replaces the climb's score with one from the full measurement. A deep trap that also
            // counts as a trap, with a greedy rate of 0.25, gives 100 + 80 + 40 - 15 = 205, and so
            // a bonus of 20.5.
            score = (quality.hasDeepTrap() ? 100.0 : 0.0) + (quality.hasTrap() ? 80.0 : 0.0) +
                    (quality.greedyRate() <= 0.5 ? 40.0 : 0.0) - 60.0 * quality.greedyRate();
            trapBonus = score / 10.0;
        }
        LevelReport report = analyseLevel(current, quick);
        if (!report.best.optimal || !report.firstMovesExact) {
            ++result.rejected["first moves cut off"];
            continue;
        }
        // A two-colour cutter that the fewest plan never cuts at teaches nothing.
        if (w.twoColourMachines > 0 && !unusedTwoColourCutters(current, quick).empty()) {
            ++result.rejected["two-colour cutter unused"];
            continue;
        }
        // The share of first swipes that still win, where less is better; a board with no first
        // swipes counts as 1, the worst. Going from 1 to 0 is worth two extra swipes in the score.
        const double share = report.firstMoves ? double(report.winningFirstMoves) / report.firstMoves : 1.0;
        kept.push_back({current, report, now.extra * 1.0 - share * 2.0 + trapBonus, quality});
    }
    result.tried = boards;
    if (kept.empty() && closest && w.acceptEasier) {
        // This board was set aside before its budget was worked out, so it is set here. The
        // failure text is filled in as well as the level, so a caller must look at the level to
        // know whether a board came back.
        closest->moves = closestJudged.extra + static_cast<int>(closest->blocks.size()) + w.slack;
        LevelReport report = analyseLevel(*closest, quick);
        if (report.best.optimal) {
            result.level = *closest;
            result.report = report;
            result.tried = boards;
            result.failure = "kept a board with " + std::to_string(closestJudged.extra) + " extra swipes, fewer than wished";
            if (w.titleFromBoard) result.level->title = titleFromBoard(*result.level, w.breather);
            return result;
        }
    }
    if (kept.empty()) {
        result.failure = "no candidate met the wish in " + std::to_string(boards) + " boards";
        return result;
    }
    // Of equal scores the earliest candidate is taken.
    auto top = std::max_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.score < b.score; });
    result.level = top->level;
    result.report = top->report;
    // Without a wish for a trap or an idea the board was never measured, and these figures are
    // just those of an empty LevelQuality.
    result.trap = top->quality.hasTrap();
    result.deepTrap = top->quality.hasDeepTrap();
    result.greedyRate = top->quality.greedyRate();
    result.ideas = top->quality.idea.ideas;
    result.lookAheadRate = top->quality.lookAheadRate();
    if (w.titleFromBoard) result.level->title = titleFromBoard(*result.level, w.breather);
    return result;
}

}  // namespace levels
