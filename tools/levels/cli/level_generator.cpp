// level_generator: makes the level sources the curve asks for (tools/levels/level_plan.cpp)
// with the solver-driven generator, and writes them to levels/ as ordinary sources. A source
// that exists is a designer's and is left alone unless --force names its level.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/args/tool_args.h"
#include "tools/levels/curve_table.h"
#include "tools/levels/cutters.h"
#include "tools/levels/level_plan.h"
#ifdef QUILLOR_LEVEL_REPLAY
#include "tools/replay/level_replay.h"
#endif

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: level_generator [--levels DIR] [--force] [--seed N] [--list] [LEVEL...]\n"
                 "       level_generator --plain-unused [--levels DIR] [LEVEL...]\n"
                 "       level_generator --refit-robots [--tries N] [--jobs N] [--levels DIR] [LEVEL...]\n"
                 "       level_generator --reorder [--jobs N] [--levels DIR] [LEVEL...]\n"
                 "\n"
                 "Generates the planned levels (all, or the numbers given) whose sources are\n"
                 "missing from DIR (default: the source tree's levels/) and writes them there.\n"
                 "\n"
                 "  --force    also replace existing sources of the levels given\n"
                 "  --seed N   vary the seeds of the plan, 0 to 4294967295 (default 0: the plan's own)\n"
                 "  LEVEL      a level number of the plan (see --list)\n"
                 "  --list     print the plan and exit\n"
                 "  --trap-optional  keep a board without a trap when none turns up (a board with\n"
                 "             one is still preferred); the idea and the rest of the wish still hold\n"
                 "  --plain-unused  instead, rewrite the sources (all, or the numbers given) whose\n"
                 "             fewest plan never cuts at one of their two-colour cutters: such a\n"
                 "             cutter becomes plain and the budget keeps its spare swipes (the\n"
                 "             boards kept as first drawn, 1 2 4 5 9 13 17 50 150, are left alone)\n"
                 "  --refit-robots  instead, play each robot level given (all when none) in the\n"
                 "             game at every rhythm of level-replay --timing; one that loses a run\n"
                 "             gets other walks for its robots (same sides, each walk past a\n"
                 "             cutter the fewest plan cuts at) until one wins every run, and is\n"
                 "             rewritten with it\n"
                 "  --reorder  instead, measure each chapter and wave (all, or those holding the\n"
                 "             levels given) as level_solver --quality does and move whole sources\n"
                 "             between its numbers so that it goes from the level the look-ahead\n"
                 "             player wins most to the one it wins least; the first level, the\n"
                 "             breathers and the boards kept as first drawn stay. A robot level\n"
                 "             moved is played at every rhythm of level-replay --timing again\n"
                 "  --tries N  walks tried per level by --refit-robots, 1 to 1000 (default 60)\n"
                 "  --jobs N   game processes for --refit-robots, levels measured at once by\n"
                 "             --reorder, 1 to 64 (default 2)\n"
                 "  --help     this text\n"
                 "\n"
                 "Exit status: 0 every wanted level written, 1 some could not be made (or, for\n"
                 "--reorder, a moved robot level loses a timing run), 2 bad usage.\n");
}

// Rewrites the sources whose two-colour cutters are not all used; 0 when every level could be
// measured, 1 otherwise.
int plainUnused(const std::string& dir, const std::vector<int>& wanted) {
    // Any error in the directory stops the run here, before the first source is rewritten.
    levels::LevelSet set = levels::loadLevelDirectory(dir);
    for (const levels::Diagnostic& d : set.errors) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!set.errors.empty()) return 1;
    int failed = 0, rewritten = 0;
    // Each level is a copy, because plainUnusedTwoColourCutters changes it in place: the lines
    // below write that changed level and print its budget.
    for (levels::LevelSource lv : set.levels) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), lv.level) == wanted.end()) continue;
        // Comes after the test of the numbers asked for, so a board kept as drawn is left alone
        // even when it is named on the command line.
        if (levels::levelIsKeptAsDrawn(lv.level)) continue;
        // No line end: the carriage return lets the next level, or a message about this one,
        // overwrite the progress text on the same line.
        std::fprintf(stderr, "\rlevel %3d ", lv.level);
        const levels::PlainResult r = levels::plainUnusedTwoColourCutters(lv);
        // A level that cannot be measured keeps its file and the run goes on with the next. It is
        // counted, and the count makes the exit status 1.
        if (!r.failure.empty()) {
            std::fprintf(stderr, "\rlevel %d: left as it is: %s\n", lv.level, r.failure.c_str());
            ++failed;
            continue;
        }
        // Nothing was made plain, so the file is not written at all and keeps its bytes.
        if (r.plained == 0) continue;
        const std::string name = levels::sourceFileName(lv.level);
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary | std::ios::trunc) << levels::formatLevelSource(lv);
        ++rewritten;
        std::fprintf(stderr, "\rlevel %d: %d two-colour cutter%s made plain, fewest %d -> %d, budget %d\n", lv.level,
                     r.plained, r.plained == 1 ? "" : "s", r.fewestBefore, r.fewestAfter, lv.moves);
    }
    std::fprintf(stderr, "\r%d rewritten, %d could not be measured\n", rewritten, failed);
    return failed ? 1 : 0;
}


