// Seeded playouts over the cell model, and the searches that tell a lost position from a won one.
#include "tools/levels/quality.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <set>
#include <unordered_map>

#include "tools/levels/generator.h"

namespace levels {

namespace {

// Fewest swipes from positions, remembered: either exact, or only "more than `above`".
class Oracle {
public:
    // The board is held by reference and must outlive the oracle; the limits are copied.
    Oracle(const Board& board, const SolveLimits& limits) : board_(board), limits_(limits) {}

    // Distance from `s` if it is at most `cap`; cap + 1 when it is more; -1 when cut off.
    int within(const State& s, int cap, int& unknown) {
        if (board_.isWon(s)) return 0;
        auto it = known_.find(s);
        if (it != known_.end()) {
            // An answer is stored per position, not per cap, so one search can serve later
            // questions with other caps. An exact distance above the cap, or a proof that reaches
            // at least the cap, both answer cap + 1 without searching.
            if (it->second.exact >= 0 && it->second.exact <= cap) return it->second.exact;
            if (it->second.exact >= 0 || it->second.above >= cap) return cap + 1;
        }
        SolveLimits l = limits_;
        l.maxMoves = std::max(cap, 0);
        Solution sol = solve(board_, s, l);
        Entry& e = known_[s];
        if (sol.solved && sol.optimal) {
            e.exact = sol.moves();
            // solve() does not hold its first depth bound against maxMoves, so a plan can come
            // back longer than the cap. With cap 3 and a plan of 5, the exact 5 is remembered and
            // 4 is returned.
            return e.exact <= cap ? e.exact : cap + 1;
        }
        if (sol.unsolvable) {
            // Unsolvable here means no plan within the cap, so only that much is recorded; a later
            // call with a larger cap searches again.
            e.above = std::max(e.above, cap);
            return cap + 1;
        }
        // A cut-off search proves nothing: the entry gains no knowledge, and asking again repeats
        // the search.
        ++unknown;
        return -1;
    }

private:
    struct Entry {
        int exact = -1;
        int above = -1;  // proven: no plan of this many swipes or fewer
    };
    const Board& board_;
    SolveLimits limits_;
    std::unordered_map<State, Entry, StateHash> known_;
};

// The seed of one playout: the same numbers everywhere for a seed, a board, a player, a game.
uint64_t playoutSeed(uint64_t seed, uint64_t board, int player, int game) {
    // Player 0 is the greedy one, 1 the random one and 2 the look-ahead one; changing these
    // numbers or this mixing changes the measured rates.
    Rng mix(seed * 0x100000001B3ull + board * 7919u + static_cast<uint64_t>(player) * 104729u);
    // Games 0 and 7 skip the same number of draws; the final xor with the game number keeps their
    // seeds apart.
    for (int i = 0; i < game % 7; ++i) mix.next();
    return mix.next() ^ static_cast<uint64_t>(game) * 0x9E3779B97F4A7C15ull;
}

// Start and end may come in either order and both count: a robot going from 9 to 5 passes machines
// 5 to 9.
bool robotWalksPast(const LevelSource& lv, int machine) {
    for (const SourceRobot& r : lv.robots)
        if (machine >= std::min(r.start, r.end) && machine <= std::max(r.start, r.end)) return true;
    return false;
}

}  // namespace

uint64_t boardFingerprint(const LevelSource& lv) {
    // FNV-1a over what the cell model plays: the grid, the ring's cutters and the blocks.
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&](int v) {
        // Bytes are taken low first by shifting, so the hash does not depend on the machine's byte
        // order.
        for (int i = 0; i < 4; ++i) h = (h ^ ((static_cast<uint32_t>(v) >> (8 * i)) & 0xFFu)) * 0x100000001B3ull;
    };
    add(lv.columns);
    add(lv.rows);
    for (const SourceMachine& m : lv.machines) add(m.colour), add(m.second);
    for (const SourceBlock& b : lv.blocks) add(b.column), add(b.row), add(b.length), add(b.axis), add(b.colour), add(b.key), add(b.chains);
    return h;
}

