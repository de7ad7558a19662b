// The idea count is an iterative search over the number of counter-intuitive swipes allowed: for
// each count, a depth-first search within the budget, pruned by the blocks left (each needs its
// own cutting swipe) and by positions already seen with as many swipes used or fewer and as many
// counter-intuitive swipes left or more.
#include "tools/levels/ideas.h"

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "tools/levels/generator.h"

namespace levels {

namespace {

bool towardItsCutter(const Board& board, Move m) {
    return board.accepts(board.laneEnd(m.block - 1, m.direction), board.block(m.block - 1).colour);
}

// The first cutting swipe open on the board, if any.
std::optional<Move> someCut(const Board& board, const State& s, uint64_t occ) {
    for (int i = 0; i < board.blockCount(); ++i) {
        if (s.pos[i] == kGone) continue;
        const bool vertical = board.block(i).axis == kVertical;
        for (int d : {vertical ? kUp : kRight, vertical ? kDown : kLeft}) {
            auto r = board.apply(s, {i + 1, d}, occ);
            if (!r) break;  // chained
            if (r->consumed) return Move{i + 1, d};
        }
    }
    return std::nullopt;
}

constexpr int kCounts = 8;  // counter-intuitive swipes tracked per position (IdeaLimits::maxIdeas < kCounts)

struct IdeaSearch {
    const Board& board;
    int budget;
    uint64_t maxNodes;
    uint64_t nodes = 0;
    bool cutOff = false;
    // Position -> the fewest swipes it was reached with, per counter-intuitive swipes left.
    std::unordered_map<State, std::array<uint8_t, kCounts>, StateHash> seen;
    std::vector<Move> path;
    std::vector<int> ideaSteps;

    bool dfs(const State& s, int g, int left) {
        if (board.isWon(s)) return true;
        if (g + board.blocksLeft(s) > budget) return false;
        if (++nodes > maxNodes) {
            cutOff = true;
            return false;
        }
        auto [it, fresh] = seen.try_emplace(s);
        if (fresh) it->second.fill(0xFF);
        for (int c = left; c < kCounts; ++c)
            if (it->second[c] <= g) return false;
        it->second[left] = static_cast<uint8_t>(g);

        const uint64_t occ = board.occupancy(s);
        const std::vector<Move> moves = board.usefulMoves(s);  // cuts first
        const bool cutOpen = !moves.empty() && board.apply(s, moves.front(), occ)->consumed;
        for (const Move& m : moves) {
            auto r = board.apply(s, m, occ);
            const bool natural = r->consumed || (!cutOpen && towardItsCutter(board, m));
            if (!natural && left == 0) continue;
            if (board.isDeadEnd(r->state)) continue;
            path.push_back(m);
            if (!natural) ideaSteps.push_back(g);
            if (dfs(r->state, g + 1, left - !natural)) return true;
            if (!natural) ideaSteps.pop_back();
            path.pop_back();
            if (cutOff) return false;
        }
        return false;
    }
};

// Cuts until none is open: the only natural swipes while one is.
State cutAll(const Board& board, State s, int* cuts) {
    while (auto m = someCut(board, s, board.occupancy(s))) {
        s = board.apply(s, *m)->state;
        ++*cuts;
    }
    return s;
}

}  // namespace

SwipeKind swipeKind(const Board& board, const State& s, Move m) {
    const uint64_t occ = board.occupancy(s);
    auto r = board.apply(s, m, occ);
    if (r && r->consumed) return SwipeKind::Natural;
    if (someCut(board, s, occ)) return SwipeKind::HeldCut;
    return towardItsCutter(board, m) ? SwipeKind::Natural : SwipeKind::Away;
}

IdeaResult ideaCount(const Board& board, int budget, const IdeaLimits& limits) {
    IdeaResult out;
    const int most = std::clamp(limits.maxIdeas, 0, kCounts - 2);
    IdeaSearch search{board, budget, limits.maxNodes, 0, false, {}, {}, {}};
    if (board.holdEachOther(board.initial()) || board.isDeadEnd(board.initial())) {
        out.known = true;
        out.winnable = false;
        return out;
    }
    for (int k = 0; k <= most + 1; ++k) {
        search.seen.clear();
        search.path.clear();
        search.ideaSteps.clear();
        // The last count tried allows any number of them: is the budget enough at all?
        const int allowed = k <= most ? k : kCounts - 1;
        if (search.dfs(board.initial(), 0, allowed)) {
            out.known = true;
            out.ideas = k;  // most + 1 reads "more than most"
            out.plan = search.path;
            out.ideaSteps = search.ideaSteps;
            break;
        }
        if (search.cutOff) {
            out.ideas = k;
            break;
        }
        if (k == most + 1) {
            out.known = true;
            out.winnable = false;
        }
    }
    out.nodes = search.nodes;
    return out;
}

NaturalResult naturalOnly(const Board& board) {
    NaturalResult out;
    int cuts = 0;
    const State start = cutAll(board, board.initial(), &cuts);
    // Breadth-first over the positions with no cut open, by non-cutting swipes made.
    std::unordered_map<State, int, StateHash> depth{{start, 0}};
    std::deque<State> queue{start};
    while (!queue.empty()) {
        const State s = queue.front();
        queue.pop_front();
        const int d = depth[s];
        if (board.isWon(s)) {
            out.wins = true;
            out.fewest = board.blockCount() + d;
            break;
        }
        for (const Move& m : board.usefulMoves(s)) {
            if (!towardItsCutter(board, m)) continue;
            int ignored = 0;
            const State next = cutAll(board, board.apply(s, m)->state, &ignored);
            if (depth.try_emplace(next, d + 1).second) queue.push_back(next);
        }
    }
    out.positions = static_cast<int>(depth.size());
    return out;
}

bool lookAheadGame(const Board& board, int budget, Rng& rng, int randomPercent) {
    State s = board.initial();
    for (int used = 0; used < budget && !board.isWon(s); ++used) {
        const std::vector<Move> all = board.usefulMoves(s);
        if (all.empty()) return false;
        const uint64_t occ = board.occupancy(s);
        auto pickFrom = [&](const std::vector<Move>& from) { return from[rng.below(static_cast<int>(from.size()))]; };
        Move pick = all.front();
        if (rng.chance(randomPercent)) {
            pick = pickFrom(all);
        } else {
            std::vector<Move> cuts, opening, natural;
            for (const Move& m : all) {
                auto r = board.apply(s, m, occ);
                if (r->consumed) cuts.push_back(m);
                else if (someCut(board, r->state, board.occupancy(r->state))) opening.push_back(m);
                else if (towardItsCutter(board, m)) natural.push_back(m);
            }
            if (!cuts.empty()) pick = pickFrom(cuts);
            else if (!opening.empty()) pick = pickFrom(opening);
            else if (!natural.empty()) pick = pickFrom(natural);
            else pick = pickFrom(all);
        }
        s = board.apply(s, pick, occ)->state;
    }
    return board.isWon(s);
}

}  // namespace levels
