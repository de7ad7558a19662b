// level_solver: solves level sources on the cell model and reports, per level, the fewest
// swipes, how many first swipes still win within the budget, and the budget's slack.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/args/tool_args.h"
#include "tools/levels/curve_table.h"
#include "tools/levels/quality.h"
#include "tools/levels/solver.h"


namespace {

// Turns the command line into options, loads the level sources of one directory, then follows one
// of two paths. With --quality the levels are measured together and their results feed a verdict
// on the curve; otherwise each selected level is solved in turn and printed as a text or Markdown
// row. The quality path returns first, so --plan, --markdown and --nodes have no effect on it.
// Both paths count a level as failed when it has no plan or its fewest swipes exceed its budget,
// and once the sources have loaded that count decides the exit status.
void usage(FILE* to) {
    std::fprintf(to,
                 "usage: level_solver [--levels DIR] [--plan] [--nodes N] [LEVEL...]\n"
                 "       level_solver --quality [--playouts N] [--seed N] [--jobs N] [--levels DIR] [LEVEL...]\n"
                 "\n"
                 "Solves the levels (all of DIR, default the source tree's levels/, or the numbers\n"
                 "given) and prints one line per level: size, blocks, budget, fewest swipes,\n"
                 "winning first swipes of all first swipes, slack, states searched and time.\n"
                 "\n"
                 "  --plan      also print each plan as block:direction steps\n"
                 "  --markdown  print the curve as a Markdown table (for levels/README.md)\n"
                 "  --nodes N   give up a level after N states, 1 to 10^12 (default 40000000)\n"
                 "  LEVEL       a level number, 1 to 9999, that DIR has a source for\n"
                 "  --help      this text\n"
                 "\n"
                 "  --quality   instead, how each level plays for careless players: fewest swipes,\n"
                 "              slack, first swipes that still win, the win rates of a greedy player\n"
                 "              (cuts whenever it can) and a random player over seeded playouts,\n"
                 "              fatal first swipes and fatal cuts met in those playouts (deep: still\n"
                 "              lost with 5 swipes more), and what the fewest plan uses (cuts at\n"
                 "              two-colour cutters, key cuts, cuts where a robot walks, bumps); then\n"
                 "              what the level asks: the idea count (fewest counter-intuitive\n"
                 "              swipes of a plan within the budget), whether natural swipes alone\n"
                 "              ever win, and the look-ahead player's win rate (H); and, over levels\n"
                 "              11..137, whether the curve holds each of its targets\n"
                 "  --playouts N  games per player and level (default 100)\n"
                 "  --seed N    the playouts' seed (default 1)\n"
                 "  --jobs N    levels measured at once (default 2)\n"
                 "\n"
                 "Exit status: 0 every level winnable within its budget, 1 otherwise, 2 bad usage.\n");
}

const char* directionWord(int d) {
    switch (d) {
        case levels::kUp: return "up";
        case levels::kRight: return "right";
        case levels::kDown: return "down";
        case levels::kLeft: return "left";
        default: return "?";
    }
}

// The quality table, levels measured on `jobs` threads and printed in level order.
int printQuality(const levels::LevelSet& set, const std::vector<int>& wanted, const levels::QualityOptions& options,
                 int jobs) {
    // Returns only when all the levels are measured, so no row appears before the slowest one is
    // done.
    const std::vector<levels::LevelQuality> results = levels::measureLevels(set.levels, wanted, options, jobs);
    std::printf("%s\n", levels::qualityHeader().c_str());
    int failures = 0;
    std::vector<levels::CurvePoint> points;
    for (const levels::LevelQuality& q : results) {
        std::printf("%s\n", levels::qualityRow(q).c_str());
        // Needing exactly the budget still counts as a win. The solved test comes first, so the
        // fewest count of an unsolved level is not consulted.
        if (!q.solved || q.fewest > q.budget) ++failures;
        points.push_back(levels::curvePoint(q));
    }
    // Without a level in this range judgeCurve would have nothing to judge and every target would
    // hold emptily. With only some of the range asked for, the verdict covers just those levels.
    if (std::any_of(points.begin(), points.end(), [](const levels::CurvePoint& p) { return p.level >= 11 && p.level <= 137; })) {
        std::printf("\nlevels 11..137:\n");
        for (const levels::CurveTarget& t : levels::judgeCurve(points))
            std::printf("  %-5s %-9s %s: %s\n", t.holds ? "holds" : "MISS", t.key.c_str(), t.name.c_str(), t.detail.c_str());
    }
    // A missed curve target is only printed; it does not change the exit status.
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = std::string(QUILLOR_SOURCE_DIR) + "/levels";
    bool plans = false, markdown = false, quality = false;
    levels::QualityOptions qualityOptions;
    int jobs = 2;
    levels::SolveLimits limits;
    std::vector<int> wanted;
    tool::Args args("level_solver", argc, argv);
    // One receiver serves all the numeric options, because each branch copies it out at once. The
    // upper limits passed below fit the type each value is cast to: 10^12 goes into a uint64_t,
    // while the int options stop at 100000.
    long long n = 0;
    while (args.more()) {
        // Ends the run before the remaining arguments are parsed and before any level is loaded.
        if (args.flag("--help") || args.flag("-h")) {
            usage(stdout);
            return 0;
        } else if (args.text("--levels", dir)) {
        } else if (args.flag("--plan")) {
            plans = true;
        } else if (args.flag("--markdown")) {
            markdown = true;
        } else if (args.flag("--quality")) {
            quality = true;
        } else if (args.whole("--playouts", 1, 100000, n)) {
            qualityOptions.playouts = static_cast<int>(n);
        } else if (args.whole("--seed", 0, 1000000000000LL, n)) {
            qualityOptions.seed = static_cast<uint64_t>(n);
        } else if (args.whole("--jobs", 1, 64, n)) {
            jobs = static_cast<int>(n);
        } else if (args.whole("--nodes", 1, 1000000000000LL, n)) {
            limits.maxNodes = static_cast<uint64_t>(n);
        } else if (args.positionalWhole("level number", 1, 9999, n)) {
            wanted.push_back(static_cast<int>(n));
        } else {
            args.unknown();
        }
    }
    if (args.failed()) return args.report();
    levels::LevelSet set = levels::loadLevelDirectory(dir);
    for (const auto& e : set.errors) std::fprintf(stderr, "%s\n", e.text().c_str());
    // One unreadable source stops the run, even if the levels asked for are others. All errors are
    // printed first, so they can be mended together.
    if (!set.errors.empty()) return 1;
    // The loop further down only filters, so a number without a source would vanish silently
    // there. Checking here turns it into a usage error before any search time is spent.
    for (int level : wanted)
        if (std::none_of(set.levels.begin(), set.levels.end(), [&](const levels::LevelSource& lv) { return lv.level == level; }))
            return tool::usageError("level_solver", "no level " + std::to_string(level) + " in " + dir);

    if (quality) return printQuality(set, wanted, qualityOptions, jobs);

    const auto started = std::chrono::steady_clock::now();
    int failures = 0, count = 0;
    if (markdown)
        std::printf("| level | size | blocks | mechanics | budget | fewest | slack | first swipes that win |\n"
                    "|---:|:---:|---:|---|---:|---:|---:|---:|\n");
    else
        std::printf("level  size  blocks  budget  fewest  winning-first  slack     states   seconds\n");
    for (const levels::LevelSource& lv : set.levels) {
        // Walking the set and not the wanted list gives rows in the set's order, and one row for a
        // number given twice. An empty list selects every level.
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), lv.level) == wanted.end()) continue;
        ++count;
        const auto t0 = std::chrono::steady_clock::now();
        levels::LevelReport r = levels::analyseLevel(lv, limits);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // A plan of 15 swipes for a budget of 14 is solved but still a failure.
        const bool ok = r.best.solved && r.best.moves() <= lv.moves;
        if (!ok) ++failures;
        if (markdown) {
            std::string mechanics;
            // The conversion to std::string is needed: the separator is a plain char pointer, and
            // two pointers cannot be added.
            auto add = [&](const char* m) { mechanics += (mechanics.empty() ? "" : ", ") + std::string(m); };
            bool twos = false, threes = false, pairs = false;
            // The flags gather over all blocks before anything is added, so each mechanic is named
            // once however many blocks have it.
            for (const auto& b : lv.blocks) twos |= b.length == 2, threes |= b.length == 3;
            for (const auto& m : lv.machines) pairs |= m.second != 0;
            if (twos) add("2-cell");
            if (threes) add("3-cell");
            if (pairs) add("two-colour cutters");
            // chainedBlock() counts from 1 and gives 0 for none, hence the test and the -1: a
            // result of 3 reads blocks[2].
            if (const int c = lv.chainedBlock() ? lv.blocks[lv.chainedBlock() - 1].chains : 0)
                add((std::to_string(c) + (c == 1 ? " chain" : " chains")).c_str());
            if (!lv.robots.empty()) add((std::to_string(lv.robots.size()) + (lv.robots.size() == 1 ? " robot" : " robots")).c_str());
            if (mechanics.empty()) mechanics = "singles";
            std::printf("| %d | %d x %d | %zu | %s | %d | %d%s | %d | %d of %d |\n", lv.level, lv.columns, lv.rows,
                        lv.blocks.size(), mechanics.c_str(), lv.moves, r.best.moves(), r.best.optimal ? "" : "+",
                        r.best.solved ? r.slack() : 0, r.winningFirstMoves, r.firstMoves);
            // Skips the plain row and the plan, so --plan prints nothing in Markdown. The failure
            // was counted above, so the exit status is the same in both formats.
            continue;
        }
        // A solved level shows as 12, or as 12+ when the plan is not proven the fewest. An
        // unsolved one shows its lower bound: none>=9 if it is known to have no solution, ?>=9 if
        // that is still open. Even the longest int fits the 32 bytes.
        char fewest[32];
        if (r.best.solved) std::snprintf(fewest, sizeof fewest, "%d%s", r.best.moves(), r.best.optimal ? "" : "+");
        else std::snprintf(fewest, sizeof fewest, "%s>=%d", r.best.unsolvable ? "none" : "?", r.best.lowerBound);
        // A slack of 0 is printed both for a plan that uses the whole budget and for a level
        // without a plan; the fewest column tells them apart.
        std::printf("%5d  %dx%d  %6zu  %6d  %6s  %6d of %-4d  %5d  %9llu  %8.3f%s\n", lv.level, lv.columns, lv.rows,
                    lv.blocks.size(), lv.moves, fewest, r.winningFirstMoves, r.firstMoves,
                    r.best.solved ? r.slack() : 0, static_cast<unsigned long long>(r.best.nodes), secs,
                    ok ? "" : "  NOT WINNABLE WITHIN BUDGET");
        // A plan over the budget is printed too, since only the solved flag is asked.
        if (plans && r.best.solved) {
            std::printf("       plan:");
            for (const levels::Move& m : r.best.plan) std::printf(" %d:%s", m.block, directionWord(m.direction));
            std::printf("\n");
        }
        // Output to a pipe or file is normally buffered in blocks; flushing per level shows
        // progress during long searches.
        std::fflush(stdout);
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The summary goes to stderr, so redirected output holds only the table.
    std::fprintf(stderr, "%d levels in %.2f s, %d not winnable within budget\n", count, total, failures);
    return failures ? 1 : 0;
}