// Solves the level first, replays that plan to see what it uses, then tries the first swipes, and
// last runs the seeded players. Counts that depend on a position being lost go through one shared
// oracle.
LevelQuality measureLevel(const LevelSource& lv, const QualityOptions& o) {
    LevelQuality q;
    q.level = lv.level;
    q.budget = lv.moves;
    Board board(lv);
    const Solution best = solve(board, board.initial(), o.bestLimits);
    q.solved = best.solved;
    q.optimal = best.optimal;
    q.fewest = best.solved ? best.moves() : 0;
    // Without a plan the rest stays at its defaults; playouts is still 0, so the rates read 0 as
    // well.
    if (!best.solved) return q;

    // What the fewest plan uses.
    State s = board.initial();
    for (const Move& m : best.plan) {
        auto r = board.apply(s, m);
        if (r->consumed) {
            // Machine and block numbers are 1-based while the vector and board.block() count from
            // 0, hence the two subtractions.
            const SourceMachine& mc = lv.machines[r->machine - 1];
            if (mc.second) ++q.plan.twoColourCuts;
            if (board.block(m.block - 1).key) ++q.plan.keyCuts;
            if (robotWalksPast(lv, r->machine)) ++q.plan.waits;
        }
        s = r->state;
    }

    auto tell = [&](const char* what) {
        if (o.stage) o.stage(what, q);
    };
    tell("first swipes");
    Oracle oracle(board, o.limits);
    // Lost: no win within the swipes left (1), won (0), or the search was cut off (-1).
    auto lost = [&](const State& st, int used) {
        const int left = q.budget - used;
        const int d = oracle.within(st, left, q.unknown);
        // The oracle answers left + 1 for "more than left". With a budget of 12 and one swipe
        // used, left is 11: a distance of 9 is won, 12 is lost.
        return d < 0 ? -1 : d > left ? 1 : 0;
    };
    // A lost position is lost deeply when even `deepExtra` swipes more do not win it.
    auto deep = [&](const State& st, int used) {
        const int cap = q.budget - used + o.deepExtra;
        // Only a proven cap + 1 counts, so a cut-off search is not deep. With budget 12, one swipe
        // used and deepExtra 5, the cap is 16.
        return oracle.within(st, cap, q.unknown) == cap + 1;
    };

    // Every first swipe.
    for (const Move& m : board.usefulMoves(board.initial())) {
        ++q.firstMoves;
        const State after = board.apply(board.initial(), m)->state;
        const int l = lost(after, 1);
        // A cut-off search lands in neither count, so firstMoves can exceed the winning and fatal
        // swipes together.
        if (l == 1) {
            ++q.fatalFirst;
            q.deepFirst += deep(after, 1);
        } else if (l == 0) {
            ++q.winningFirstMoves;
        }
    }

    tell("idea");
    q.idea = ideaCount(board, q.budget, o.ideaLimits);
    tell("natural swipes");
    q.natural = naturalOnly(board);
    tell("look-ahead player");
    // Seeded by the board, not its number: a board moved to another level measures the same.
    const uint64_t fingerprint = boardFingerprint(lv);
    for (int game = 0; game < o.playouts; ++game) {
        // A fresh generator per game keeps game n the same however many playouts are asked for.
        Rng rng(playoutSeed(o.seed, fingerprint, 2, game));
        q.lookAheadWins += lookAheadGame(board, q.budget, rng);
    }

    // Playouts; a lost game is searched back for the swipe that lost it (being lost only grows
    // along a game, so a bisection finds it).
    tell("greedy and random players");
    // Shared by both players and all their games, so a losing cut met many times is counted once.
    std::set<std::pair<size_t, int>> fatal;
    q.playouts = o.playouts;
    for (int player = 0; player < 2; ++player) {
        const bool greedy = player == 0;
        for (int game = 0; game < o.playouts; ++game) {
            Rng rng(playoutSeed(o.seed, fingerprint, player, game));
            // line[i] is the position after i swipes and moves[i] leads from line[i] to line[i +
            // 1], so line is one longer than moves.
            std::vector<State> line{board.initial()};
            std::vector<Move> moves;
            std::vector<bool> cuts;
            while (!board.isWon(line.back()) && static_cast<int>(moves.size()) < q.budget) {
                const std::vector<Move> all = board.usefulMoves(line.back());
                if (all.empty()) break;
                // Counts the cuts at the head of the list and stops at the first swipe that cuts
                // nothing, so it relies on usefulMoves listing cuts before other swipes. The
                // greedy player draws from this head; the random player draws from the whole list.
                int cutting = 0;
                const uint64_t occ = board.occupancy(line.back());
                while (cutting < static_cast<int>(all.size()) && board.apply(line.back(), all[cutting], occ)->consumed) ++cutting;
                const int pick = greedy && cutting > 0 ? rng.below(cutting) : rng.below(static_cast<int>(all.size()));
                moves.push_back(all[pick]);
                cuts.push_back(pick < cutting);
                line.push_back(board.apply(line.back(), all[pick], occ)->state);
            }
            if (board.isWon(line.back())) {
                (greedy ? q.greedyWins : q.randomWins) += 1;
                continue;
            }
            // line[0] is winnable and the end is lost: find the first lost position.
            int lo = 0, hi = static_cast<int>(line.size()) - 1;
            bool known = true;
            // Keeps line[lo] winnable and line[hi] lost until they are neighbours. For a 12-swipe
            // game the first probe is line[6], asked with 6 swipes used; if it is lost, hi becomes
            // 6, else lo does.
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                const int l = lost(line[mid], mid);
                if (l < 0) {
                    known = false;
                    break;
                }
                (l == 1 ? hi : lo) = mid;
            }
            // moves[hi - 1] is the swipe that lost the game. It is dropped when a search was cut
            // off, or when it was no cut, since this tally is of cuts alone.
            if (!known || !cuts[hi - 1]) continue;
            // The position before the swipe plus the swipe itself; block * 8 leaves room for the
            // direction, so block 3 with direction 2 gives 26.
            const std::pair<size_t, int> key{StateHash{}(line[hi - 1]), moves[hi - 1].block * 8 + moves[hi - 1].direction};
            if (fatal.insert(key).second) {
                ++q.fatalCuts;
                q.deepCuts += deep(line[hi], hi);
            }
        }
    }
    return q;
}

