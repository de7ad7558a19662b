// IDA* over cell states. States are hashed whole; the table remembers the smallest depth at
// which a state was expanded in the current iteration, so transpositions are searched once.
#include "tools/levels/solver.h"

#include <chrono>
#include <limits>
#include <unordered_map>

namespace levels {

namespace {

// Finds a fewest-swipe plan by depth-first search under a rising bound. solve() starts the bound
// at the heuristic of the start position; each dfs pass either leaves a plan in `path` or returns
// the smallest estimate beyond the bound, which becomes the next one. winnableWithin and
// analyseLevel ask yes-or-no questions on top of solve(). kInfinite stands for "no way on from
// here", and a cut-off search returns it too, so cutOff must be checked before it is read as a
// proof.
constexpr int kInfinite = std::numeric_limits<int>::max();

struct Search {
    const Board& board;
    const SolveLimits& limits;
    const std::function<void(uint64_t, int)>& progress;
    std::unordered_map<State, uint8_t, StateHash> seen;  // state -> smallest g this iteration
    std::vector<Move> path;
    uint64_t nodes = 0;
    bool cutOff = false;
    int bound = 0;

    // The plan is the fewest only while this never overestimates: one swipe must not clear more
    // than one block.
    int heuristic(const State& s) const {
        if (board.isDeadEnd(s)) return kInfinite;
        return board.blocksLeft(s);
    }

    // Returns 0 when a plan was found (left in `path`), else the smallest f beyond the bound.
    int dfs(const State& s, int g, int h) {
        // Needs no bound check: the parent had h of at least 1 and fitted the bound, so one swipe
        // more fits too.
        if (h == 0) return 0;
        const int f = g + h;
        if (f > bound) return f;
        // Nodes add up over all passes of one solve(), so the limit covers the whole search and
        // not a single bound.
        if (++nodes > limits.maxNodes) {
            cutOff = true;
            return kInfinite;
        }
        if (progress && (nodes & 0xFFFFF) == 0) progress(nodes, bound);
        auto it = seen.find(s);
        if (it != seen.end()) {
            // Reached before with as few swipes or fewer, so that visit covered whatever could
            // follow. This also stops swipes that go in circles.
            if (it->second <= g) return kInfinite;
            it->second = static_cast<uint8_t>(g);
        } else if (seen.size() < limits.maxTableEntries) {
            seen.emplace(s, static_cast<uint8_t>(g));
        }
        int next = kInfinite;
        const uint64_t occupied = board.occupancy(s);
        for (const Move& m : board.usefulMoves(s)) {
            auto r = board.apply(s, m, occupied);
            const int h2 = heuristic(r->state);
            if (h2 == kInfinite) continue;
            path.push_back(m);
            const int t = dfs(r->state, g + 1, h2);
            // Returns without popping, so `path` holds the whole plan.
            if (t == 0) return 0;
            path.pop_back();
            if (cutOff) return kInfinite;
            next = std::min(next, t);
        }
        return next;
    }
};

}  // namespace

Solution solve(const Board& board, const State& from, const SolveLimits& limits,
               const std::function<void(uint64_t, int)>& progress) {
    const auto started = std::chrono::steady_clock::now();
    Solution out;
    Search search{board, limits, progress, {}, {}, 0, false, 0};
    // holdEachOther is asked only of the starting position; dfs itself prunes by isDeadEnd.
    const int h0 = board.holdEachOther(from) ? kInfinite : search.heuristic(from);
    if (h0 == kInfinite) {
        out.unsolvable = true;
        out.lowerBound = kInfinite;
    } else {
        search.bound = h0;
        while (true) {
            // The depths noted in `seen` hold for one bound only; kept, they would prune states
            // that the larger bound must open again.
            search.seen.clear();
            search.path.clear();
            const int t = search.dfs(from, 0, h0);
            if (t == 0) {
                out.solved = true;
                out.optimal = !search.cutOff;
                out.plan = search.path;
                out.lowerBound = search.bound;
                break;
            }
            if (search.cutOff) {
                // Smaller bounds were searched to the end, so this one is still a proven floor
                // although the answer is unknown.
                out.lowerBound = search.bound;
                break;
            }
            // Either nothing is left to try or the next plan would be too long; lowerBound tells
            // which. With maxMoves 11 and t 12, it is 12.
            if (t == kInfinite || t > limits.maxMoves) {
                out.unsolvable = true;
                out.lowerBound = t;
                break;
            }
            // t is always above the old bound, so the loop advances, and it may skip values: from
            // 6 straight to 8.
            search.bound = t;
        }
    }
    out.nodes = search.nodes;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return out;
}

std::optional<bool> winnableWithin(const Board& board, const State& from, int moves, const SolveLimits& limits) {
    SolveLimits capped = limits;
    capped.maxMoves = moves;
    Solution s = solve(board, from, capped);
    // The plan's length is compared again because solve() runs its first bound even when that
    // exceeds maxMoves.
    if (s.solved) return s.moves() <= moves;
    if (s.unsolvable) return false;
    return std::nullopt;
}

LevelReport analyseLevel(const LevelSource& level, const SolveLimits& limits) {
    LevelReport report;
    report.budget = level.moves;
    Board board(level);
    report.best = solve(board, board.initial(), limits);
    for (const Move& m : board.usefulMoves(board.initial())) {
        ++report.firstMoves;
        if (!report.best.solved) continue;
        auto r = board.apply(board.initial(), m);
        auto win = winnableWithin(board, r->state, level.moves - 1, limits);
        // A cut-off leaves the swipe uncounted, so winningFirstMoves is then only a minimum.
        if (!win) report.firstMovesExact = false;
        else if (*win) ++report.winningFirstMoves;
    }
    return report;
}

}  // namespace levels
