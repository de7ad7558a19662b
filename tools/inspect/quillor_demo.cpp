// quillor-demo: the game played headless from a fresh start, told as it happens. It launches the
// whole game in the simulator, waits out the splash, presses play, and clears the first levels
// with the solver's shortest plans, printing one line per event and a summary at the end.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "play/outcome_rules.h"
#include "screens/Main_Screen.h"
#include "tools/args/tool_args.h"
#include "tools/levels/board.h"
#include "tools/levels/level_source.h"
#include "tools/levels/solver.h"
#include "sim/sim_script.h"
#include "sim/simulator.h"

namespace {

const char* kUsage =
    "usage: quillor-demo [--levels N] [--assets DIR] [--level-sources DIR] [--seed N]\n"
    "\n"
    "Plays Quillor headless from a fresh store: launch, splash, home, then levels 1..N with the\n"
    "solver's shortest plans, one line per event, and a summary.\n"
    "\n"
    "  --levels N           levels to play, 1 to 137 (default 10)\n"
    "  --assets DIR         the game's files (default: the source tree's assets/)\n"
    "  --level-sources DIR  the level sources the plans are solved from (default: levels/)\n"
    "  --seed N             seed of the random source, 0 to 4294967295 (default 1)\n"
    "  --help               this text\n";

const char* kDirectionName[] = {"", "up", "right", "down", "left"};

class Demo {
public:
    Demo(sim::Options options) : sim_(std::move(options)) {}