// Expects `plan` to be a fewest plan from the initial position: costs are measured against its
// remaining length.
TrapProbe probeTraps(const Board& board, const std::vector<Move>& plan, int budget, int positions,
                     const QualityOptions& o) {
    TrapProbe probe;
    Oracle oracle(board, o.limits);
    int unknown = 0;
    const int fewest = static_cast<int>(plan.size());
    const int slack = budget - fewest;
    // One more than the largest cost that is not deep. A plan of 10 with budget 12 and deepExtra 5
    // has slack 2 and cap 8, so 8 already means deep.
    const int cap = slack + o.deepExtra + 1;
    State s = board.initial();
    for (int step = 0; step < std::min(positions, fewest); ++step) {
        const int left = fewest - step;  // the plan's own rest
        const uint64_t occ = board.occupancy(s);
        for (const Move& m : board.usefulMoves(s)) {
            // The plan's own swipe costs nothing by definition.
            if (m == plan[step]) continue;
            auto r = board.apply(s, m, occ);
            const int d = oracle.within(r->state, left - 1 + cap, unknown);
            if (d < 0) continue;
            // With 7 swipes left in the plan, 6 should remain after a good swipe; a distance of 9
            // costs 3, which is a trap at slack 2 but not a deep one. A distance beyond the search
            // cap is cut down to cap.
            const int cost = std::min(d - (left - 1), cap);
            probe.worstCost = std::max(probe.worstCost, cost);
            // A trap: a first swipe, or a cut later on, that costs more than the slack.
            if (step > 0 && !r->consumed) continue;
            probe.worstTrapCost = std::max(probe.worstTrapCost, cost);
            probe.traps += cost > slack;
            probe.deepTraps += cost > slack + o.deepExtra;
        }
        // The probe moves on along the plan only; the side swipes are each tried from the plan's
        // position and then dropped.
        s = board.apply(s, plan[step])->state;
    }
    return probe;
}