// The number a source's text says, moved to `to`: its level line, and a mixed board's title,
// which names its number. Everything else (comments, the line saying how it was made) stays.
std::string renumberedSource(const std::string& text, int from, int to) {
    std::istringstream in(text);
    std::ostringstream out;
    // The colon belongs to what is searched for: without it, moving level 1 would also match the
    // title of board 12.
    const std::string mixedFrom = "# Mixed board " + std::to_string(from) + ":";
    bool first = true;
    // The step clears `first` after one line, so only the opening line of the text is taken for a
    // title; the same words further down stay as they are.
    for (std::string line; std::getline(in, line); first = false) {
        // The line is split into a word and a number, so a comment such as "# level 12" does not
        // match: its first word is "#". Whatever follows the number is kept: moving 12 to 7 turns
        // "level 12 x" into "level 7 x".
        std::istringstream words(line);
        std::string word;
        int n = 0;
        if (words >> word >> n && word == "level" && n == from)
            line = "level " + std::to_string(to) + line.substr(line.find(std::to_string(from)) + std::to_string(from).size());
        else if (first && line.rfind(mixedFrom, 0) == 0)
            line = "# Mixed board " + std::to_string(to) + ":" + line.substr(mixedFrom.size());
        // getline has taken the line end off, so one is put back on each line. The last line
        // therefore ends with one even if it did not before.
        out << line << "\n";
    }
    return out.str();
}

// Puts each chapter and wave (all, or those holding a level of `wanted`) in order of the
// look-ahead player's wins by moving whole sources; 0 when done and every robot level moved
// wins every timing run at its new number, 1 otherwise.
int reorder(const std::string& dir, const std::vector<int>& wanted, int jobs) {
    levels::LevelSet set = levels::loadLevelDirectory(dir);
    for (const levels::Diagnostic& d : set.errors) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!set.errors.empty()) return 1;
    std::vector<int> measured;
    // One level asked for brings in its whole group, since a level can only be ranked against all
    // the others: asking for 12 in a group of 11 to 20 measures all ten.
    for (const auto& [first, last] : levels::orderGroups()) {
        const bool asked = wanted.empty() || std::any_of(wanted.begin(), wanted.end(), [&](int n) { return n >= first && n <= last; });
        if (!asked) continue;
        for (const levels::LevelSource& lv : set.levels)
            if (lv.level >= first && lv.level <= last) measured.push_back(lv.level);
    }
    // Measuring is the slow part, so a number that belongs to no ordered group, or has no source,
    // is refused before it starts.
    for (int n : wanted)
        if (std::none_of(measured.begin(), measured.end(), [&](int m) { return m == n; })) {
            std::fprintf(stderr, "level_generator: --reorder: level %d is in no chapter or wave of %s that is kept in order\n", n, dir.c_str());
            return 1;
        }
    std::vector<levels::CurvePoint> points;
    for (const levels::LevelQuality& q : levels::measureLevels(set.levels, measured, levels::QualityOptions{}, jobs))
        points.push_back(levels::curvePoint(q));
    // Maps the old number of each level to its new one. It is worked out from the measured points
    // alone; no file has changed yet.
    const std::map<int, int> moves = levels::orderMoves(points);
    // Every text is read before any is written: the moves form cycles.
    std::map<int, std::string> texts;
    // The texts are stored under their new numbers. If 12 goes to 14 and 14 to 12, both are in
    // memory before either file is overwritten; copying one after the other would lose the second.
    for (const auto& [from, to] : moves) {
        const std::string name = levels::sourceFileName(from);
        std::ifstream in(std::filesystem::path(dir) / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        texts[to] = renumberedSource(text.str(), from, to);
    }
    // Each new number takes over the file of the level that had it. The moves must therefore be a
    // reordering within the same set of numbers, or a source would be overwritten without living
    // on elsewhere.
    for (const auto& [to, text] : texts) {
        const std::string name = levels::sourceFileName(to);
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary | std::ios::trunc) << text;
    }
    std::vector<int> robotsMoved;
    for (const auto& [from, to] : moves) {
        // Both searches use the old number, because the points and the set were taken before the
        // move. The results are used without a test: each level moved has to come from the
        // measured ones.
        const auto p = std::find_if(points.begin(), points.end(), [&](const levels::CurvePoint& c) { return c.level == from; });
        const auto lv = std::find_if(set.levels.begin(), set.levels.end(), [&](const levels::LevelSource& l) { return l.level == from; });
        std::fprintf(stderr, "level %d -> %d (the look-ahead player wins %d of %d)%s\n", from, to, p->lookAheadWins, p->playouts,
                     lv->robots.empty() ? "" : ", robots");
        // The new number is noted, since the replay below finds the level under it in the
        // directory as it now stands.
        if (!lv->robots.empty()) robotsMoved.push_back(to);
    }
    std::fprintf(stderr, "%zu sources moved in %zu levels measured\n", moves.size(), measured.size());
    if (robotsMoved.empty()) return 0;