    // Runs script lines; false (with the reason printed) when the game refused them.
    bool run(const std::string& lines) {
        sim::ParseResult parsed = sim::parseScript(lines, sim_.launched());
        if (!parsed.ok()) return fail(parsed.error);
        std::ostringstream ignored;
        for (const sim::Command& c : parsed.commands) {
            sim::Outcome outcome;
            if (!sim_.step(c, ignored, outcome)) return fail(outcome.message);
        }
        return true;
    }
    nlohmann::json state() const { return sim_.state(); }
    int stored(const char* key) const {
        const nlohmann::json s = state();
        return s["store"].contains(key) ? s["store"][key]["value"].get<int>() : 0;
    }
    // Advances in small steps, reporting scene changes, until `done` holds or `limit` seconds.
    template <typename Done>
    bool waitFor(Done done, double limit) {
        for (double t = 0; t <= limit; t += 0.1) {
            if (done(state())) return true;
            if (!run("advance 0.1")) return false;
            noteScene();
        }
        return done(state());
    }
    void noteScene() {
        nlohmann::json scene = state()["scene"];
        std::string name = scene.is_string() ? scene.get<std::string>() : "";
        if (name.empty() || name == scene_) return;
        static const std::map<std::string, std::string> kWords = {
            {"SplaceScreen", "splash screen"}, {"Main_Screen", "home screen"}, {"Play_Area_Demo", "play scene"}};
        auto it = kWords.find(name);
        say("screen: " + (it == kWords.end() ? name : it->second));
        scene_ = name;
    }
    void say(const std::string& line) {
        std::printf("%7.2fs  %s\n", state()["time"].get<double>(), line.c_str());
        std::fflush(stdout);
    }
    bool fail(const std::string& why) {
        std::fprintf(stderr, "quillor-demo: %s\n", why.c_str());
        return false;
    }

private:
    sim::Simulator sim_;
    std::string scene_;
};

bool hasPopup(const nlohmann::json& s, int tag) {
    for (const auto& p : s["popups"])
        if (p == tag) return true;
    return false;
}

// The play scene takes touches again: a slide and its cut are over.
bool inputReady(const nlohmann::json& s) { return !s["play"].is_null() && s["touch_enabled"].get<bool>(); }

int blocksLeft(const nlohmann::json& s) {
    int left = 0;
    for (const auto& b : s["play"]["blocks"]) left += b["opacity"].get<int>() != 0;
    return left;
}

// A booster's target and the board it leaves.
struct Booster {
    int target = 0;
    levels::State after;
};

// Cells of block i (0-based) as (game column from the right, row from the top).
std::vector<std::pair<int, int>> cellsOf(const levels::Board& board, const levels::State& s, int i) {
    std::vector<std::pair<int, int>> cells;
    const levels::Board::Block& b = board.block(i);
    if (s.pos[i] == levels::kGone) return cells;
    for (int k = 0; k < b.length; ++k) {
        if (b.axis == levels::kVertical) cells.push_back({b.lane, s.pos[i] + k});
        else cells.push_back({s.pos[i] + k, b.lane});
    }
    return cells;
}

int planLength(const levels::Board& board, const levels::State& s) {
    levels::Solution plan = levels::solve(board, s);
    return plan.solved ? plan.moves() : 1000;
}

// The block whose removal leaves the shortest plan.
Booster bestBomb(const levels::Board& board, const levels::State& from) {
    Booster best;
    int bestMoves = 1 << 30;
    for (int i = 0; i < board.blockCount(); ++i) {
        if (from.pos[i] == levels::kGone) continue;
        levels::State s = from;
        s.pos[i] = levels::kGone;
        const int moves = planLength(board, s);
        if (moves < bestMoves) {
            bestMoves = moves;
            best = {i + 1, s};
        }
    }
    return best;
}

// The ring slot whose sweep across its row or column leaves the shortest plan. Slots run along
// the top (right to left), the right side (top down), the bottom (right to left), the left side.
Booster bestSweep(const levels::Board& board, const levels::State& from) {
    const int c = board.columns(), r = board.rows();
    Booster best;
    int bestMoves = 1 << 30;
    for (int m = 1; m <= 2 * c + 2 * r; ++m) {
        const bool column = m <= c || (m > c + r && m <= 2 * c + r);
        const int line = m <= c ? m - 1 : m <= c + r ? m - c - 1 : m <= 2 * c + r ? m - c - r - 1 : m - 2 * c - r - 1;
        levels::State s = from;
        bool hit = false;
        for (int i = 0; i < board.blockCount(); ++i)
            for (auto [col, row] : cellsOf(board, from, i))
                if ((column && col == line) || (!column && row == line)) {
                    s.pos[i] = levels::kGone;
                    hit = true;
                }
        if (!hit) continue;
        const int moves = planLength(board, s);
        if (moves < bestMoves) {
            bestMoves = moves;
            best = {m, s};
        }
    }
    return best;
}

// How one level's play ended: won, stopped with the reason said, or a script the game refused.
enum class Played { Won, Stopped, Refused };

// The level's source, as the solver reads it; null (said) when there is none to read.
std::optional<levels::Board> boardOf(Demo& demo, const std::string& sourcesDir, int level) {
    char name[64];
    std::snprintf(name, sizeof name, "/level_%03d.txt", level);
    std::ifstream in(sourcesDir + name);
    std::stringstream text;
    text << in.rdbuf();
    levels::ParseResult source = levels::parseLevelSource(text.str(), sourcesDir + name);
    if (!in || !source.level) {
        demo.say("no readable source for level " + std::to_string(level) + " in " + sourcesDir + "; stopping");
        return std::nullopt;
    }
    return levels::Board(*source.level);
}

// A booster tutorial (levels 6 and 10) is followed: the booster used where it helps most.
// Returns the board after it, or nullopt when the game refused the taps.
std::optional<levels::State> followTutorial(Demo& demo, const levels::Board& board, levels::State from) {
    const std::string tutorial = demo.state()["play"].value("Tutorial", nlohmann::json()).is_string()
                                     ? demo.state()["play"]["Tutorial"].get<std::string>() : "";
    if (tutorial != "bomb" && tutorial != "eater") return from;
    Booster use = tutorial == "bomb" ? bestBomb(board, from) : bestSweep(board, from);
    demo.say(std::string("tutorial: the ") + (tutorial == "bomb" ? "Jelly Bomb on block " : "Box Eater from machine ") +
             std::to_string(use.target));
    const char* button = tutorial == "bomb" ? "tap 176 157" : "tap 471 157";
    const std::string aim = (tutorial == "bomb" ? "tap-block " : "tap-machine ") + std::to_string(use.target);
    if (!demo.run(std::string(button) + "\n" + aim + "\nadvance 4.5")) return std::nullopt;
    return use.after;
}

// Swipes the plan, telling each swipe. A swipe the game refuses for now (the first level's guide
// shows one block at a time) waits behind the others.
Played swipePlan(Demo& demo, std::vector<levels::Move> todo, int& swipes) {
    int stalls = 0;
    for (size_t refused = 0; !todo.empty() && stalls < 10;) {
        if (refused == todo.size()) {  // nothing taken just now: give the board a moment
            demo.run("advance 0.5");
            refused = 0;
            ++stalls;
        }
        const levels::Move m = todo.front();
        const nlohmann::json before = demo.state();
        const int left = blocksLeft(before);
        const int moves = before["play"]["Total_Moves"].get<int>();
        if (!demo.run("swipe-block " + std::to_string(m.block) + " " + kDirectionName[m.direction])) return Played::Refused;
        demo.run("frames 4");  // the swipe's touches arrive over the next frames
        if (demo.state()["play"]["Total_Moves"].get<int>() == moves) {
            todo.push_back(m);
            todo.erase(todo.begin());
            ++refused;
            continue;
        }
        refused = 0;
        todo.erase(todo.begin());
        ++swipes;
        demo.waitFor([left](const nlohmann::json& s) {
            return blocksLeft(s) < left || hasPopup(s, kTagLevelComplete) || hasPopup(s, kTagOutOfMoves);
        }, 2.5);
        demo.run("advance 0.3");
        nlohmann::json s = demo.state();
        const int after = blocksLeft(s);
        demo.say("  swipe block " + std::to_string(m.block) + " " + kDirectionName[m.direction] + ": " +
                 (after < left ? "cut" : "slides") + "; " + std::to_string(after) + " left, " +
                 std::to_string(s["play"]["Total_Moves"].get<int>()) + " moves left");
        if (hasPopup(s, kTagOutOfMoves)) return Played::Stopped;
    }
    return Played::Won;
}

// From the won level's popup on to the next level: the rate-us prompt declined, continue tapped.
Played leaveLevelComplete(Demo& demo) {
    demo.run("advance 1.0");
    if (hasPopup(demo.state(), kTagRateUs)) {
        demo.say("the rate-us prompt: not now");
        if (!demo.run("tap-node " + sim::tagPath({kScreenLayerTag, kTagRateUs, kButtonClose}) +
                      "\nadvance 0.6"))
            return Played::Refused;
    }
    demo.say("tap: continue");
    if (!demo.run("tap-node " + sim::tagPath({kScreenLayerTag, kTagLevelComplete, kButtonContinue})))
        return Played::Refused;
    if (!demo.waitFor([](const nlohmann::json& s) { return s["scene"].is_null(); }, 3)) {
        demo.say("continue did not lead on; stopping");
        return Played::Stopped;
    }
    return Played::Won;
}

// One level from its play scene opening to its win: solved, told, swiped.
Played playLevel(Demo& demo, const std::string& sourcesDir, int& swipes) {
    if (!demo.waitFor([](const nlohmann::json& s) { return s["scene"] == "Play_Area_Demo" && inputReady(s); }, 6)) {
        demo.say("the play scene did not open; stopping");
        return Played::Stopped;
    }
    demo.run("advance 1.5");  // the board's entry animation ignores touches
    std::optional<levels::Board> board = boardOf(demo, sourcesDir, demo.stored(store_key::Count_Level));
    if (!board) return Played::Stopped;
    std::optional<levels::State> from = followTutorial(demo, *board, board->initial());
    if (!from) return Played::Refused;
    levels::Solution plan = levels::solve(*board, *from);
    const nlohmann::json start = demo.state();
    demo.say("level " + std::to_string(demo.stored(store_key::Display_Level)) + ": " + std::to_string(board->columns()) +
             " x " + std::to_string(board->rows()) + " board, " + std::to_string(board->blockCount()) +
             " blocks, " + std::to_string(start["play"]["Total_Moves"].get<int>()) + " moves; the solver needs " +
             std::to_string(plan.moves()) + (plan.optimal ? " (shortest)" : ""));
    if (!plan.solved) {
        demo.say("the solver found no plan; stopping");
        return Played::Stopped;
    }
    const Played swiped = swipePlan(demo, plan.plan, swipes);
    if (swiped == Played::Refused) return swiped;
    if (swiped == Played::Stopped ||
        !demo.waitFor([](const nlohmann::json& s) { return hasPopup(s, kTagLevelComplete); }, 6)) {
        demo.say("level not won; stopping");
        return Played::Stopped;
    }
    demo.say("level won: coins " + std::to_string(demo.stored(store_key::Coin_Count)) + ", next level " +
             std::to_string(demo.stored(store_key::Display_Level)));
    return Played::Won;
}

}  // namespace

