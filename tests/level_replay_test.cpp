// Every shipped level, won in the real game: the solver's plan is played through quillor-sim's
// runner (swipes on the blocks' pictures, waiting for the board to settle and for robots to
// leave the target cutter), recorded as a quillor-sim script, and the recorded script replayed
// from a fresh start must win with exactly the budget's slack left. Levels 50..137 are also won
// mirrored, at a "Display_Level" that shows them mirrored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/node_tags.h"
#include "engine/engine.h"
#include "play/Play_Area_Demo.h"
#include "tools/levels/board.h"
#include "tools/levels/solver.h"
#include "sim/simulator.h"

namespace {

using namespace levels;

const char* directionWord(int d, bool mirrored) {
    switch (d) {
        case kUp: return "up";
        case kDown: return "down";
        case kRight: return mirrored ? "left" : "right";
        case kLeft: return mirrored ? "right" : "left";
        default: return "?";
    }
}

// The display number a level is played at: its own, but past the booster tutorials of 6 and 10
// (which take every touch until the booster is bought), outside the mirrored bands 138..225
// and 315..402 unless mirrored, and then in the 138..225 band.
int displayFor(int level, bool mirrored) {
    if (mirrored) return level + 88;
    if (level == 6 || level == 10) return level + 226;
    if (level >= 138) return level + 100;  // 150 would be shown mirrored
    return level;
}

class Replayer {
public:
    Replayer() : sim_(sim::Options{QUILLOR_ASSETS_DIR, "", nullptr}) {}

    // Runs one script line and records it.
    void run(const std::string& line) {
        sim::ParseResult p = sim::parseScript(line + "\n", sim_.launched());
        ASSERT_TRUE(p.ok()) << line << ": " << p.error;
        sim::Outcome outcome;
        std::ostringstream out;
        for (const sim::Command& c : p.commands) ASSERT_TRUE(sim_.step(c, out, outcome)) << line << ": " << outcome.message;
        script_ += line + "\n";
    }
    const std::string& script() const { return script_; }

    // The running play scene, read directly: polling the whole dumped state every frame would
    // cost more than the game itself.
    Play_Area_Demo* play() const {
        eng::Scene* scene = eng::director().getRunningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* p = dynamic_cast<Play_Area_Demo*>(child)) return p;
        return nullptr;
    }
    bool touchable() const {
        Play_Area_Demo* p = play();
        return p && p->Stage.Touch_Listener && p->Stage.Touch_Listener->isEnabled();
    }
    bool popupOpen(int tag) const {
        Play_Area_Demo* p = play();
        return p && p->getChildByTag(tag);
    }
    // Frames in small steps until `ready` holds (or `seconds` pass).
    bool waitFor(const std::function<bool()>& ready, double seconds) {
        for (int i = 0; i < seconds * 20; ++i) {
            if (ready()) return true;
            run("frames 3");
        }
        return ready();
    }

private:
    sim::Simulator sim_;
    std::string script_;
};

struct LevelCase {
    LevelSource source;
    std::vector<Move> plan;
};

std::vector<LevelCase> shippedPlans() {
    std::vector<LevelCase> out;
    LevelSet set = loadLevelDirectory(std::string(QUILLOR_SOURCE_DIR) + "/levels");
    EXPECT_TRUE(set.errors.empty()) << (set.errors.empty() ? "" : set.errors.front().text());
    for (LevelSource& lv : set.levels) {
        Board board(lv);
        LevelCase c{lv, {}};
        if (lv.level == 1) {
            // The guided level allows blocks 3, 1, 2 in that order, as the hand shows them.
            c.plan = {{3, kLeft}, {1, kDown}};
            State s = board.initial();
            for (const Move& m : c.plan) s = board.apply(s, m)->state;
            for (int d : {kUp, kDown, kLeft, kRight})
                if (auto r = board.apply(s, {2, d}); r && r->consumed) {
                    c.plan.push_back({2, d});
                    break;
                }
        } else {
            Solution s = solve(board, board.initial());
            EXPECT_TRUE(s.solved) << lv.file;
            c.plan = s.plan;
        }
        out.push_back(std::move(c));
    }
    return out;
}

