// Every shipped level played to a loss in quillor-sim: a player who avoids cutting wherever the
// board allows it (the game's own scan tells what a swipe will do) spends the whole budget, and
// the out-of-moves popup must follow. The moves are recorded as a quillor-sim script, and the
// script replayed from a fresh start must end the same way. Levels 50..137 are also lost
// mirrored. Boards this player cannot lose (every swipe cuts or is refunded, as on level 1) are
// listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "app/node_tags.h"
#include "play/Play_Area_Demo.h"
#include "play/level_data.h"
#include "play/opacity_marks.h"
#include "play/rules.h"
#include "sim/simulator.h"

namespace {

using eng::Vec2;

const char* directionWord(int d) {
    switch (d) {
        case rules::kUp: return "up";
        case rules::kRight: return "right";
        case rules::kDown: return "down";
        default: return "left";
    }
}

// One simulator run, with every command kept as a script line.
struct Run {
    sim::Simulator simulator{sim::Options{QUILLOR_ASSETS_DIR, "", nullptr}};
    std::string script;
    std::string error;

    bool command(const std::string& line) {
        sim::ParseResult parsed = sim::parseScript(line, simulator.launched());
        if (!parsed.ok()) {
            error = parsed.error;
            return false;
        }
        std::ostringstream out;
        sim::Outcome outcome;
        for (const sim::Command& c : parsed.commands)
            if (!simulator.step(c, out, outcome)) {
                error = line + ": " + outcome.message;
                return false;
            }
        script += line + "\n";
        return true;
    }
    Play_Area_Demo* play() {
        eng::Scene* scene = eng::director().getRunningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* p = dynamic_cast<Play_Area_Demo*>(child)) return p;
        return nullptr;
    }
    bool popup(int tag) { return play() && play()->getChildByTag(tag); }
    // Time in steps of 0.05 s until the board is idle: touches on, no block moving, no level end due.
    bool settle() {
        for (int i = 0; i < 120; ++i) {
            Play_Area_Demo* p = play();
            if (!p) return false;
            bool moving = false;
            for (int n = 1; n <= p->Level.Total_Box; ++n) moving = moving || p->Board.Box_Sprite[n - 1]->isRunningActions();
            if (!moving && p->Stage.Touch_Listener->isEnabled() && !p->Level_End_Pending()) return true;
            if (!command("advance 0.05")) return false;
        }
        return false;
    }
};

enum class Kind { Refund, Spend, Cut };

// What swiping block n in direction d would do now, by the game's own scan, with the blocks in
// `gone` taken off the board first (a look ahead past cuts).
Kind predict(Play_Area_Demo* p, int n, int d, const std::vector<int>& gone = {}) {
    rules::ScanBoard board;
    rules::ScanProbe probe;
    p->Fill_Scan(n, d, board, probe);
    for (int g : gone) board.blockBusy[g - 1] = true;
    const rules::ScanResult r = rules::scanSlide(board, probe);
    const float standOff = rules::sizeParams(p->Level.Box_Is_Single[n - 1], p->Level.Square_Scale).standOff;
    switch (r.outcome) {
        case rules::ScanOutcome::Block: {
            const float k = p->Check_Box_Difference(r.hit, n, p->Level.Box_Up_Down[n - 1] == rules::kHorizontal ? 2 : 1);
            const Vec2 rest = rules::blockStopPoint(r.dummyAt, p->Board.Box_Sprite[r.hit - 1]->getPosition(), d, probe.pitch, k);
            return rules::isRefund(rest, probe.start) ? Kind::Refund : Kind::Spend;
        }
        case rules::ScanOutcome::Machine: {
            if (p->Is_Tag_Same(n, r.hit)) return Kind::Cut;
            const Vec2 rest = rules::machineFrontPoint(p->Board.Machine_Sprite[r.hit - 1]->getPosition(), d, probe.pitch, standOff);
            return rules::isRefund(rest, probe.start) ? Kind::Refund : Kind::Spend;
        }
        case rules::ScanOutcome::Robot: {
            // A robot standing at a machine bounces the block; one already resting against that
            // machine gets its move back.
            std::vector<Vec2> machines;
            for (int m = 1; m <= p->Level.Total_Machine; ++m) machines.push_back(p->Board.Machine_Sprite[m - 1]->getPosition());
            const int at = rules::guardedMachine(p->Board.Roboat_Dummy[r.hit - 1]->getPosition(), machines.data(), p->Level.Total_Machine);
            if (at == 0) return Kind::Spend;
            const Vec2 rest = rules::machineFrontPoint(machines[at - 1], d, probe.pitch, standOff);
            return rules::isRefund(rest, probe.start) ? Kind::Refund : Kind::Spend;
        }
        default: return Kind::Spend;  // an open line: spent, nothing cut
    }
}

bool swipable(Play_Area_Demo* p, int n, const std::vector<int>& gone) {
    return p->Board.Box_Sprite[n - 1]->getOpacity() == opacity::kFreeBlock && !p->Board.Box_Sprite[n - 1]->isRunningActions() &&
           std::find(gone.begin(), gone.end(), n) == gone.end();
}

std::vector<int> directionsOf(Play_Area_Demo* p, int n) {
    if (p->Level.Box_Up_Down[n - 1] == rules::kVertical) return {rules::kUp, rules::kDown};
    return {rules::kRight, rules::kLeft};
}