int main(int argc, char** argv) {
    int levelsWanted = 10;
    long long seed = 1;
    sim::Options options;
    options.assetsDir = QUILLOR_ASSETS_DIR;
    std::string sourcesDir = std::string(QUILLOR_SOURCE_DIR) + "/levels";
    tool::Args args("quillor-demo", argc, argv);
    long long n = 0;
    while (args.more()) {
        if (args.flag("-h") || args.flag("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (args.whole("--levels", 1, 137, n)) {
            levelsWanted = static_cast<int>(n);
        } else if (args.text("--assets", options.assetsDir) || args.text("--level-sources", sourcesDir)) {
        } else if (args.whole("--seed", 0, 4294967295LL, seed)) {
        } else {
            args.unknown();
        }
    }
    if (args.failed()) return args.report();
    std::string why;
    if (!tool::isAssetsDir(options.assetsDir, why)) return tool::usageError("quillor-demo", why);

    const auto wallStart = std::chrono::steady_clock::now();
    Demo demo(options);
    std::printf("Quillor, played headless: a fresh install, the first %d level%s solved by the solver.\n\n",
                levelsWanted, levelsWanted == 1 ? "" : "s");
    if (!demo.run("seed " + std::to_string(seed) + "\nhost internetConnected true\nlaunch")) return 1;
    demo.noteScene();
    if (!demo.waitFor([](const nlohmann::json& s) { return s["scene"] == "Main_Screen"; }, 8)) return 1;
    demo.say("coins " + std::to_string(demo.stored(store_key::Coin_Count)) + ", level " +
             std::to_string(demo.stored(store_key::Display_Level)) + " next");
    demo.run("advance 1.5");
    demo.say("tap: play");
    if (!demo.run("tap-node " + sim::tagPath({kScreenLayerTag, Main_Screen::kTagPlay}))) return 1;

    int won = 0, swipes = 0, coinsAtStart = demo.stored(store_key::Coin_Count);
    for (int n = 0; n < levelsWanted; ++n) {
        const Played played = playLevel(demo, sourcesDir, swipes);
        if (played == Played::Refused) return 1;
        if (played == Played::Stopped) break;
        ++won;
        const Played left = leaveLevelComplete(demo);
        if (left == Played::Refused) return 1;
        if (left == Played::Stopped) break;
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const nlohmann::json end = demo.state();
    std::printf("\nSummary: %d of %d level%s won with %d swipes; coins %d -> %d; %.1f s of game time in %.2f s.\n",
                won, levelsWanted, levelsWanted == 1 ? "" : "s", swipes, coinsAtStart, demo.stored(store_key::Coin_Count),
                end["time"].get<double>(), wall);
    std::printf("To play in a window, run scripts/play.sh on a desktop.\n");
    return won == levelsWanted ? 0 : 1;
}