const std::vector<LevelCase>& plans() {
    static const std::vector<LevelCase> all = shippedPlans();
    return all;
}

// The game's blocks where the model has them: a cut block's dummy is parked far away, a block
// in play has its dummy on the centre of the cells the model gives it (Board_Layer space).
void expectBoardAgrees(Play_Area_Demo* p, const LevelSource& lv, const Board& board, const State& model, bool mirrored,
                       const std::string& where) {
    ASSERT_NE(p, nullptr) << where;
    const double D = lv.pitch;
    for (int i = 0; i < board.blockCount(); ++i) {
        const eng::Vec2 dummy = p->Board.Box_Dummy[i]->getPosition();
        if (model.pos[i] == kGone) {
            EXPECT_GE(dummy.x, 9000) << where << ": block " << i + 1 << " should be cut";
            continue;
        }
        const Board::Block& b = board.block(i);
        const double half = (b.length - 1) / 2.0;
        double a = b.axis == kVertical ? -b.lane : -(model.pos[i] + half);
        const double bb = b.axis == kVertical ? -(model.pos[i] + half) : -b.lane;
        if (mirrored) a = -(lv.columns - 1) - a;
        EXPECT_NEAR(dummy.x, lv.anchorX + a * D, 0.5) << where << ": block " << i + 1 << " x";
        EXPECT_NEAR(dummy.y, lv.anchorY + bb * D, 0.5) << where << ": block " << i + 1 << " y";
    }
}

// Plays a level's plan and returns the recorded script, ending in its expectations.
std::string playLevel(const LevelCase& c, bool mirrored) {
    const LevelSource& lv = c.source;
    const int display = displayFor(lv.level, mirrored);
    Replayer r;
    r.run("seed 1");
    r.run("launch");
    r.run("advance 0.5");
    r.run("level " + std::to_string(lv.level) + " " + std::to_string(display));
    r.run("advance 1.2");
    if (::testing::Test::HasFatalFailure()) return "";
    Play_Area_Demo* p = r.play();
    EXPECT_NE(p, nullptr) << lv.file << ": the play scene is not running";
    if (!p) return "";
    EXPECT_EQ(p->Board.Is_Flipped, mirrored) << lv.file;
    EXPECT_EQ(p->Level.Total_Moves, lv.moves) << lv.file;

    Board board(lv);
    State model = board.initial();
    const double pitch = lv.pitch;
    const double robotHalf = eng::pictureSize("PA_Roboat_Dummy.png").width / 2;
    const double dummyHalf = eng::pictureSize("PA_Dummy_1.png").width / 2;  // 28 x 44 and 44 x 28
    for (size_t k = 0; k < c.plan.size(); ++k) {
        const Move m = c.plan[k];
        auto step = board.apply(model, m);
        EXPECT_TRUE(step) << lv.file << " move " << k + 1;
        if (!step) return "";
        const int machine = step->machine;
        // Ready: touches on, and no robot by the cutter at the end of this slide. A robot one
        // pitch away is safe only while it rests (it rests 1 s after each 0.25 s step).
        std::vector<int> still(p->Level.Total_Roboat, 0);
        std::vector<eng::Vec2> last(still.size(), eng::Vec2{-1e6f, -1e6f});
        bool ready = false;
        for (int frame = 0; frame < 12 * 60 && !ready; ++frame) {
            p = r.play();
            bool ok = p && r.touchable();
            if (ok && lv.level == 1) ok = p->Hints.Hint_State == static_cast<int>(k);
            for (size_t i = 0; i < still.size() && ok; ++i) {
                const eng::Vec2 at = p->Board.Roboat_Dummy[i]->getPosition();
                still[i] = at == last[i] ? still[i] + 1 : 0;
                last[i] = at;
                if (machine == 0) continue;
                // Only a robot walking the cutter's own side can meet the block there.
                if (i < p->Level.Roboat_Machine_Value.size() && p->Level.Roboat_Machine_Value[i] != p->Machine_Side(machine)) continue;
                // Along the cutter's side: the robot's collision box (scaled) and the block's
                // dummy must not meet at the cutter, now or in the frames the swipe takes.
                const eng::Vec2 mp = p->Board.Machine_Sprite[machine - 1]->getPosition();
                const int side = lv.sideOfMachine(machine);
                const double along = (side == kTop || side == kBottom) ? std::fabs(at.x - mp.x) : std::fabs(at.y - mp.y);
                const double reach = robotHalf * lv.scale + dummyHalf + 2;
                if (along <= reach || (along <= reach + 0.25 * pitch && (still[i] < 3 || still[i] > 40))) ok = false;
            }
            if (ok) ready = true;
            else r.run("frames 1");
        }
        EXPECT_TRUE(ready) << lv.file << ": never ready for move " << k + 1;
        if (!ready) return "";
        expectBoardAgrees(p, lv, board, model, mirrored, lv.file + " before move " + std::to_string(k + 1));
        if (::testing::Test::HasFailure()) return "";
        r.run("swipe-block " + std::to_string(m.block) + " " + directionWord(m.direction, mirrored));
        model = step->state;
    }
    r.waitFor([&] { return r.touchable(); }, 3);
    p = r.play();
    expectBoardAgrees(p, lv, board, model, mirrored, lv.file + " at the end");
    const int left = lv.moves - static_cast<int>(c.plan.size());
    EXPECT_EQ(p ? p->Level.Total_Moves : -1, left) << lv.file << (mirrored ? " mirrored" : "");
    r.waitFor([&] { return r.popupOpen(kTagLevelComplete); }, 3);
    EXPECT_TRUE(r.popupOpen(kTagLevelComplete)) << lv.file << (mirrored ? " mirrored" : "") << ": no level-complete popup";
    std::string script = r.script();
    script += "expect play.Total_Moves == " + std::to_string(left) + "\n";
    script += "expect popups.length >= 1\n";
    return script;
}

