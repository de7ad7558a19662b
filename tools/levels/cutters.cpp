/*
 * Finds out which cutters a level's fewest plan really cuts at, and turns the two-colour cutters
 * it passes by into plain ones. Both public functions rest on planCutters, which solves the level
 * and replays the plan to collect cutter numbers, so each verdict depends on the limits given to
 * the solver. Cutter numbers are one more than the index in the machines list. The rewriting is
 * done on a copy, and the caller's level is assigned only at the end.
 */
#include "tools/levels/cutters.h"

#include <set>

#include "tools/levels/board.h"
#include "tools/levels/level_titles.h"

namespace levels {

namespace {

// The fewest plan's cutters, or nothing when there is no proven plan.
std::optional<std::pair<int, std::set<int>>> planCutters(const LevelSource& level, const SolveLimits& limits) {
    Board board(level);
    const Solution best = solve(board, board.initial(), limits);
    if (!best.solved) return std::nullopt;
    std::set<int> used;
    State s = board.initial();
    for (const Move& m : best.plan) {
        // The replay must start from the same initial state the solver used, or the moves would
        // not fit.
        auto r = board.apply(s, m);
        if (r->consumed) used.insert(r->machine);
        s = r->state;
    }
    return std::make_pair(best.moves(), used);
}

}  // namespace

std::vector<int> unusedTwoColourCutters(const LevelSource& level, const SolveLimits& limits) {
    std::vector<int> unused;
    auto plan = planCutters(level, limits);
    if (!plan) return unused;
    for (size_t i = 0; i < level.machines.size(); ++i)
        if (level.machines[i].second && !plan->second.count(static_cast<int>(i) + 1))
            unused.push_back(static_cast<int>(i) + 1);
    return unused;
}

PlainResult plainUnusedTwoColourCutters(LevelSource& level, const SolveLimits& limits) {
    PlainResult out;
    auto plan = planCutters(level, limits);
    if (!plan) {
        out.failure = "no plan found";
        return out;
    }
    out.fewestBefore = out.fewestAfter = plan->first;
    // Spare swipes are taken from the old plan: a budget of 20 over a fewest of 17 gives 3, so a
    // new fewest of 18 gives 21.
    const int spare = level.moves - plan->first;
    LevelSource work = level;
    // One cutter changes per pass, because the new plan may use or skip others; each pass removes
    // one second colour, so the loop ends.
    for (;;) {
        int changed = 0;
        for (size_t i = 0; i < work.machines.size() && !changed; ++i) {
            SourceMachine& m = work.machines[i];
            if (!m.second || plan->second.count(static_cast<int>(i) + 1)) continue;
            // Keep the colour whose loss would leave some block without a cutter for it.
            for (int keep : {m.colour, m.second}) {
                LevelSource tried = work;
                tried.machines[i].colour = keep;
                tried.machines[i].second = 0;
                // The second colour is tried only when keeping the first breaks a rule or leaves
                // no plan.
                if (!checkLevelSource(tried).empty()) continue;
                auto next = planCutters(tried, limits);
                if (!next) continue;
                work = tried;
                plan = next;
                ++changed;
                break;
            }
        }
        if (!changed) break;
        ++out.plained;
    }
    if (out.plained == 0) return out;
    out.fewestAfter = plan->first;
    work.moves = plan->first + spare;
    // A title written from the board is written again; a designer's title that now names what
    // the board lacks leaves the level as it was.
    if (!untrueTitleWords(work).empty()) {
        if (work.title.rfind("Mixed board", 0) == 0) {
            work.title = titleFromBoard(work, work.title.find("breather") != std::string::npos);
        } else {
            out.failure = "its title would name a two-colour cutter it no longer has";
            out.plained = 0;
            return out;
        }
    }
    level = work;
    return out;
}

}  // namespace levels
