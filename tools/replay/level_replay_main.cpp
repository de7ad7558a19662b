// level-replay: proves levels winnable in the game. Each level source is solved on the cell
// model and its plan played on the whole game headless (tools/replay); the level must end with
// the level-complete popup and the expected moves left. Optionally writes each run as a
// quillor-sim script, so a failing level can be watched again with quillor-sim. `--timing` asks
// whether the robot levels forgive a player who never watches the robots, at any rhythm and
// from any moment of their walk.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/levels/level_source.h"
#include "tools/replay/level_replay.h"

namespace {

// Turns the command line into a Request, loads the level sources and then takes one of two roads.
// Ordinary replays become a list of jobs, cut down to this shard's share and played one after
// another through replay::replayLevel; with --timing the levels with robots go all at once to
// replay::checkRobotTiming. Both roads keep the text of each failure, repeat it below the summary
// line and turn it into the exit status. Jobs and the timing list hold pointers into the loaded
// LevelSet, so main must keep that set alive and unchanged until the run ends.
const char* kUsage =
    "usage: level-replay [--levels LIST] [--mirrored | --plain-and-mirrored | --display D]\n"
    "                    [--explore N] [--gaps S|A-B] [--bounce-wait S] [--start S]\n"
    "                    [--robots-only] [--shard K/N] [--sources DIR] [--assets DIR]\n"
    "                    [--play-sources] [--write-scripts DIR] [--quiet]\n"
    "       level-replay --timing [--levels LIST] [--offsets N] [--seeds N] [--jobs N]\n"
    "                    [--sources DIR] [--assets DIR] [--play-sources] [--quiet]\n"
    "\n"
    "Solves every level source of DIR (default: the repository's levels/) and plays the plan in\n"
    "the game, headless. A level passes when the game opens the level-complete popup with the\n"
    "budget minus the swipes made left. One line per level, then the levels not won.\n"
    "\n"
    "  --levels LIST          levels to replay: numbers and ranges, e.g. 1-20,36,150\n"
    "  --mirrored             only the levels the game also shows mirrored (50..137), each at\n"
    "                         its mirrored \"Display_Level\" (the level number + 88)\n"
    "  --plain-and-mirrored   every level, and those again mirrored\n"
    "  --display D            show the level(s) as \"Display_Level\" D\n"
    "  --explore N            instead of the plan, N swipes drawn at random (seeded by the level),\n"
    "                         each compared with the cell model; a level passes when all agree\n"
    "  --gaps S | A-B         swipe without watching the robots: S seconds after the swipe before,\n"
    "                         or a gap drawn from A..B seconds for each swipe (seeded by the\n"
    "                         level); a swipe that bounces off a robot costs its move and is\n"
    "                         made again after the next gap, and no sooner than the bounce\n"
    "                         wait (the player lets the robot step on). The level must still\n"
    "                         be won\n"
    "  --bounce-wait S        with --gaps: seconds at least between a bounce and that block's\n"
    "                         next swipe (default 1.25, a robot's step; 0: just the next gap)\n"
    "  --start S              the first swipe S seconds after the board first takes a swipe\n"
    "                         (default 0); the robots walk from the moment it is built\n"
    "  --robots-only          only the levels with robots\n"
    "  --shard K/N            only the K-th of every N replays (1 <= K <= N), so that several\n"
    "                         runs share the work\n"
    "  --play-sources         play each source as it is written (its data and geometry lent to\n"
    "                         the game) rather than the level the game was built with, e.g. a\n"
    "                         source changed since; the written scripts then need that build\n"
    "  --write-scripts DIR    write each run as DIR/level_NNN.sim (level_NNN_shown_D.sim when\n"
    "                         shown as another level); replay one with quillor-sim\n"
    "  --quiet                print only the levels not won and the summary\n"
    "\n"
    "--timing checks every robot level (of LIST, or all) against a player who never watches the\n"
    "robots: the plan swiped at every steady rhythm 0.5, 0.75, ..., 2.5 s and at gaps drawn from\n"
    "0.5..2.5 s (--seeds N draws, default 3), each from N start offsets (--offsets, default 10,\n"
    "at least 10; more where needed to keep them 0.5 s apart) spread evenly over the robots'\n"
    "walk there and back (1.25 s a step; with several robots, until all are back at their starts\n"
    "together), the bounce wait of 1.25 s after each bounce, plain and, for levels 50..137,\n"
    "mirrored. The first swipe comes the offset after the board first takes a swipe. One line per\n"
    "level: passed, or the first run lost (rhythm, offset); the fewest moves left over all runs\n"
    "and the most swipes the robots cost (a level that fails \"needs N spare\" swipes in its\n"
    "budget). A run that runs out of moves is played again with moves to spare to count them.\n"
    "  --jobs N               worker processes sharing the runs (default 2); progress on stderr\n"
    "\n"
    "Exit status: 0 when every level was won, 1 when some were not, 2 for bad arguments or sources.\n";

// Ends the process instead of returning, so a parser may go on below a failed check as though the
// value were good.
[[noreturn]] void usageError(const std::string& why) {
    std::fprintf(stderr, "level-replay: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

// "1-20,36,150" -> {1..20, 36, 150}; `named` gets the single numbers, which must have sources
// (a range may span numbers that have none).
std::set<int> parseList(const std::string& text, std::set<int>& named) {
    std::set<int> out;
    size_t at = 0;
    // The test is <= so that an empty item is still looked at: for "" the loop runs once, and for
    // "1," it runs again with at == 2 == size. Both then fail the number check instead of passing
    // as nothing.
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        // b starts equal to a, so a single number is handled as a range of one.
        long a = std::strtol(item.c_str(), &end, 10), b = a;
        if (end == item.c_str()) usageError("--levels: `" + item + "` is not a level number or range");
        if (*end == '-') {
            const char* second = end + 1;
            b = std::strtol(second, &end, 10);
            if (end == second) usageError("--levels: `" + item + "` is not a range");
        }
        // Refuses leftover text ("5x"), backward ranges ("9-3") and numbers below 1. The upper
        // bound keeps the casts to int exact and the set small; strtol clamps a number too big for
        // long, which lands above the bound too.
        if (*end != '\0' || a < 1 || b < a || b > 100000) usageError("--levels: `" + item + "` is not a level number or range");
        for (long n = a; n <= b; ++n) out.insert(static_cast<int>(n));
        // Only the two ends are compared, so "7-7" counts as named just like "7".
        if (a == b) named.insert(static_cast<int>(a));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// --timing: every robot level asked for, its runs shared among the workers.
int runTiming(const levels::LevelSet& set, const std::set<int>& wanted, const std::set<int>& named,
              const std::string& sourcesDir, const replay::Options& options, replay::TimingOptions timing, bool quiet) {
    std::vector<const levels::LevelSource*> sources;
    std::set<int> found;
    for (const levels::LevelSource& l : set.levels) {
        if (!wanted.empty() && !wanted.count(l.level)) continue;
        // Noted before the robots are looked at, so a named level that has a source but no robots
        // is left out quietly rather than reported as lacking a source.
        found.insert(l.level);
        if (!l.robots.empty()) sources.push_back(&l);
    }
    for (int n : named)
        if (!found.count(n)) {
            std::fprintf(stderr, "level-replay: no source for level %d in %s\n", n, sourcesDir.c_str());
            return 2;
        }
    if (sources.empty()) {
        std::fprintf(stderr, "level-replay: --timing: no level with robots among those asked for in %s\n", sourcesDir.c_str());
        return 2;
    }
    // timing came by value, so the caller's Request stays as it was. The shared settings, such as
    // the assets directory, bounce wait and playSource, travel inside it.
    timing.replay = options;
    const bool terminal = ::isatty(2);
    int shown = -1;
    // The callback refers to shown and terminal in this frame, so it may run only while this
    // function does. A terminal gets one line redrawn in place by the carriage return, with a
    // newline only at the end; a log gets whole lines.
    timing.progress = [&](int done, int total) {
        const int percent = 100 * done / total;
        // Prints only when the whole percentage changes, and to a log only at multiples of ten or
        // at the end. With 400 runs, run 40 gives 10 and prints in a log; runs 41 to 43 also give
        // 10 and are skipped, and run 44 gives 11, which only a terminal shows.
        if (percent == shown || (!terminal && percent % 10 != 0 && done != total)) return;
        shown = percent;
        std::fprintf(stderr, terminal ? "\rlevel-replay --timing: %d of %d runs (%d%%)%s" : "level-replay --timing: %d of %d runs (%d%%)%s",
                     done, total, percent, terminal && done < total ? "" : "\n");
    };
    const auto started = std::chrono::steady_clock::now();
    const std::vector<replay::TimingReport> reports = replay::checkRobotTiming(sources, timing);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int passed = 0, runs = 0;
    std::vector<std::string> failures;
    for (const replay::TimingReport& r : reports) {
        runs += r.runs;
        const std::string line = replay::describe(r);
        if (r.passed()) ++passed;
        else failures.push_back(line);
        // With --quiet a level that passed leaves no line, but it still counts in the summary.
        if (!quiet || !r.passed()) std::printf("%s\n", line.c_str());
    }
    std::printf("%d of %zu robot levels won in every run (%d runs on %d jobs in %.1f s)\n", passed, reports.size(), runs,
                timing.jobs, wall);
    if (!failures.empty()) {
        std::printf("not won in every run:\n");
        for (const std::string& f : failures) std::printf("  %s\n", f.c_str());
    }
    return failures.empty() ? 0 : 1;
}

// What the command line asks for.
struct Request {
    // The default directories come from build-time macros, so the program finds them from any
    // working directory.
    std::string sourcesDir = std::string(QUILLOR_SOURCE_DIR) + "/levels";
    std::string scriptsDir;
    replay::Options options;
    // An empty wanted means every level. named holds the numbers given singly, whose absence is an
    // error, while gaps within a range are let pass.
    std::set<int> wanted, named;
    bool plain = true, mirrored = false, quiet = false, robotsOnly = false, timing = false;
    // A display of 0 leaves each level its own number. Shard 1 of 1 is the whole list.
    int display = 0, shard = 1, shards = 1;
    replay::TimingOptions timingOptions;
};

// Reads the command line; a bad argument is named and ends the program (status 2).
Request readRequest(int argc, char** argv) {
    Request q;
    q.options.assetsDir = QUILLOR_ASSETS_DIR;
    q.timingOptions.jobs = 2;
    std::vector<std::string> notWithTiming;  // options that mean nothing to --timing
    // Reads a whole number between low and high, both allowed. The empty text needs its own test,
    // because strtol then stops at the terminator just as it does after a good number. The range
    // is checked on the long, before the cast could cut anything off.
    auto count = [&](const std::string& option, const std::string& v, int low, int high) {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || n < low || n > high)
            usageError(option + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not " + v);
        return static_cast<int>(n);
    };
    auto secondsOf = [&](const std::string& option, const std::string& v, double high) {
        char* end = nullptr;
        const double x = std::strtod(v.c_str(), &end);
        // The range test is written as a negation so that NaN, which strtod accepts as "nan",
        // fails it: every comparison with NaN is false. With x < 0 || x > high it would get
        // through.
        if (v.empty() || *end != '\0' || !(x >= 0 && x <= high))
            usageError(option + " wants seconds from 0 to " + std::to_string(static_cast<int>(high)) + ", not " + v);
        return x;
    };
    replay::Options& options = q.options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so each option must call this exactly once;
        // a second call would swallow the option that follows. The option's name was copied into a
        // beforehand, so messages still name the right one.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--levels") {
            q.wanted = parseList(value(), q.named);
        } else if (a == "--mirrored") {
            // Both mirror options set both flags, so the last one given wins.
            q.plain = false, q.mirrored = true;
            notWithTiming.push_back(a);
        } else if (a == "--plain-and-mirrored") {
            q.plain = true, q.mirrored = true;
            notWithTiming.push_back(a);
        } else if (a == "--timing") {
            q.timing = true;
        } else if (a == "--offsets") {
            q.timingOptions.offsets = count(a, value(), 10, 1000);
        } else if (a == "--seeds") {
            q.timingOptions.randomSeeds = count(a, value(), 0, 100);
        } else if (a == "--jobs") {
            q.timingOptions.jobs = count(a, value(), 1, 64);
        } else if (a == "--bounce-wait") {
            options.bounceWait = secondsOf(a, value(), 10);
        } else if (a == "--start") {
            options.startOffset = secondsOf(a, value(), 600);
            notWithTiming.push_back(a);
        } else if (a == "--display") {
            notWithTiming.push_back(a);
            const std::string v = value();
            q.display = std::atoi(v.c_str());
            if (q.display < 1) usageError("--display wants a level number from 1, not " + v);
        } else if (a == "--explore") {
            const std::string v = value();
            notWithTiming.push_back(a);
            options.explore = std::atoi(v.c_str());
            // atoi stops quietly at the first character that is no digit, so "12x" would count as
            // 12 without the search for other characters. 0 is refused because a zero explore
            // means that the plan is played.
            if (options.explore < 1 || options.explore > 998 || v.find_first_not_of("0123456789") != std::string::npos)
                usageError("--explore wants a number of swipes from 1 to 998, not " + v);
        } else if (a == "--gaps") {
            notWithTiming.push_back(a);
            const std::string v = value();
            char extra = 0;
            // The final %c is there to catch text after a range: "0.5-2" converts two values,
            // "0.5-2s" converts three and is refused. A single "1.5" converts one, as no dash
            // follows.
            const int n = std::sscanf(v.c_str(), "%lf-%lf%c", &options.gapMin, &options.gapMax, &extra);
            // Must come before the range check, which would otherwise compare the new gapMin with
            // whatever gapMax held before. Equal ends make the gap a fixed one.
            if (n == 1) options.gapMax = options.gapMin;
            if ((n != 1 && n != 2) || options.gapMin < 0.1 || options.gapMax < options.gapMin || options.gapMax > 10)
                usageError("--gaps wants seconds S or a range A-B between 0.1 and 10, not " + v);
        } else if (a == "--robots-only") {
            q.robotsOnly = true;
        } else if (a == "--shard") {
            notWithTiming.push_back(a);
            const std::string v = value();
            // K and N must both be read and K must lie within 1..N. The character search also
            // refuses blanks and signs, which %d would accept.
            if (std::sscanf(v.c_str(), "%d/%d", &q.shard, &q.shards) != 2 || q.shards < 1 || q.shard < 1 || q.shard > q.shards ||
                v.find_first_not_of("0123456789/") != std::string::npos)
                usageError("--shard wants K/N with 1 <= K <= N, not " + v);
        } else if (a == "--sources") {
            q.sourcesDir = value();
        } else if (a == "--assets") {
            options.assetsDir = value();
        } else if (a == "--play-sources") {
            options.playSource = true;
        } else if (a == "--write-scripts") {
            notWithTiming.push_back(a);
            q.scriptsDir = value();
        } else if (a == "--quiet") {
            q.quiet = true;
        } else {
            usageError("unknown option " + a);
        }
    }
    // These checks wait until all arguments are read, so the order of the options does not matter.
    // A mirrored job sets its own display number, which would leave D without effect.
    if (q.display > 0 && q.mirrored) usageError("--display and --mirrored do not go together");
    // Names the first clashing option in command-line order. --robots-only is not among them,
    // since --timing takes only levels with robots anyway.
    if (q.timing && !notWithTiming.empty())
        usageError(notWithTiming.front() + " does not go with --timing, which chooses its own rhythms, offsets and boards");
    return q;
}

// One replay: a level's source and the number it is shown as (past 137 for the mirrored board).
struct Job {
    // Points into the LevelSet given to jobsOf, which owns the source and must outlive the job.
    const levels::LevelSource* source;
    int display;
};

// The replays asked for, this shard's share of them. An empty list with a status when a level
// named has no source.
std::vector<Job> jobsOf(const levels::LevelSet& set, const Request& q, int& status) {
    std::vector<Job> jobs;
    std::set<int> found;
    for (const levels::LevelSource& l : set.levels) {
        if (!q.wanted.empty() && !q.wanted.count(l.level)) continue;
        // Recorded before the robots filter, so --robots-only cannot make an existing level look
        // as if it had no source.
        found.insert(l.level);
        if (q.robotsOnly && l.robots.empty()) continue;
        // One level can give two jobs, side by side: level 60 with --plain-and-mirrored is shown
        // as 60 and then as 148. With --display every chosen level gets that same number.
        if (q.plain) jobs.push_back({&l, q.display > 0 ? q.display : l.level});
        if (q.mirrored && levels::levelIsMirrored(l.level)) jobs.push_back({&l, l.level + 88});
    }
    std::vector<Job> mine;
    for (size_t k = 0; k < jobs.size(); ++k)
        if (static_cast<int>(k % q.shards) == q.shard - 1) mine.push_back(jobs[k]);
    status = 0;
    // found covers all shards' levels, so every shard reports a missing level, not just the one
    // that would have played it.
    for (int n : q.named)
        if (!found.count(n)) {
            std::fprintf(stderr, "level-replay: no source for level %d in %s\n", n, q.sourcesDir.c_str());
            status = 2;
            return {};
        }
    // Catches a range without a single source, which the loop over named numbers does not see. A
    // list left empty by the robots filter, or by more shards than jobs, is no error: runReplays
    // then reports 0 of 0 and returns 0.
    if (!q.wanted.empty() && found.empty()) {
        std::fprintf(stderr, "level-replay: no sources for the levels asked for in %s\n", q.sourcesDir.c_str());
        status = 2;
        return {};
    }
    return mine;
}

// Plays every job in the game, one line each (failures always), and writes each replay's
// script when asked. Returns the exit status.
int runReplays(const std::vector<Job>& jobs, const Request& q) {
    // Done before the first replay, so a directory that cannot be made ends the run at once
    // instead of after a level has been played. One that exists already is fine.
    if (!q.scriptsDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(q.scriptsDir, ec);
        if (ec) {
            std::fprintf(stderr, "level-replay: cannot make %s: %s\n", q.scriptsDir.c_str(), ec.message().c_str());
            return 2;
        }
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> failures;
    double gameSeconds = 0;
    for (size_t k = 0; k < jobs.size(); ++k) {
        const replay::LevelReplay r = replay::replayLevel(*jobs[k].source, jobs[k].display, q.options);
        gameSeconds += r.gameSeconds;
        const std::string line = replay::describe(r);
        if (!r.passed()) failures.push_back(line);
        if (!q.quiet || !r.passed()) {
            std::printf("[%zu/%zu] %s\n", k + 1, jobs.size(), line.c_str());
            // Output to a pipe or file is held in a buffer, so without the flush a long run would
            // show its lines late and in bursts.
            std::fflush(stdout);
        }
        if (!q.scriptsDir.empty()) {
            // Scripts are written for won and lost levels alike. Level 36 gives "/level_036.sim";
            // level 60 shown as 148 gives "/level_060_shown_148.sim". The slash is part of the
            // name because it is joined straight onto the directory. Two ints of 11 characters at
            // most need 41 bytes with the terminator, so 64 is enough.
            char name[64];
            if (r.display == r.level) std::snprintf(name, sizeof name, "/level_%03d.sim", r.level);
            else std::snprintf(name, sizeof name, "/level_%03d_shown_%d.sim", r.level, r.display);
            std::ofstream out(q.scriptsDir + name);
            out << r.script;
            // A failed open shows up here as well, since writing to such a stream leaves it
            // failed. The run stops with status 2 and prints no summary.
            if (!out) {
                std::fprintf(stderr, "level-replay: cannot write %s%s\n", q.scriptsDir.c_str(), name);
                return 2;
            }
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A job adds at most one failure, so the subraction cannot wrap below zero. A nonzero explore
    // changes the wording, because those runs are compared with the model rather than won.
    std::printf("%zu of %zu replays %s (%.0f s of game time in %.1f s)\n", jobs.size() - failures.size(), jobs.size(),
                q.options.explore ? "agree with the model" : "won in the game", gameSeconds, wall);
    if (!failures.empty()) {
        std::printf(q.options.explore ? "disagreements:\n" : "not won:\n");
        for (const std::string& f : failures) std::printf("  %s\n", f.c_str());
    }
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Request q = readRequest(argc, argv);
    levels::LevelSet set = levels::loadLevelDirectory(q.sourcesDir);
    // Prints every error before giving up, so they can all be seen in one go. A single bad source
    // stops the whole run, even when --levels does not ask for that level.
    for (const levels::Diagnostic& d : set.errors) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!set.errors.empty()) return 2;
    if (set.levels.empty()) {
        std::fprintf(stderr, "level-replay: no level sources in %s\n", q.sourcesDir.c_str());
        return 2;
    }
    // Branches off before jobsOf, so no job list or shard is made for --timing; runTiming does its
    // own picking and its own check for missing sources.
    if (q.timing) return runTiming(set, q.wanted, q.named, q.sourcesDir, q.options, q.timingOptions, q.quiet);
    int status = 0;
    const std::vector<Job> jobs = jobsOf(set, q, status);
    if (status != 0) return status;
    return runReplays(jobs, q);
}