void replayRecorded(const std::string& script, const std::string& name) {
    sim::ParseResult p = sim::parseScript(script);
    ASSERT_TRUE(p.ok()) << name << ": " << p.error;
    sim::Simulator fresh(sim::Options{QUILLOR_ASSETS_DIR, "", nullptr});
    std::ostringstream out;
    sim::Outcome o = fresh.run(p.commands, out);
    EXPECT_EQ(o.status, 0) << name << ": " << o.message;
    if (const char* dir = std::getenv("QUILLOR_REPLAY_DIR")) std::ofstream(std::string(dir) + "/" + name + ".sim") << script;
}

// The sanitizer build is several times slower: it plays every eighth level (level-replay's own
// shards cover the rest of the ground there).
#ifdef __SANITIZE_ADDRESS__
constexpr int kLevelStride = 8;
#else
constexpr int kLevelStride = 1;
#endif

// Wins every level (or every mirrored one) and replays each recorded script; the count won.
int winAll(bool mirrored) {
    int won = 0, seen = 0;
    for (const LevelCase& c : plans()) {
        if (mirrored && !levelIsMirrored(c.source.level)) continue;
        if (seen++ % kLevelStride != 0) continue;
        const std::string script = playLevel(c, mirrored);
        if (::testing::Test::HasFailure()) break;
        char name[40];
        std::snprintf(name, sizeof name, mirrored ? "level_%03d_mirrored" : "level_%03d", c.source.level);
        replayRecorded(script, name);
        if (::testing::Test::HasFailure()) break;
        ++won;
    }
    return won;
}

TEST(LevelReplay, EveryLevelIsWonInTheGameWithItsSlackLeft) {
    ASSERT_FALSE(plans().empty());
    std::printf("%d levels won\n", winAll(false));
}

TEST(LevelReplay, MirroredLevelsAreWonMirrored) {
    std::printf("%d mirrored levels won\n", winAll(true));
}

}  // namespace