#ifdef QUILLOR_LEVEL_REPLAY
    // The drawn rhythms are seeded by the level's number: a robot level moved meets new ones.
    levels::LevelSet after = levels::loadLevelDirectory(dir);
    // Plays the level from its source, so that the files just written are tested and not level
    // data shipped earlier.
    replay::TimingOptions timing;
    timing.replay.assetsDir = QUILLOR_ASSETS_DIR;
    timing.replay.playSource = true;
    timing.jobs = jobs;
    int failed = 0;
    for (const levels::LevelSource& lv : after.levels) {
        if (std::find(robotsMoved.begin(), robotsMoved.end(), lv.level) == robotsMoved.end()) continue;
        const replay::TimingReport report = replay::checkRobotTiming(lv, timing);
        if (report.passed()) {
            std::fprintf(stderr, "level %d: wins all %d timing runs at its new number\n", lv.level, report.runs);
        } else {
            // A lost run does not undo the move. The message gives the command that looks for
            // other walks, with the new number in it, and the exit status becomes 1.
            std::fprintf(stderr, "%s; give it other walks: level_generator --refit-robots %d\n",
                         replay::describe(report).c_str(), lv.level);
            ++failed;
        }
    }
    return failed ? 1 : 0;
#else
    // This build cannot play the game, so it only lists the levels that still have to be played at
    // their new numbers. That is not counted as a failure.
    std::fprintf(stderr, "robot levels moved (check them with level-replay --timing):");
    for (int n : robotsMoved) std::fprintf(stderr, " %d", n);
    std::fprintf(stderr, "\n");
    return 0;
#endif
}