// Workers share a counter instead of fixed portions, so a slow level holds up one thread while the
// others go on.
std::vector<LevelQuality> measureLevels(const std::vector<LevelSource>& levels, const std::vector<int>& wanted,
                                        const QualityOptions& options, int jobs) {
    std::vector<const LevelSource*> todo;
    for (const LevelSource& lv : levels)
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), lv.level) != wanted.end()) todo.push_back(&lv);
    // Sized before the threads start: each worker writes only the slots it claimed, so the results
    // need no lock and keep the order of `levels`.
    std::vector<LevelQuality> results(todo.size());
    std::atomic<size_t> next{0}, done{0};
    const auto started = std::chrono::steady_clock::now();
    auto work = [&] {
        // The atomic increment hands each index to one worker; a worker ends when its index is
        // past the last level.
        for (size_t i; (i = next++) < todo.size();) {
            // The options are shared, so a stage callback set in them runs on the worker threads,
            // possibly several at once.
            results[i] = measureLevel(*todo[i], options);
            const size_t d = ++done;
            const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::fprintf(stderr, "\rmeasured %zu of %zu levels, %.0f s", d, todo.size(), secs);
        }
    };
    std::vector<std::thread> pool;
    // At least one thread even when jobs is 0 or less, and no more threads than levels; with
    // nothing to do, none is started.
    for (int t = 0; t < std::min<int>(std::max(jobs, 1), static_cast<int>(todo.size())); ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    if (!todo.empty()) std::fprintf(stderr, "\n");
    return results;
}

// The column order and widths are matched by hand to the format in qualityRow, so change both
// together.
std::string qualityHeader() {
    return "level budget fewest slack first-win  greedy random  fatal-first(deep)  fatal-cuts(deep)  "
           "2col key wait bump  trap    idea natural  look-ahead";
}

std::string qualityRow(const LevelQuality& q) {
    char line[320];
    char fewest[16];
    char idea[16];
    // ">=" marks a search that ended without a final answer, "none" a level with no plan to count
    // ideas in.
    if (!q.idea.known) std::snprintf(idea, sizeof idea, ">=%d", q.idea.ideas);
    else if (!q.idea.winnable) std::snprintf(idea, sizeof idea, "none");
    else std::snprintf(idea, sizeof idea, "%d", q.idea.ideas);
    char natural[16];
    if (q.natural.wins) std::snprintf(natural, sizeof natural, "wins %d", q.natural.fewest);
    else std::snprintf(natural, sizeof natural, "never");
    // The "+" marks a plan that was not proven the fewest.
    if (q.solved) std::snprintf(fewest, sizeof fewest, "%d%s", q.fewest, q.optimal ? "" : "+");
    else std::snprintf(fewest, sizeof fewest, "none");
    // An unsolved level has fewest 0, which would make slack() the whole budget, so 0 is printed
    // instead.
    std::snprintf(line, sizeof line, "%5d %6d %6s %5d %4d/%-4d %5.0f%% %5.0f%%  %10d(%d)  %12d(%d)  %4d %3d %4d %4d  %-6s  %4s %-8s %6.0f%%%s",
                  q.level, q.budget, fewest, q.solved ? q.slack() : 0, q.winningFirstMoves, q.firstMoves,
                  q.greedyRate() * 100, q.randomRate() * 100, q.fatalFirst, q.deepFirst, q.fatalCuts, q.deepCuts,
                  q.plan.twoColourCuts, q.plan.keyCuts, q.plan.waits, q.plan.bumps,
                  q.hasDeepTrap() ? "deep" : q.hasTrap() ? "budget" : "-", idea, natural, q.lookAheadRate() * 100,
                  q.unknown ? " (some cut off)" : "");
    return line;
}

}  // namespace levels
