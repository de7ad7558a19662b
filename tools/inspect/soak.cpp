// quillor-soak: plays many levels in a row in one headless game process (solver plans where a
// short search finds one, random swipes otherwise, popups, the shop, background/foreground and
// restarts) and watches resident memory, which must stay flat. Links the simulator and the level
// tool chain's board model.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"
#include "screens/Shop_Screen.h"
#include "tools/args/tool_args.h"
#include "tools/levels/board.h"
#include "tools/levels/solver.h"
#include "sim/sim_script.h"
#include "sim/simulator.h"

namespace {

// Checks that a long run of play does not make the game process grow. main first looks for a plan
// for each level source, then starts one simulator and gives Soak the levels in rotation. Soak
// turns each level into short text scripts, which run parses and steps one command at a time, with
// its random choices drawn from one seeded generator. The game has to be launched before the first
// level, and a level ends by emptying the harness's buffers, so memory is read after that. Two
// readings, after the warm-up and at the end, decide between status 0 and 1.
const char* kHelp = R"(usage: quillor-soak [--levels N] [--seed S] [--max-growth PERCENT] [--assets DIR]

Plays N levels (default 2000) one after another in one headless game: each level starts from
the home screen's way in, is played by a solver plan when a short search over the level source
finds one, else by random swipes, and now and then the settings popup, the shop, a trip to the
background, the back key or a whole restart is mixed in. Resident memory is read after a warm-up
and at the end; the run fails when it grew by more than PERCENT (default 5).

  --levels N          levels to play, 1 to 1000000 (default 2000)
  --seed S            seed of the random choices, 0 to 4294967295 (default 1)
  --max-growth P      allowed growth of resident memory, in percent, 0 to 1000 (default 5)
  --assets DIR        the game's files (default: the source tree's assets/)
  --help              this text

Prints progress every 50 levels. Exit status: 0 done and flat, 1 memory grew too much,
2 bad usage.
)";

// The second field of statm is the resident size in pages, so the page size turns it into bytes:
// 25600 pages of 4096 bytes come out as 100.0 MB. If the file cannot be read, the result is 0.
double residentMb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const char* directionName(int d) {
    switch (d) {
        case levels::kUp: return "up";
        case levels::kRight: return "right";
        case levels::kDown: return "down";
        default: return "left";
    }
}

// The solver's plan within a small budget; empty when the search gives up first.
std::vector<levels::Move> plan(const levels::LevelSource& source, uint64_t budget) {
    levels::Board board(source);
    levels::SolveLimits limits;
    limits.maxNodes = budget;
    limits.maxTableEntries = 1'000'000;
    levels::Solution s = levels::solve(board, board.initial(), limits);
    // An unsolved search gives an empty plan, which main leaves out of its map, so that level is
    // played with random swipes.
    return s.solved ? s.plan : std::vector<levels::Move>{};
}

struct Soak {
    sim::Simulator& s;
    std::mt19937_64 rng;
    int lastLevel = 1;  // the next-level button is left alone on the last level there is
    // Counts the steps that returned false; it is reported at the end and does not affect the exit
    // status.
    int scriptErrors = 0;

    // Draws from 0 up to but not including 1, so 0.15 comes out true about 15 times in 100. Each
    // call uses up random numbers, so adding or moving one changes the rest of the run for a given
    // seed.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Runs commands, going on past any that finds nothing to act on (a tag not on screen).
    void run(const std::string& text) {
        // The whole text is parsed before its first command runs, so launched() gives the state at
        // the start of the script, even for the one that contains launch. The texts are built in
        // this program, so a parse error ends the run with status 2 instead of being counted.
        sim::ParseResult p = sim::parseScript(text, s.launched());
        if (!p.ok()) {
            std::fprintf(stderr, "quillor-soak: internal script error: %s\n", p.error.c_str());
            std::exit(2);
        }
        std::ostringstream sink;
        for (const sim::Command& c : p.commands) {
            sim::Outcome o;
            if (!s.step(c, sink, o)) ++scriptErrors;
        }
    }

    // The three draws are independent, so a level may get none or all of them. Over 2000 levels
    // that is about 300 tries at settings and shop, 200 trips to the background and 100 callbacks.
    void extras() {
        // Settings from the top panel, its store button, the shop's close, the settings' close.
        if (chance(0.15))
            run("tap-node " + sim::tagPath({kScreenLayerTag, kTagUpperPanel, kTagUpperSetting}) + "\nadvance 1\n" +
                "tap-node " + sim::tagPath({kScreenLayerTag, kTagSettings, kButtonStore}) + "\nadvance 0.5\n" +
                "tap-node " + sim::tagPath({kScreenLayerTag, kTagShopPanel, Shop_Screen::kTagPanel, Shop_Screen::kTagClose}) +
                "\nadvance 0.5\n" +
                "tap-node " + sim::tagPath({kScreenLayerTag, kTagSettings, kButtonClose}) + "\nadvance 1\n");
        if (chance(0.1)) run("background\nadvance 0.5\nforeground\nadvance 0.5\n");
        if (chance(0.05)) run("callback ISRewardAdsAvalable true\nadvance 0.1\n");
    }