#ifdef QUILLOR_LEVEL_REPLAY
// Gives each robot level that loses a timing run another robot walk; 0 when every level asked
// for wins every run (as it was or with a new walk), 1 otherwise.
int refitRobots(const std::string& dir, const std::vector<int>& wanted, int tries, int jobs) {
    levels::LevelSet set = levels::loadLevelDirectory(dir);
    for (const levels::Diagnostic& d : set.errors) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!set.errors.empty()) return 1;
    // Each number asked for must be a level with robots. All of them are looked up before the
    // first game run, so a wrong number does not show only after a long wait.
    for (int n : wanted)
        if (std::none_of(set.levels.begin(), set.levels.end(), [&](const levels::LevelSource& l) { return l.level == n && !l.robots.empty(); })) {
            std::fprintf(stderr, "level_generator: --refit-robots: %s has no robot level %d\n", dir.c_str(), n);
            return 1;
        }
    replay::TimingOptions timing;
    timing.replay.assetsDir = QUILLOR_ASSETS_DIR;
    timing.replay.playSource = true;
    timing.jobs = jobs;
    int failed = 0;
    // A copy, which refitRobotWalks changes: the new walk is read from lv.robots below, while the
    // set keeps the old one.
    for (levels::LevelSource lv : set.levels) {
        if (lv.robots.empty() || (!wanted.empty() && std::find(wanted.begin(), wanted.end(), lv.level) == wanted.end())) continue;
        // The walk the level already has is tried first. If it wins every run, the source is not
        // touched and no other walk is looked for.
        replay::TimingReport report = replay::checkRobotTiming(lv, timing);
        if (report.passed()) {
            std::fprintf(stderr, "level %d: wins all %d runs with its own walk\n", lv.level, report.runs);
            continue;
        }
        std::fprintf(stderr, "level %d: %s\n", lv.level, replay::describe(report).c_str());
        // Called for each line of progress while walks are being tried; it puts the level's number
        // in front.
        const replay::RefitResult r = replay::refitRobotWalks(lv, timing, tries, [&](const std::string& line) {
            std::fprintf(stderr, "level %d: %s\n", lv.level, line.c_str());
        });
        if (r.fitted) {
            // Only the robot lines change: the designer's comments stay.
            const std::string name = levels::sourceFileName(lv.level);
            const std::filesystem::path path = std::filesystem::path(dir) / name;
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            // Counts the robot lines met so far, so that the first one in the file gets the first
            // robot's walk, and so on. This needs lv.robots to be in the order of the file. The
            // side is kept from the line: "robot left 2 5" becomes "robot left 1 4" for a walk
            // from 1 to 4.
            size_t k = 0;
            for (std::string line; std::getline(in, line);) {
                std::istringstream words(line);
                std::string word, side;
                if (words >> word >> side && word == "robot" && k < lv.robots.size()) {
                    line = "robot " + side + " " + std::to_string(lv.robots[k].start) + " " + std::to_string(lv.robots[k].end);
                    ++k;
                }
                // Lines of every other kind go through unchanged. The whole text is gathered
                // first, since the file it comes from is the one to be replaced.
                text << line << "\n";
            }
            // Closed before the same path is opened again, because opening for output cuts the
            // file to nothing at once.
            in.close();
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text.str();
            std::fprintf(stderr, "level %d: rewritten with the walk %s\n", lv.level, r.walk.c_str());
        } else {
            std::fprintf(stderr, "level %d: none of %d other walks wins every run; left as it is\n", lv.level, r.tried);
            // The source stays as it was, and the remaining levels still get their turn; the exit
            // status tells that at least one has no winning walk.
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::string dir = std::string(QUILLOR_SOURCE_DIR) + "/levels";
    // Switches for the modes and for how a level is made. They are only noted while the arguments
    // are read and acted on afterwards, so their order on the command line does not matter.
    bool force = false, list = false, plain = false, trapOptional = false, refit = false, order = false;
    int tries = 60, jobs = 2;
    uint64_t seedShift = 0;
    std::vector<int> wanted;
    tool::Args args("level_generator", argc, argv);
    // Shared by all the options that take a whole number. Each branch copies it at once, since the
    // next such option writes to it again.
    long long n = 0;
    while (args.more()) {
        // The tests run from top to bottom, and a bare number is tried only after all the options.
        // The branch for --levels has an empty body because args.text puts the value into dir
        // itself.
        if (args.flag("--help") || args.flag("-h")) {
            usage(stdout);
            return 0;
        } else if (args.text("--levels", dir)) {
        } else if (args.flag("--force")) {
            force = true;
        } else if (args.flag("--list")) {
            list = true;
        } else if (args.flag("--trap-optional")) {
            trapOptional = true;
        } else if (args.flag("--plain-unused")) {
            plain = true;
        } else if (args.flag("--refit-robots")) {
            refit = true;
        } else if (args.flag("--reorder")) {
            order = true;
        } else if (args.whole("--tries", 1, 1000, n)) {
            tries = static_cast<int>(n);
        } else if (args.whole("--jobs", 1, 64, n)) {
            jobs = static_cast<int>(n);
        } else if (args.whole("--seed", 0, 4294967295LL, n)) {
            seedShift = static_cast<uint64_t>(n);
        } else if (args.positionalWhole("level number", 1, 9999, n)) {
            wanted.push_back(static_cast<int>(n));
        } else {
            args.unknown();
        }
    }
    // Bad arguments are gathered by args and reported here, before any mode has read or written a
    // file.
    if (args.failed()) return args.report();
    // Each of the three modes replaces the generation below, and if several are given, the first
    // in this order runs alone. They come before the check against the plan, so they also take
    // levels that have a source but no entry in it.
    if (plain) return plainUnused(dir, wanted);
    if (order) return reorder(dir, wanted, jobs);
    if (refit) {
#ifdef QUILLOR_LEVEL_REPLAY
        return refitRobots(dir, wanted, tries, jobs);
#else
        return tool::usageError("level_generator", "--refit-robots needs the game (this build has no level replay)");
#endif
    }
    // With no numbers, --force would replace the source of every planned level, a designer's work
    // among them. So it must be told which ones it may overwrite.
    if (force && wanted.empty()) {
        std::fprintf(stderr, "level_generator: --force needs the level numbers to replace\n");
        return 2;
    }
    // Numbers are checked against the plan before anything is generated: a mistyped one ends the
    // run at once instead of being passed over in silence.
    std::vector<levels::LevelWish> plan = levels::levelPlan();
    for (int level : wanted)
        if (std::none_of(plan.begin(), plan.end(), [&](const levels::LevelWish& w) { return w.level == level; }))
            return tool::usageError("level_generator", "level " + std::to_string(level) + " is not in the plan (see --list)");
    // Prints the whole plan, even when level numbers were given, and writes nothing.
    if (list) {
        for (const levels::LevelWish& w : plan)
            std::printf("%3d  %dx%d  %2d blocks  colours %d  two-colour %d  chains %d  robots %d  extra %d..%d  slack %d  %s\n",
                        w.level, w.columns, w.rows, w.blocks, w.colours, w.twoColourMachines, w.chains, w.robots,
                        w.minExtra, w.maxExtra, w.slack, w.title.c_str());
        return 0;
    }
    int failed = 0, written = 0;
    // A steady clock, so the times printed do not jump when the system's clock is set during a
    // long run.
    const auto started = std::chrono::steady_clock::now();
    // The wish is a copy, so the seed and the trap setting can be changed for this run without
    // touching the plan.
    for (levels::LevelWish w : plan) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), w.level) == wanted.end()) continue;
        const std::string name = levels::sourceFileName(w.level);
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        // A source that exists is passed over without a message and does not count as a failure: a
        // second run with nothing left to make ends with 0 written, 0 failed. With --force only
        // levels asked for get this far, because the test above has dropped the others.
        if (std::filesystem::exists(path) && !force) continue;
        // The shift is added to the level's own seed, so 0 gives the plan's own board, and the
        // same shift asks for the same board again.
        w.seed += seedShift;
        if (trapOptional) w.wantTrap = false;
        const auto t0 = std::chrono::steady_clock::now();
        // The line is left open while the generator works, which may take long; the result or the
        // failure completes it.
        std::fprintf(stderr, "level %3d: %dx%d, %d blocks ... ", w.level, w.columns, w.rows, w.blocks);
        levels::GenerateResult r = levels::generateLevel(w);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // No file is written for this level, and the run goes on with the next. The list shows how
        // many boards were turned down for each reason, which tells what part of the wish is hard
        // to meet.
        if (!r.level) {
            ++failed;
            std::fprintf(stderr, "FAILED after %.1f s: %s\n", secs, r.failure.c_str());
            for (const auto& [why, count] : r.rejected) std::fprintf(stderr, "      %5d  %s\n", count, why.c_str());
            continue;
        }
        std::string text = levels::formatLevelSource(*r.level);
        // With the plan's own seed, the plan is enough to make the board again. Any other seed is
        // known only from the command line, so it is written into the source: "# Made by:
        // level_generator --seed 3 12" for level 12.
        if (seedShift != 0) {
            // Under the title, how to make this board again.
            std::string made = "# Made by: level_generator --seed " + std::to_string(seedShift) +
                               (trapOptional ? " --trap-optional " : " ") + std::to_string(w.level) + "\n";
            // The note goes at the start of the second line when the text opens with a title,
            // otherwise at the very top. A title with no line end also gives 0, since npos + 1
            // wraps round to it.
            const size_t title = text.rfind("# ", 0) == 0 ? text.find('\n') + 1 : 0;
            text.insert(title, made);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        ++written;
        // A level can come with a message as well. It is then a remark on a board that was made
        // and written, not a reason for failure.
        if (!r.failure.empty()) std::fprintf(stderr, "(%s) ", r.failure.c_str());
        std::fprintf(stderr, "fewest %d of budget %d, %d of %d first swipes win, idea count %d, look-ahead wins %.0f%%, "
                     "%s, %d boards, %.1f s\n",
                     r.report.best.moves(), r.level->moves, r.report.winningFirstMoves, r.report.firstMoves, r.ideas,
                     r.lookAheadRate * 100, r.trap ? "a trap" : "no trap", r.tried, secs);
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "%d written, %d failed, %.1f s\n", written, failed, total);
    // Levels passed over because they have a source do not matter here: only those that were tried
    // and could not be made give 1.
    return failed ? 1 : 0;
}