// The first cut of the shortest run of at most `depth` cuts after which some swipe spends a
// move without cutting while two blocks or more are left; 0 when there is none.
struct Choice { int n = 0, d = 0; };
Choice cutTowardASpend(Play_Area_Demo* p, std::vector<int>& gone, int live, int depth) {
    for (int limit = 1; limit <= depth; ++limit) {
        std::function<bool(int)> search = [&](int left) -> bool {
            for (int n = 1; n <= p->Level.Total_Box; ++n) {
                if (!swipable(p, n, gone)) continue;
                for (int d : directionsOf(p, n))
                    if (predict(p, n, d, gone) == Kind::Spend && live - static_cast<int>(gone.size()) >= 2) return true;
            }
            if (left == 0 || live - static_cast<int>(gone.size()) <= 2) return false;
            for (int n = 1; n <= p->Level.Total_Box; ++n) {
                if (!swipable(p, n, gone)) continue;
                for (int d : directionsOf(p, n)) {
                    if (predict(p, n, d, gone) != Kind::Cut) continue;
                    gone.push_back(n);
                    const bool found = search(left - 1);
                    gone.pop_back();
                    if (found) return true;
                }
            }
            return false;
        };
        for (int n = 1; n <= p->Level.Total_Box; ++n) {
            if (!swipable(p, n, gone)) continue;
            for (int d : directionsOf(p, n)) {
                if (predict(p, n, d, gone) != Kind::Cut || live <= 2) continue;
                gone.push_back(n);
                const bool found = search(limit - 1);
                gone.pop_back();
                if (found) return {n, d};
            }
        }
    }
    return {};
}

// Plays level `level` shown as `display` to a loss; returns false (with `why`) when the game went
// wrong, sets `unlosable` when the strategy ran out of swipes that do not clear the board.
bool playToLoss(int level, int display, std::string* script, bool* unlosable, std::string* why) {
    Run run;
    if (!run.command("launch") || !run.command("level " + std::to_string(level) + " " + std::to_string(display)) ||
        !run.command("frames 2") || !run.settle()) {
        *why = "set-up: " + run.error;
        return false;
    }
    for (int guard = 0; guard < 400; ++guard) {
        Play_Area_Demo* p = run.play();
        if (!p) {
            *why = "the play scene went away";
            return false;
        }
        if (run.popup(kTagOutOfMoves)) break;
        if (run.popup(kTagLevelComplete)) {
            // The last blocks went by cuts this player could not avoid (or a robot moved off a
            // cutter between the look and the swipe): not a fault of the game.
            *unlosable = true;
            return true;
        }
        if (p->Level.Total_Moves == 0) {
            *why = "no moves left, blocks left, and no out-of-moves popup";
            return false;
        }
        int live = 0;
        for (int n = 1; n <= p->Level.Total_Box; ++n) live += p->Board.Box_Sprite[n - 1]->getOpacity() != opacity::kConsumedBlock;
        // A swipe that spends a move without cutting, else the cut that leads soonest to one,
        // else any cut that does not clear the board.
        std::vector<int> gone;
        Choice pick, anyCut;
        for (int n = 1; n <= p->Level.Total_Box && !pick.n; ++n) {
            if (!swipable(p, n, gone)) continue;
            for (int d : directionsOf(p, n)) {
                const Kind k = predict(p, n, d);
                if (k == Kind::Spend) {
                    pick = {n, d};
                    break;
                }
                if (k == Kind::Cut && !anyCut.n && live > 1) anyCut = {n, d};
            }
        }
        if (!pick.n) pick = cutTowardASpend(p, gone, live, 3);
        if (!pick.n) pick = anyCut;
        const int n = pick.n, d = pick.d;
        if (!n) {
            *unlosable = true;
            return true;
        }
        if (!run.command("swipe-block " + std::to_string(n) + " " + directionWord(d)) || !run.settle()) {
            *why = "swipe: " + run.error;
            return false;
        }
    }
    if (!run.popup(kTagOutOfMoves)) {
        *why = "the out-of-moves popup never opened";
        return false;
    }
    run.command("expect popups.0 == 6478");
    *script = run.script;
    return true;
}

std::vector<int> shippedLevels() {
    Run lister;
    lister.command("launch");
    std::vector<int> levels;
    for (int n = 1; n <= 150; ++n)
        if (loadLevelData(n).ok()) levels.push_back(n);
    return levels;
}

TEST(LevelsLoss, EveryShippedLevelCanBeLostAndTheLossReplays) {
    const std::vector<int> levels = shippedLevels();
    ASSERT_FALSE(levels.empty());
    std::vector<std::string> unlosable;
    int lost = 0;
    for (int level : levels) {
        for (int display : level >= 50 ? std::vector<int>{20, level + 88} : std::vector<int>{20}) {
            const std::string name = "level " + std::to_string(level) + (display == 20 ? "" : " mirrored");
            std::string script, why;
            bool cannot = false;
            ASSERT_TRUE(playToLoss(level, display, &script, &cannot, &why)) << name << ": " << why;
            if (cannot) {
                unlosable.push_back(name);
                continue;
            }
            ++lost;
            // The recorded script, from a fresh start, ends at the same popup.
            sim::ParseResult parsed = sim::parseScript(script);
            ASSERT_TRUE(parsed.ok()) << name << ": " << parsed.error;
            sim::Simulator replay(sim::Options{QUILLOR_ASSETS_DIR, "", nullptr});
            std::ostringstream out;
            const sim::Outcome outcome = replay.run(parsed.commands, out);
            EXPECT_EQ(outcome.status, 0) << name << ": " << outcome.message << "\n" << script;
        }
    }
    std::string list;
    for (const std::string& u : unlosable) list += " [" + u + "]";
    std::printf("%d boards lost and replayed; cannot be lost:%s\n", lost, list.empty() ? " none" : list.c_str());
    EXPECT_GT(lost, 0);
}

}  // namespace