    void playLevel(int level, const std::vector<levels::Move>* moves) {
        run("level " + std::to_string(level) + "\nadvance 1.5\n");
        extras();
        std::string text;
        // A planned level still gets random swipes about one time in five; without a plan this
        // chance is not drawn at all.
        if (moves && !chance(0.2)) {
            for (const levels::Move& m : *moves)
                text += "swipe-block " + std::to_string(m.block) + " " + directionName(m.direction) + "\nadvance 1.5\n";
        } else {
            // Read after the extras have run, so it counts the blocks as the level stands now.
            // With none, the loop adds nothing, and pick is not called with the empty range 1 to
            // 0.
            const int blocks = static_cast<int>(s.state()["play"]["blocks"].size());
            for (int i = 0, n = pick(3, 14); blocks > 0 && i < n; ++i)
                text += "swipe-block " + std::to_string(pick(1, blocks)) + " " + directionName(pick(1, 4)) +
                        "\nadvance 0.7\n";
        }
        run(text + "advance 3\n");
        // Whatever popup the level ended on: its buttons, or the back key.
        if (chance(0.3))
            run("callback ISRewardAdsAvalable true\ntap-node " +
                sim::tagPath({kScreenLayerTag, kTagLevelComplete, kButtonVideo}) +
                "\nadvance 0.5\ncallback rewardAdShowDone\nadvance 1\n");
        // The draw comes first, so it is made on the last level too. With lastLevel 150, level 149
        // may go on and 150 may not.
        if (chance(0.5) && level < lastLevel)
            run("tap-node " + sim::tagPath({kScreenLayerTag, kTagLevelComplete, kButtonContinue}) +
                "\nadvance 2\n");
        if (chance(0.2)) run("key back\nadvance 1\n");
        if (chance(0.02)) run("restart\nadvance 5.5\n");
        // The log, the host-call record and the headless backend's call record are the harness's
        // own bounded buffers (10000 and 100000 lines): emptied each level so that their filling
        // does not hide the game's own growth.
        eng::clearLog();
        s.host().clearCalls();
        if (auto* headless = dynamic_cast<eng::HeadlessBackend*>(&eng::Engine::current().backend()))
            headless->clearCalls();
    }
};

}  // namespace

int main(int argc, char** argv) {
    int count = 2000;
    uint64_t seed = 1;
    double maxGrowth = 5;
    std::string assets = QUILLOR_ASSETS_DIR;
    tool::Args args("quillor-soak", argc, argv);
    long long n = 0;
    while (args.more()) {
        if (args.flag("--help") || args.flag("-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (args.whole("--levels", 1, 1000000, n)) {
            count = static_cast<int>(n);
        } else if (args.whole("--seed", 0, 4294967295LL, n)) {
            seed = static_cast<uint64_t>(n);
        } else if (args.decimal("--max-growth", 0, 1000, maxGrowth) || args.text("--assets", assets)) {
        } else {
            args.unknown();
        }
    }
    if (args.failed()) return args.report();
    std::string why;
    if (!tool::isAssetsDir(assets, why)) return tool::usageError("quillor-soak", why);

    // The shipped levels and their plans.
    levels::LevelSet set = levels::loadLevelDirectory(std::string(QUILLOR_SOURCE_DIR) + "/levels");
    std::map<int, std::vector<levels::Move>> plans;
    std::vector<int> numbers;
    for (const levels::LevelSource& l : set.levels) {
        numbers.push_back(l.level);
        if (numbers.size() % 20 == 0) std::printf("quillor-soak: planning, %zu of %zu levels\n", numbers.size(), set.levels.size());
        std::vector<levels::Move> p = plan(l, 200000);
        if (!p.empty()) plans[l.level] = std::move(p);
    }
    // Without level sources the run still plays level 1, with no plan. The rotation and the search
    // for the highest level below both need at least one number.
    if (numbers.empty()) numbers.push_back(1);
    std::printf("quillor-soak: %d levels over %zu level sources (%zu with a plan), seed %llu\n", count,
                numbers.size(), plans.size(), static_cast<unsigned long long>(seed));

    sim::Simulator simulator({assets, "", nullptr});
    Soak soak{simulator, std::mt19937_64(seed)};
    soak.lastLevel = *std::max_element(numbers.begin(), numbers.end());
    soak.run("host internetConnected true\nhost showRewardAd true\nlaunch\nadvance 5.5\n");

    const auto start = std::chrono::steady_clock::now();
    // The first levels still touch code and caches for the first time; memory is judged after them.
    const int warmUp = std::max(1, std::min(200, std::max(50, count / 10)));
    const int progressEvery = std::getenv("QUILLOR_SOAK_EVERY") ? std::atoi(std::getenv("QUILLOR_SOAK_EVERY")) : 50;
    double first = 0;
    for (int i = 1; i <= count; ++i) {
        // Goes round the sources: with 138 of them, the 139th game is the first level again.
        const int level = numbers[static_cast<size_t>(i - 1) % numbers.size()];
        auto it = plans.find(level);
        soak.playLevel(level, it == plans.end() ? nullptr : &it->second);
        if (i == warmUp) first = residentMb();
        if (i % progressEvery == 0 || i == count) {
            const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The heap figure beside the resident size helps tell live allocations from freed
            // memory that the allocator still holds.
            std::printf("  level %d/%d  %.1f s  resident %.1f MB  heap in use %.2f MB\n", i, count, secs, residentMb(),
                        static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0));
            std::fflush(stdout);
        }
    }
    const double last = residentMb();
    // Going from 200 MB to 212 MB is 6 %, which fails the default limit of 5; a smaller end size
    // gives a negative figure and passes. If the warm-up level was not reached, first is 0 and the
    // growth counts as 0.
    const double growth = first > 0 ? (last - first) / first * 100 : 0;
    std::printf("quillor-soak: resident memory %.1f MB after %d levels, %.1f MB at the end (%+.1f %%); "
                "%d commands found nothing to act on; coins %d\n",
                first, warmUp, last, growth, soak.scriptErrors, eng::store().getIntegerForKey(store_key::Coin_Count));
    if (growth > maxGrowth) {
        std::fprintf(stderr, "quillor-soak: resident memory grew by %.1f %% (more than %.1f %%)\n", growth, maxGrowth);
        return 1;
    }
    return 0;
}
