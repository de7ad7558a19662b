// The level replay: the solver's plan played on the game through sim::Simulator, waiting as a
// player would (board at rest, robots away from the lane's end, the first level's guide), each
// swipe compared with the cell model, every command recorded as a quillor-sim script.
#include "tools/replay/level_replay.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <sstream>

#include "app/globals.h"
#include "app/node_tags.h"
#include "engine/engine.h"
#include "play/FPLevels1.h"
#include "play/level_data.h"
#include "play/Play_Area_Demo.h"
#include "play/opacity_marks.h"
#include "play/outcome_rules.h"
#include "play/rules.h"
#include "sim/sim_play.h"
#include "sim/sim_script.h"
#include "sim/simulator.h"
#include "tools/replay/lent_level.h"
#include "tools/replay/level_loan.h"

namespace replay {

namespace {

// Indexed by a direction code, 1 to 4 clockwise from up. Index 0 is only a filler, so a caller has
// to pass a code in range, as moveText checks.
constexpr const char* kDirectionWord[] = {"", "up", "right", "down", "left"};
// Waits and gaps given in seconds are turned into frame counts with this, so they do not depend on
// how fast the machine runs.
constexpr double kFrame = 1.0 / 60.0;

// Nine significant digits are enough to give any float back unchanged, so a tap written into the
// script keeps its exact place.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Words a move in the model's direction. On a mirrored board the recorded swipe-block command says
// the opposite for left and right.
std::string moveText(levels::Move m) {
    return "block " + std::to_string(m.block) + " " + (m.direction >= 1 && m.direction <= 4 ? kDirectionWord[m.direction] : "?");
}

// On a mirrored board the game's left is the model's right.
int shownDirection(int direction, bool mirrored) {
    if (!mirrored) return direction;
    if (direction == levels::kLeft) return levels::kRight;
    if (direction == levels::kRight) return levels::kLeft;
    return direction;
}

// One robot as observeRobots last saw it. The still count tells laneEndClear how far into its rest
// the robot is.
struct RobotWatch {
    eng::Vec2 last;
    int stillFrames = 0;  // frames since the dummy last moved
};

// One game, from launch to report. playLevel issues commands through exec and frame, which also
// refresh play_ and the robots; swipe moves the model's state along with the game and compares the
// two. play_ can become null after any command or frame, so code that goes on using it has to test
// it first.
class Run {
public:
    // Holds a reference to the source and a pointer to the given plan, so both must outlive the
    // run. A loan is made here, before play() launches the game, so that the lent file and
    // geometry are in place when the level opens.
    Run(const levels::LevelSource& source, int display, const Options& options)
        : sim_(sim::Options{options.assetsDir, "", nullptr}), source_(source), board_(source), limits_(options.limits),
          exploreSwipes_(options.explore), gapMin_(options.gapMin), gapMax_(options.gapMax),
          bounceWait_(options.bounceWait), startOffset_(options.startOffset), extraMoves_(options.extraMoves),
          givenPlan_(options.plan) {
        // The level number and the caller's seed are both mixed in: the same pair gives the same
        // gaps again, and a caller's seed of 0 leaves the level's own sequence.
        gapSeed_ ^= static_cast<uint64_t>(source.level) * 0x9E3779B97F4A7C15ull;
        gapSeed_ ^= options.gapSeed * 0xBF58476D1CE4E5B9ull;
        if (options.playSource) lent_.emplace(loanOf(source));
        result_.exploring = options.explore > 0;
        result_.level = source.level;
        result_.display = display;
        result_.budget = source.moves;
    }

    // The script is put together even when playLevel returns early, so a failed run still shows
    // what was done and why it ended. Meant for one call per Run, as the recorded lines and the
    // result are not reset.
    LevelReplay play() {
        playLevel();
        result_.gameSeconds = eng::Engine::exists() ? eng::director().getTotalSeconds() : 0;
        // Frames run since the last command are not in the lines yet; without this the script
        // would end earlier than the run did.
        flushFrames();
        std::ostringstream script;
        script << "# level " << result_.level << " shown as level " << result_.display << (result_.mirrored ? " (mirrored)" : "");
        if (result_.exploring) script << ": " << result_.explored << " random swipes against the cell model\n";
        else script << ": the solver's plan of " << result_.planMoves << " swipes, budget " << result_.budget << "\n";
        if (!result_.booster.empty()) script << "# the tutorial's booster: " << result_.booster << "\n";
        if (result_.exploring) script << "# " << (result_.reason.empty() ? "the game agrees with the model" : "disagreement: " + result_.reason) << "\n";
        else script << "# " << (result_.won ? "won in the game" : "not won in the game: " + result_.reason) << "\n";
        for (const std::string& line : lines_) script << line << "\n";
        result_.script = script.str();
        return result_;
    }

private:
    // --- commands, recorded ------------------------------------------------------------------
    bool exec(const std::string& line) {
        // The frames that passed before this command have to stand before it in the script, or a
        // later run of the script would give the command too early.
        flushFrames();
        // Recorded before it is parsed or run, so the script of a failed run shows the command
        // that failed.
        lines_.push_back(line);
        sim::ParseResult parsed = sim::parseScript(line, sim_.launched());
        if (!parsed.ok()) return fail("the script line `" + line + "` is refused: " + parsed.error);
        std::ostringstream ignored;
        for (const sim::Command& c : parsed.commands) {
            sim::Outcome outcome;
            if (!sim_.step(c, ignored, outcome)) return fail("`" + line + "`: " + outcome.message);
        }
        // The command may have opened or closed the play scene, so play_ is brought up to date
        // before the caller reads it.
        observeRobots();
        return true;
    }
    // One frame, counted instead of recorded: flushFrames later writes 30 such calls as the single
    // line "frames 30". The two counters rise only here, so frames that a command runs by itself
    // do not count towards a gap or the start offset.
    void frame() {
        static const sim::Command once = [] {
            sim::Command c;
            c.name = "frames";
            c.args.push_back({"1", false});
            return c;
        }();
        std::ostringstream ignored;
        sim::Outcome outcome;
        sim_.step(once, ignored, outcome);
        ++pendingFrames_;
        ++framesSinceSwipe_;
        ++framesSinceReady_;
        observeRobots();
    }
    // A largest gap above zero is what selects the careless player; a smallest gap alone does not.
    bool careless() const { return gapMax_ > 0; }
    // The cast drops the fraction, so the added half rounds to the nearest frame: 0.99 s is 59.4
    // frames and gives 59, 1.26 s is 75.6 and gives 76.
    static int toFrames(double seconds) { return static_cast<int>(seconds / kFrame + 0.5); }
    // The careless player's next gap between swipes, in frames.
    int nextGapFrames() {
        // One step of a linear congruential generator modulo 2^64. Its top 53 bits over 2^53 give
        // t from 0 up to, not including, 1. With gaps from 0.5 to 1.5 s, t = 0.25 gives 0.75 s,
        // which is 45 frames; with equal gaps the result is constant, though the seed still moves
        // on.
        gapSeed_ = gapSeed_ * 6364136223846793005ull + 1442695040888963407ull;
        const double t = static_cast<double>(gapSeed_ >> 11) / 9007199254740992.0;
        return toFrames(gapMin_ + (gapMax_ - gapMin_) * t);
    }
    // Before the first swipe, the start offset from the moment the board first took a swipe.
    bool startWaited() {
        // Once a swipe or a bounce has been counted, the offset is behind us. Frames spent on the
        // tutorial's booster count towards it, as the counter starts when the board first comes to
        // rest.
        if (result_.swipes > 0 || result_.robotBumps > 0 || framesSinceReady_ >= toFrames(startOffset_)) return true;
        // The limit lies a second above the offset, so it cannot run out before the offset has
        // passed.
        return waitUntil([&] { return framesSinceReady_ >= toFrames(startOffset_); }, startOffset_ + 1);
    }
    void flushFrames() {
        if (pendingFrames_ > 0) lines_.push_back("frames " + std::to_string(pendingFrames_));
        pendingFrames_ = 0;
    }
    // Frames until `done` holds; false after `seconds`, or at once when the play scene is gone.
    bool waitUntil(const std::function<bool()>& done, double seconds) {
        // The condition is tested before each frame and once after the last, so one that already
        // holds costs no frame. It is called only while play_ is set, so a condition may read the
        // scene without testing for it.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (!play_) return false;
            if (done()) return true;
            frame();
        }
        return play_ && done();
    }
    bool fail(const std::string& why) {
        // The first reason stands, so a caller may fail again on the way out without hiding what
        // went wrong first. The false it returns lets a check end in a single return statement.
        if (result_.reason.empty()) result_.reason = why;
        return false;
    }

    // --- what the game shows -----------------------------------------------------------------
    bool touchOn() const {
        // One enabled listener is enough. The swipe methods also read this the other way round:
        // touches that have gone off show that the game took the swipe.
        for (const eng::TouchListener* l : eng::input().touchListenersOf(play_))
            if (l->isEnabled()) return true;
        return false;
    }
    bool popupOpen(int tag) const { return play_->Is_Popup_Open(tag); }
    // A move count of zero is a sign of its own, so the cause can be named even if the popup has
    // not opened.
    bool outOfMoves() const { return play_ && (popupOpen(kTagOutOfMoves) || play_->Level.Total_Moves <= 0); }
    bool anyPopup() const {
        for (int tag : outcome::kTouchOrder)
            if (popupOpen(tag)) return true;
        return popupOpen(kTagShopPanel);
    }
    // Blocks count from 1 in moves and scripts and from 0 in the arrays. A block without a sprite
    // reads as 0. Compared with kConsumedBlock, this is how the replay learns that the game has
    // taken a block away.
    int opacity(int n) const { return play_->Board.Box_Sprite[n - 1] ? play_->Board.Box_Sprite[n - 1]->getOpacity() : 0; }
    // The board takes a swipe: nothing slides, no level-end test or popup is on its way.
    bool atRest() const {
        // The null test has to come first, since the other tests read the scene through play_.
        if (!play_ || !touchOn() || anyPopup() || play_->Level_End_Pending()) return false;
        if (play_->Stage.Background_Sprite && play_->Stage.Background_Sprite->isRunningActions()) return false;
        for (int n = 1; n <= board_.blockCount(); ++n) {
            const eng::ProgressBar* s = play_->Board.Box_Sprite[n - 1];
            // A block already marked as consumed is passed over, so actions still running on it do
            // not hold up the next swipe.
            if (s && s->getOpacity() != ::opacity::kConsumedBlock && s->isRunningActions()) return false;
        }
        return true;
    }

    // Follows the play scene (null once it is gone) and how long each robot has stood still.
    void observeRobots() {
        // Looked up afresh after each command and frame, because a pointer kept from before could
        // outlast its scene.
        play_ = sim::runningPlay();
        if (!play_) return;
        // The game's count is bounded before it limits an index. Resizing keeps the watches that
        // exist, so a robot's still count goes on from frame to frame.
        const int count = std::clamp(play_->Level.Total_Roboat, 0, kMaxObjects);
        robots_.resize(count);
        for (int i = 0; i < count; ++i) {
            if (!play_->Board.Roboat_Dummy[i]) continue;
            const eng::Vec2 p = play_->Board.Roboat_Dummy[i]->getPosition();
            if (p.nearlyEquals(robots_[i].last, 0.01f)) ++robots_[i].stillFrames;
            else robots_[i].stillFrames = 0;
            robots_[i].last = p;
        }
    }
    // No robot stands at machine m's slot or can reach it before the swipe's scan (two frames
    // on): each is two slots off, or one slot off and early in its rest.
    bool laneEndClear(int m) const {
        // With no robots in the level, no such machine (0 means the swipe has none) or no sprite
        // for it, there is nothing to wait for.
        if (!play_->Level.Is_Roboat_View || m < 1 || m > play_->Level.Total_Machine || !play_->Board.Machine_Sprite[m - 1]) return true;
        const eng::Vec2 at = play_->Board.Machine_Sprite[m - 1]->getPosition();
        // The slot width is measured, not assumed: it is the distance to the nearest other
        // machine. Machines closer than one unit are left out, as a width near zero would make
        // every robot look far away.
        float slot = 1e9f;
        for (int j = 0; j < play_->Level.Total_Machine; ++j)
            if (j != m - 1 && play_->Board.Machine_Sprite[j]) {
                const float d = play_->Board.Machine_Sprite[j]->getPosition().distance(at);
                if (d > 1) slot = std::min(slot, d);
            }
        for (size_t i = 0; i < robots_.size(); ++i) {
            if (!play_->Board.Roboat_Dummy[i]) continue;
            const float d = play_->Board.Roboat_Dummy[i]->getPosition().distance(at);
            // With slots 40 apart, a robot 64 or more away cannot arrive in time. From 24 up to 64
            // it counts as one slot off and passes only at the right moment of its rest; nearer
            // than 24 it stands in the way.
            if (d >= 1.6f * slot) continue;
            // After 45 still frames 15 of the rest's 60 remain, more than the two the scan needs.
            // From 46 to 120 the next step may be close, so the swipe waits; 0 means that the
            // robot is moving.
            const int still = robots_[i].stillFrames;
            // A robot rests 60 frames between steps; one still for longer never walks.
            if (d >= 0.6f * slot && still >= 1 && (still <= 45 || still > 120)) continue;
            return false;
        }
        return true;
    }

    // The robot a block that should have left its place bounced off: the block is back where
    // it started, and a robot stands near the lane's end. 0 when there was none.
    int bumpingRobot(int m, int n, eng::Vec2 from) const {
        if (m == 0 || !play_->Level.Is_Roboat_View || opacity(n) == ::opacity::kConsumedBlock) return 0;
        // The block has to be back within one unit of its start. If it stands elsewhere this is no
        // bounce, however near a robot is.
        if (!play_->Board.Box_Sprite[n - 1]->getPosition().nearlyEquals(from, 1)) return 0;
        if (!play_->Board.Machine_Sprite[m - 1]) return 0;
        const eng::Vec2 at = play_->Board.Machine_Sprite[m - 1]->getPosition();
        // The block's return is the proof of a bounce, so the distance only picks which robot to
        // name. Robots are numbered from 1 here, which leaves 0 for none.
        int nearest = 0;
        float best = 1e9f;
        for (size_t i = 0; i < robots_.size(); ++i) {
            if (!play_->Board.Roboat_Dummy[i]) continue;
            const float d = play_->Board.Roboat_Dummy[i]->getPosition().distance(at);
            if (d < best) best = d, nearest = static_cast<int>(i) + 1;
        }
        return nearest;
    }

    // --- checks against the source and the model --------------------------------------------
    bool dataMatches() {
        // Checked before the first swipe, because a game holding other level data would fail later
        // with a misleading difference. It covers the counts, the moves and each block's colour,
        // length and axis; the blocks' places are left to boardDifference, once the board rests.
        const Play_Area_Demo& p = *play_;
        auto mismatch = [&](const std::string& what) {
            return fail("the game's level " + std::to_string(source_.level) + " differs from " + source_.file + ": " + what +
                        " (the level data needs compiling again)");
        };
        if (!p.Level.Level_Is_Usable) return fail("the game finds level " + std::to_string(source_.level) + " unusable");
        if (p.Level.Total_Box != board_.blockCount())
            return mismatch(std::to_string(p.Level.Total_Box) + " blocks, the source " + std::to_string(board_.blockCount()));
        if (p.Level.Total_Machine != source_.machineCount())
            return mismatch(std::to_string(p.Level.Total_Machine) + " machines, the source " + std::to_string(source_.machineCount()));
        if (p.Level.Total_Moves != source_.moves)
            return mismatch(std::to_string(p.Level.Total_Moves) + " moves, the source " + std::to_string(source_.moves));
        for (int i = 0; i < board_.blockCount(); ++i) {
            const levels::Board::Block& b = board_.block(i);
            // An entry that the game's list does not have reads as -1 instead of past the list's
            // end, and so shows up in the message.
            auto at = [i](const std::vector<int>& list) { return static_cast<size_t>(i) < list.size() ? list[i] : -1; };
            if (at(p.Level.Box_Color) != b.colour || at(p.Level.Box_Is_Single) != b.length || at(p.Level.Box_Up_Down) != b.axis)
                return mismatch("block " + std::to_string(i + 1) + " is colour " + std::to_string(at(p.Level.Box_Color)) + ", length " +
                                std::to_string(at(p.Level.Box_Is_Single)) + ", axis " + std::to_string(at(p.Level.Box_Up_Down)) +
                                "; the source's colour " + std::to_string(b.colour) + ", length " + std::to_string(b.length) +
                                ", axis " + std::to_string(b.axis));
        }
        return true;
    }
    // The board as the game shows it, on the cell model: the model's state with every block the
    // game has taken away marked gone.
    levels::State gameState(levels::State s) const {
        // Only the removal of blocks is taken from the game. Places stay the model's, so a block
        // that the game has moved still shows in boardDifference.
        for (int n = 1; n <= board_.blockCount(); ++n)
            if (opacity(n) == ::opacity::kConsumedBlock) s.pos[n - 1] = levels::kGone;
        return s;
    }
    std::string goneDifference(const levels::State& model) const {
        std::string out;
        for (int n = 1; n <= board_.blockCount(); ++n) {
            const bool modelGone = model.pos[n - 1] == levels::kGone, gameGone = opacity(n) == ::opacity::kConsumedBlock;
            if (modelGone == gameGone) continue;
            out += (out.empty() ? "" : ", ") + std::string("block ") + std::to_string(n) +
                   (modelGone ? " is cut in the model but still on the board" : " is gone in the game but not in the model");
        }
        return out;
    }

    levels::Solution solveFrom(const levels::State& s) const {
        // A won board is answered with an empty plan, already the shortest, without asking the
        // solver. Such boards turn up when a booster or a guided swipe takes the last block.
        if (!board_.isWon(s)) return levels::solve(board_, s, limits_);
        levels::Solution done;
        done.solved = done.optimal = true;
        return done;
    }

    // --- the parts of a replay ---------------------------------------------------------------
    // The tutorial of levels 6 and 10 lets only its booster answer: use it where it leaves the
    // shortest plan, then go on from the board it leaves.
    bool useTutorialBooster(levels::State& state) {
        // The visible focus mark tells which tutorial is running. Without one the state is left
        // alone and the replay goes on as usual.
        const bool bomb = play_->Hints.Bomb_Tutorial_Focus && play_->Hints.Bomb_Tutorial_Focus->isVisible();
        const bool eater = play_->Hints.Eater_Tutorial_Focus && play_->Hints.Eater_Tutorial_Focus->isVisible();
        if (!bomb && !eater) return true;
        const int k = bomb ? 0 : 1;
        if (!play_->Boosters.Booster_Button[k]) return fail("the tutorial has no booster button");
        const eng::Vec2 at = sim::nodeCentre(play_->Boosters.Booster_Button[k]);
        if (!exec("tap " + number(at.x) + " " + number(at.y))) return false;
        frame();
        if (!play_) return fail("the play scene went away after the booster's tap");
        const bool armed = bomb ? play_->Boosters.Jelly_Bomb_Mode : play_->Boosters.Box_Eater_Mode;
        // A booster that does not arm is no failure: the board is unchanged, so the plan starts
        // from the same state, and the report says why no booster was used.
        if (!armed) {
            result_.booster = std::string(bomb ? "Jelly Bomb" : "Box Eater") + " not armed (too few coins)";
            return true;
        }
        // The candidates: every free block for the bomb, every machine for the eater.
        // The shortest plan left wins; between equals, the use that takes more blocks away.
        int best = 0, bestMoves = 1 << 30, bestLeft = 0;
        const int candidates = bomb ? board_.blockCount() : source_.machineCount();
        // Each candidate costs a solve of its own, so this loop can take as many full searches as
        // there are blocks or machines. A chained block is no target for the bomb.
        for (int c = 1; c <= candidates; ++c) {
            levels::State after = state;
            if (bomb) {
                if (after.pos[c - 1] == levels::kGone || board_.isLocked(after, c - 1)) continue;
                after.pos[c - 1] = levels::kGone;
            } else {
                // The lane's blocks are marked gone whether they are chained or not, as
                // blocksInMachineLane looks only at where they lie.
                for (int n : blocksInMachineLane(board_, state, c)) after.pos[n - 1] = levels::kGone;
            }
            // Of plans with 12, 11 and 11 moves the two of 11 stay in the race; if those leave 9
            // and 8 blocks, the 8 wins, and a full tie keeps the lower number. A candidate whose
            // search was cut off without a plan is dropped.
            const levels::Solution s = solveFrom(after);
            const int left = board_.blocksLeft(after);
            if (s.solved && (s.moves() < bestMoves || (s.moves() == bestMoves && left < bestLeft)))
                best = c, bestMoves = s.moves(), bestLeft = left;
        }
        if (best == 0) return fail("no use of the tutorial's booster leaves a winnable board");
        if (!waitUntil([&] { return play_ && play_->Boosters.Booster_Info_Popup[0] && !play_->Boosters.Booster_Info_Popup[0]->isRunningActions(); }, 1))
            return fail("the booster never settled");
        if (!exec((bomb ? "tap-block " : "tap-machine ") + std::to_string(best))) return false;
        result_.booster = std::string(bomb ? "Jelly Bomb on block " : "Box Eater from machine ") + std::to_string(best);
        // The bomb turns touches off at once, the eater once its cutter has grown (0.25 s).
        waitUntil([&] { return !touchOn() || play_->Boosters.Raw_Sweep_Active; }, 1);
        // The wait above sees the booster begin. Without it the board, still at rest from before
        // the tap, could pass this test before anything had happened.
        if (!waitUntil([&] { return atRest() && !play_->Boosters.Raw_Sweep_Active; }, 8))
            return fail("the board did not settle after the " + result_.booster);
        // What the game took away decides, not what the candidate assumed, so the plan that
        // follows starts from the board as it is. An unchanged state means that the booster did
        // nothing.
        const levels::State seen = gameState(state);
        if (seen == state) return fail("the " + result_.booster + " took no block away");
        state = seen;
        return true;
    }

    // The first level's guide lets one block be picked at a time: make the next swipe one of
    // that block's that still wins, and plan the rest from there.
    std::optional<std::vector<levels::Move>> followGuide(const levels::State& state, std::vector<levels::Move> plan) {
        // The plan is kept when no block is guided, the guided block is gone, nothing is left to
        // do, or the next swipe already is that block's.
        const int g = rules::guidedBlock(play_->Hints.Hint_State);
        if (g < 1 || g > board_.blockCount() || state.pos[g - 1] == levels::kGone || plan.empty() || plan.front().block == g)
            return plan;
        std::optional<std::vector<levels::Move>> best;
        for (int d = levels::kUp; d <= levels::kLeft; ++d) {
            const auto r = board_.apply(state, {g, d});
            // A swipe that the model refuses or that changes nothing brings the level no nearer to
            // its end, so it is not considered.
            if (!r || r->state == state) continue;
            const levels::Solution rest = solveFrom(r->state);
            // The guided swipe counts as one move. With a best of 9, a rest of 8 makes 9 again and
            // is skipped, while a rest of 7 makes 8 and replaces it.
            if (!rest.solved || (best && static_cast<int>(best->size()) <= 1 + rest.moves())) continue;
            best = std::vector<levels::Move>{{g, d}};
            best->insert(best->end(), rest.plan.begin(), rest.plan.end());
        }
        // The empty result is already reported here, so the caller only has to stop.
        if (!best) fail("the guide shows block " + std::to_string(g) + ", and no swipe of it leaves a win");
        return best;
    }

    // Where the model puts block i's centre on the board: cells a pitch apart, counted left and
    // down from the anchor at the top-right square; a mirrored board counts them the other way.
    eng::Vec2 modelCentre(const levels::State& s, int i) const {
        const levels::Board::Block& b = board_.block(i);
        // A block's position is its first cell, so its centre lies half of length minus 1 further
        // on. A vertical block of length 2 in lane 2 at position 3 gets a = -2 and c = -3.5: with
        // a pitch of 40, 80 left of the anchor and 140 below it. Mirrored on 7 columns, a becomes
        // -6 + 2 = -4, which is 160 left.
        const float half = (b.length - 1) / 2.0f;
        float a = b.axis == levels::kVertical ? -b.lane : -(s.pos[i] + half);
        const float c = b.axis == levels::kVertical ? -(s.pos[i] + half) : -b.lane;
        if (result_.mirrored) a = -(board_.columns() - 1) - a;
        const float pitch = static_cast<float>(source_.pitch);
        return {static_cast<float>(source_.anchorX) + a * pitch, static_cast<float>(source_.anchorY) + c * pitch};
    }
    // The blocks the game has elsewhere than the model: cut or not, and the place of each.
    std::string boardDifference(const levels::State& model) const {
        std::string out = goneDifference(model);
        // The list stops growing at 300 characters, so a board that is shifted as a whole does not
        // flood the report. Blocks gone on either side are left to goneDifference.
        for (int n = 1; n <= board_.blockCount() && out.size() < 300; ++n) {
            if (model.pos[n - 1] == levels::kGone || opacity(n) == ::opacity::kConsumedBlock) continue;
            const eng::Vec2 want = modelCentre(model, n - 1);
            const eng::Vec2 dummy = play_->Board.Box_Dummy[n - 1] ? play_->Board.Box_Dummy[n - 1]->getPosition() : eng::Vec2{};
            const eng::Vec2 shown = play_->Board.Box_Sprite[n - 1]->getPosition();
            // The dummy and the sprite are two nodes of one block, and both have to be within one
            // unit of the cell. The message gives the sprite's place only, so when its two points
            // agree it is the dummy that is off.
            if (dummy.nearlyEquals(want, 1) && shown.nearlyEquals(want, 1)) continue;
            out += (out.empty() ? "" : ", ") + std::string("block ") + std::to_string(n) + " stands at (" + number(shown.x) +
                   ", " + number(shown.y) + "), the model's cell centre is (" + number(want.x) + ", " + number(want.y) + ")";
        }
        return out;
    }

    // One swipe, made once the board is at rest and the lane's end is clear, then compared with
    // the model: a chained block is not taken, a swipe that changes nothing gives its move back,
    // any other spends one and leaves every block where the model has it.
    bool swipe(levels::State& state, levels::Move m, const std::string& what) {
        const int n = m.block;
        const auto r = board_.apply(state, m);
        // The model refusing a swipe is expected in one case only, a chained block still on the
        // board; then the test is whether the game refuses too. Any other refusal means that the
        // plan does not fit the state.
        const bool chained = !r && n >= 1 && n <= board_.blockCount() && state.pos[n - 1] != levels::kGone &&
                             board_.isLocked(state, n - 1);
        if (!r && !chained) return fail(what + " cannot be made on the model's board");
        const int machine = r ? r->machine : 0;
        if (!waitUntil([&] { return atRest(); }, 8)) {
            if (outOfMoves())
                return fail(what + ": out of moves after " + std::to_string(result_.robotBumps) + " swipes into a robot");
            return fail("before " + what + ": the board never came to rest");
        }
        if (careless()) return carelessSwipe(state, m, *r, what);
        // Waiting for the offset runs frames, and the board may have stopped taking swipes
        // meanwhile, so its rest is tested again.
        if (!startWaited() || !waitUntil([&] { return atRest(); }, 8))
            return fail("before " + what + ": the board never came to rest");
        // Robots matter only to a swipe for which the model names a machine. Each wait counts once
        // in the report, however long it takes.
        if (machine != 0 && !laneEndClear(machine)) {
            ++result_.robotWaits;
            if (!waitUntil([&] { return atRest() && laneEndClear(machine); }, 20))
                return fail("before " + what + ": a robot never left machine " + std::to_string(machine));
        }
        const int direction = shownDirection(m.direction, result_.mirrored);
        // Kept from before the swipe: a changed move count shows that the swipe was taken, and the
        // block's old place lets bumpingRobot recognise a bounce.
        const int before = play_->Level.Total_Moves;
        const eng::Vec2 from = play_->Board.Box_Sprite[n - 1]->getPosition();
        // A block the game does not let go yet (a chain's last key still flying) is tried again.
        bool taken = false;
        // A chained block gets one try, since being refused is the right outcome for it; any other
        // gets up to 40.
        for (int attempt = 0; attempt < (chained ? 1 : 40) && !taken; ++attempt) {
            // The condition never holds, so this simply lets a tenth of a second pass.
            if (attempt > 0) waitUntil([] { return false; }, 0.1);
            // Tested again before each try, because the robots have walked on since the last one.
            if (!waitUntil([&] { return atRest() && (machine == 0 || laneEndClear(machine)); }, 20))
                return fail("before " + what + ": the board never came to rest");
            if (!exec("swipe-block " + std::to_string(n) + " " + kDirectionWord[direction])) return false;
            if (!play_) return fail(what + ": the play scene went away");
            // Either sign will do: the move count has changed, or the touches have gone off.
            taken = play_->Level.Total_Moves != before || !touchOn();
        }
        if (chained) {
            if (taken) return fail(what + ": the model keeps block " + std::to_string(n) + " chained, the game let it slide");
            // The game and the model agree that nothing happened, so the state, the swipe count
            // and the refunds stay as they were.
            ++result_.chainedSwipes;
            return true;
        }
        if (!taken) return fail(what + ": the game never took the swipe (block opacity " + std::to_string(opacity(n)) + ")");
        ++result_.swipes;
        // The model tells beforehand whether the swipe changes the board. One that does not is
        // counted as a swipe and as a refund, so that budget minus swipes plus refunds is the
        // number of moves left.
        const bool refund = r->state == state;
        if (refund) ++result_.refunds;
        // Running out of these 6 seconds is no failure in itself: the checks that follow then say
        // what is wrong with the board.
        waitUntil([&] { return (atRest() || popupOpen(kTagLevelComplete) || popupOpen(kTagOutOfMoves)) &&
                               (!r->consumed || opacity(n) == ::opacity::kConsumedBlock); },
                  6);
        if (!play_) return fail("after " + what + ": the play scene went away");
        // Looked for before the moves and places are compared, because a bounce would otherwise be
        // reported as a bare disagreement with the model.
        const int bumped = refund ? 0 : bumpingRobot(machine, n, from);
        if (bumped)
            return fail(what + ": block " + std::to_string(n) + " bounced off robot " + std::to_string(bumped) +
                        " at machine " + std::to_string(machine) + "'s end of the lane");
        // From 12 moves the game has to show 11, or 12 again when the model changes nothing.
        if (play_->Level.Total_Moves != before - (refund ? 0 : 1))
            return fail(what + ": the moves went from " + std::to_string(before) + " to " + std::to_string(play_->Level.Total_Moves) +
                        (refund ? "; the model changes nothing, so the move comes back" : ""));
        const std::string differs = boardDifference(r->state);
        if (!differs.empty()) return fail(what + ": the model and the game disagree: " + differs);
        // The state moves on only after the game was found to agree, so after a failure it still
        // describes the board before this swipe.
        state = r->state;
        return true;
    }

    // The plan's swipe by a player who keeps a rhythm and never looks at the robots: after the
    // gap (the first swipe after the start offset instead), as soon as the board takes a swipe.
    // A bounce off a robot spends the move (the game's rule) and the swipe is made again once the
    // robot has stepped on (the bounce wait; 0: after the next gap), until the moves run out.
    bool carelessSwipe(levels::State& state, levels::Move m, const levels::Board::Result& r, const std::string& what) {
        const int n = m.block;
        const int direction = shownDirection(m.direction, result_.mirrored);
        const bool first = result_.swipes == 0 && result_.robotBumps == 0;
        // Bounces that give their move back do not use up the moves, so the attempts are limited
        // too: with a budget of 20, to 40.
        for (int attempt = 0; attempt < 2 * result_.budget; ++attempt) {
            // Drawn on each attempt, even where the bounce wait or the start offset takes its
            // place, so those settings do not shift the sequence of gaps for the attempts that
            // follow.
            int gap = nextGapFrames();
            if (attempt > 0 && bounceWait_ > 0) gap = toFrames(bounceWait_);
            if (first && attempt == 0) gap = 0;
            if (first && attempt == 0 && !startWaited()) return fail("before " + what + ": the start offset never passed");
            // The 8 seconds for the board to settle come on top of the gap, so a long gap cannot
            // run into the limit by itself.
            if (!waitUntil([&] { return framesSinceSwipe_ >= gap && atRest(); }, gap * kFrame + 8)) {
                if (outOfMoves())
                    return fail(what + ": out of moves after " + std::to_string(result_.robotBumps) + " swipes into a robot");
                return fail("before " + what + ": the board never came to rest");
            }
            const int before = play_->Level.Total_Moves;
            const eng::Vec2 from = play_->Board.Box_Sprite[n - 1]->getPosition();
            if (!exec("swipe-block " + std::to_string(n) + " " + kDirectionWord[direction])) return false;
            if (!play_) return fail(what + ": the play scene went away");
            // The next gap is counted from here, through frame(), and so includes the time that
            // the block takes to slide.
            framesSinceSwipe_ = 0;
            // There is no second try here as in swipe(): a swipe that leaves both the moves and
            // the touches as they were ends the run.
            if (play_->Level.Total_Moves == before && touchOn()) return fail(what + ": the game never took the swipe");
            ++result_.swipes;
            const bool refund = r.state == state;
            if (refund) ++result_.refunds;
            // Until the block is cut, or has come to rest where it started (a bounce).
            waitUntil([&] { return (atRest() || popupOpen(kTagLevelComplete) || popupOpen(kTagOutOfMoves)) &&
                                   (!r.consumed || opacity(n) == ::opacity::kConsumedBlock ||
                                    (framesSinceSwipe_ > 0 && play_->Board.Box_Sprite[n - 1]->getPosition().nearlyEquals(from, 1))); },
                      6);
            if (!play_) return fail("after " + what + ": the play scene went away");
            // A swipe that changes nothing also leaves its block where it started, so refunds are
            // ruled out before the place is read as a bounce.
            if (!refund && bumpingRobot(r.machine, n, from)) {
                // Each bounce counts as a bump, but only one that spent its move stays among the
                // swipes and counts as a cost. That keeps budget minus swipes equal to the moves
                // left.
                ++result_.robotBumps;
                if (play_->Level.Total_Moves == before) --result_.swipes;  // a bounce against the robot's own slot gives it back
                else ++result_.robotCost;
                if (popupOpen(kTagOutOfMoves) || play_->Level.Total_Moves <= 0)
                    return fail(what + ": out of moves after " + std::to_string(result_.robotBumps) + " swipes into a robot");
                // The state was not moved on, so the next attempt makes the same swipe from the
                // same board.
                continue;
            }
            const std::string differs = boardDifference(r.state);
            if (!differs.empty()) return fail(what + ": the model and the game disagree: " + differs);
            state = r.state;
            return true;
        }
        return fail(what + ": bounced off robots " + std::to_string(2 * result_.budget) + " times");
    }

    // Swipes drawn at random among every block's two directions (chained blocks and swipes that
    // change nothing included), each compared with the model, until the moves run low.
    void explore(levels::State& state) {
        // The seed comes from the level and its shown number alone, so a disagreement turns up
        // again when the same walk is run once more.
        uint64_t seed = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(result_.level * 7919 + result_.display);
        auto next = [&seed](int below) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // The upper bits are used because the low bits of such a generator repeat after short
            // cycles.
            return static_cast<int>((seed >> 33) % static_cast<uint64_t>(below));
        };
        // Stops while one move is left, so the walk does not run into the out-of-moves popup.
        for (int k = 1; k <= exploreSwipes_ && play_ && !board_.isWon(state) && play_->Level.Total_Moves > 1; ++k) {
            // The guide counts as settled once Hint_Pos_Method is no longer scheduled. Only then
            // is its block read below.
            if (result_.display == 1 &&
                !waitUntil([&] { return atRest() && !play_->isScheduled("Hint_Pos_Method"); }, 4)) {
                fail("the guide never moved on");
                return;
            }
            std::vector<levels::Move> moves;
            for (int n = 1; n <= board_.blockCount(); ++n) {
                if (state.pos[n - 1] == levels::kGone) continue;
                // The guide of the first level lets only its block be picked.
                if (result_.display == 1 && n != rules::guidedBlock(play_->Hints.Hint_State)) continue;
                const bool vertical = board_.block(n - 1).axis == levels::kVertical;
                moves.push_back({n, vertical ? levels::kUp : levels::kRight});
                moves.push_back({n, vertical ? levels::kDown : levels::kLeft});
            }
            // With nothing to draw from, the walk ends early without a failure.
            if (moves.empty()) return;
            const levels::Move m = moves[next(static_cast<int>(moves.size()))];
            if (!swipe(state, m, "random swipe " + std::to_string(k) + " (" + moveText(m) + ")")) return;
            ++result_.explored;
        }
    }

    void playLevel() {
        // The fixed seed goes in before the launch, so the recorded script meets the same random
        // choices when it is run again.
        if (!exec("seed 1") || !exec("launch")) return;
        if (!exec("level " + std::to_string(source_.level) + " " + std::to_string(result_.display))) return;
        // The scene is replaced at once; an unusable level leaves it again a frame later.
        play_ = sim::runningPlay();
        if (!play_) frame();
        if (!play_) {
            fail("the play scene did not open");
            return;
        }
        // Read from the game, not worked out from the level number. shownDirection and modelCentre
        // depend on it, so it has to be set before the first comparison or swipe.
        result_.mirrored = play_->Board.Is_Flipped;
        if (!dataMatches()) return;

        levels::State state = board_.initial();
        if (!waitUntil([&] { return atRest(); }, 4)) {
            fail("the board never came to rest after it opened");
            return;
        }
        // The start offset is measured from this moment, the first at which the board would take a
        // swipe.
        framesSinceReady_ = 0;
        // The moves may change only now, after dataMatches has compared the level's own number
        // with the source. Exploring sets its own budget further down, so extra moves are left out
        // there.
        if (extraMoves_ > 0 && exploreSwipes_ == 0) {
            result_.budget += extraMoves_;
            if (!exec("moves " + std::to_string(result_.budget))) return;
        }
        if (!useTutorialBooster(state)) return;
        // Compared after the booster, so that the state already lacks what it took. A wrong
        // opening board is named here instead of being blamed on the first swipe.
        const std::string opened = boardDifference(state);
        if (!opened.empty()) {
            fail("as the level opens, the model and the game disagree: " + opened);
            return;
        }
        if (exploreSwipes_ > 0) {
            // Moves enough for every random swipe, so the walk reaches deep into the level.
            result_.budget = exploreSwipes_ + 1;
            // For 50 swipes the budget is 51: before the fiftieth 2 moves are left, so the stop in
            // explore() at a single move does not cut the walk short.
            if (!exec("moves " + std::to_string(result_.budget))) return;
            explore(state);
            if (result_.reason.empty()) {
                if (!waitUntil([&] { return atRest() || popupOpen(kTagLevelComplete); }, 8)) {
                    fail("the board never came to rest after the last random swipe");
                    return;
                }
                result_.movesLeft = play_->Level.Total_Moves;
                // With a budget of 51, 50 swipes and 4 of them given back, 5 moves have to be
                // left. Through exec the check becomes part of the script, and a failed one
                // becomes the run's reason.
                exec("expect play.Total_Moves == " + std::to_string(result_.budget - result_.swipes + result_.refunds));
            }
            return;
        }
        // A given plan is used only from the opening board. If a booster has taken blocks away it
        // no longer fits, and the rest is solved afresh. The timing check passes its plan in this
        // way, so a level is not solved again for each run.
        levels::Solution plan = givenPlan_ && state == board_.initial() ? *givenPlan_ : solveFrom(state);
        result_.planMoves = plan.moves();
        result_.planOptimal = plan.optimal;
        if (!plan.solved) {
            fail(plan.unsolvable ? "the model finds no plan" : "the solver gave up (" + std::to_string(plan.nodes) + " states)");
            return;
        }
        const bool guided = result_.display == 1;
        std::vector<levels::Move> todo = plan.plan;
        int index = 0;
        // The guide may replace the whole rest of the plan before any swipe, so the list shrinks
        // from the front instead of being walked by index.
        while (!todo.empty()) {
            if (guided) {
                if (!waitUntil([&] { return atRest() && !play_->isScheduled("Hint_Pos_Method"); }, 4)) {
                    fail("the guide never moved on");
                    return;
                }
                std::optional<std::vector<levels::Move>> next = followGuide(state, todo);
                if (!next) return;
                todo = *next;
            }
            if (!swipe(state, todo.front(), "swipe " + std::to_string(++index) + " (" + moveText(todo.front()) + ")")) return;
            todo.erase(todo.begin());
        }
        // Catches a plan that does not clear the board, which would otherwise look like a popup
        // that failed to open.
        if (!board_.isWon(state)) {
            fail("the plan ends with blocks left in the model");
            return;
        }
        // Waiting for either popup lets the wrong one be named at once, without running into the
        // time limit.
        if (!waitUntil([&] { return popupOpen(kTagLevelComplete) || popupOpen(kTagOutOfMoves); }, 8)) {
            fail("the last block went, and no level-complete popup opened");
            return;
        }
        result_.movesLeft = play_->Level.Total_Moves;
        if (!popupOpen(kTagLevelComplete)) {
            fail("the out-of-moves popup opened instead of the level-complete one");
            return;
        }
        // No refunds are added as in the random walk: a shortest plan holds no swipe that changes
        // nothing, so each swipe counted has spent a move.
        const int expected = result_.budget - result_.swipes;
        // These two lines let the script check the win by itself when it is run on its own.
        exec("expect popups.0 == " + std::to_string(kTagLevelComplete));
        exec("expect play.Total_Moves == " + std::to_string(expected));
        if (result_.movesLeft != expected) {
            fail("won with " + std::to_string(result_.movesLeft) + " moves left, not the expected " + std::to_string(expected));
            return;
        }
        result_.won = true;
    }

    // Members are destroyed in reverse order, so standing first keeps the simulator alive until
    // the loan in lent_ has been taken back.
    sim::Simulator sim_;
    const levels::LevelSource& source_;
    levels::Board board_;
    levels::SolveLimits limits_;
    LevelReplay result_;
    Play_Area_Demo* play_ = nullptr;
    std::vector<RobotWatch> robots_;
    std::vector<std::string> lines_;
    // Frames already run but not yet in lines_; flushFrames writes them out and sets this back to
    // zero.
    int pendingFrames_ = 0;
    int exploreSwipes_ = 0;
    double gapMin_ = 0, gapMax_ = 0;
    double bounceWait_ = 0, startOffset_ = 0;
    int extraMoves_ = 0;
    const levels::Solution* givenPlan_ = nullptr;
    // Empty when the game plays its own level data, in which case dataMatches shows whether that
    // data still fits the source.
    std::optional<LentLevel> lent_;
    uint64_t gapSeed_ = 0x243F6A8885A308D3ull;
    int framesSinceSwipe_ = 0;
    int framesSinceReady_ = 0;
};

}  // namespace

std::vector<int> blocksInMachineLane(const levels::Board& board, const levels::State& state, int m) {
    // Machines are numbered side by side: columns, rows, columns, rows. With 5 columns and 7 rows,
    // 1 to 5 and 13 to 17 are columns, 6 to 12 and 18 to 24 are rows; machine 14 gives 14 - 5 - 7
    // - 1, column lane 1.
    const int C = board.columns(), R = board.rows();
    int axisOfLane = 0, lane = -1;  // a column (vertical lane) or a row
    if (m >= 1 && m <= C) axisOfLane = levels::kVertical, lane = m - 1;
    else if (m <= C + R) axisOfLane = levels::kHorizontal, lane = m - C - 1;
    else if (m <= 2 * C + R) axisOfLane = levels::kVertical, lane = m - C - R - 1;
    else if (m <= 2 * C + 2 * R) axisOfLane = levels::kHorizontal, lane = m - 2 * C - R - 1;
    std::vector<int> out;
    // A number of 0 or less falls into the first row case and gets a negative lane; one past the
    // last machine matches no case and keeps -1. Both give an empty list.
    if (lane < 0) return out;
    for (int i = 0; i < board.blockCount(); ++i) {
        if (state.pos[i] == levels::kGone) continue;
        const levels::Board::Block& b = board.block(i);
        // For a block lying across the lane: length 3 at position 2 covers 2, 3 and 4, so it is in
        // lane 4 but not in lane 5.
        const int p = state.pos[i];
        // Along the lane's axis a block lies in it by its lane; across, when its cells reach it.
        const bool crosses = b.axis == axisOfLane ? b.lane == lane : (lane >= p && lane < p + b.length);
        if (crosses) out.push_back(i + 1);
    }
    return out;
}

LevelReplay replayLevel(const levels::LevelSource& source, int display, const Options& options) {
    // A display of 0 or less means that the level is shown under its own number.
    Run run(source, display > 0 ? display : source.level, options);
    return run.play();
}

std::string describe(const LevelReplay& r) {
    std::string line = "level " + std::to_string(r.level);
    if (r.display != r.level) line += " as " + std::to_string(r.display);
    if (r.mirrored) line += " (mirrored)";
    // A random walk has no plan and cannot be won, so its line reports agreement with the model
    // instead.
    if (r.exploring) {
        line += ": " + std::to_string(r.explored) + " random swipes (" + std::to_string(r.refunds) + " gave their move back";
        if (r.chainedSwipes) line += ", " + std::to_string(r.chainedSwipes) + " of a chained block";
        line += ")";
        if (r.robotWaits) line += ", waited for robots " + std::to_string(r.robotWaits) + "x";
    if (r.robotBumps) line += ", bounced off robots " + std::to_string(r.robotBumps) + "x";
        return line + (r.reason.empty() ? ", the game agrees with the model" : ", DISAGREES: " + r.reason);
    }
    line += ": plan " + std::to_string(r.planMoves) + (r.planOptimal ? "" : " (not proven shortest)") + ", budget " +
            std::to_string(r.budget);
    if (!r.booster.empty()) line += ", " + r.booster;
    if (r.robotWaits) line += ", waited for robots " + std::to_string(r.robotWaits) + "x";
    if (r.robotBumps) line += ", bounced off robots " + std::to_string(r.robotBumps) + "x";
    line += r.won ? ", won (" + std::to_string(r.movesLeft) + " moves left)" : ", NOT WON: " + r.reason;
    return line;
}

}  // namespace replay

// --- Robots and timing -------------------------------------------------------------------------

namespace replay {

namespace {

// In frames that is 15 of walking and 60 of rest, the same rest that laneEndClear counts on.
constexpr double kRobotStepSeconds = 1.25;  // a pitch in 0.25 s, then a rest of 1 s

// The result of one run. A worker process sends it as text, so a field added here also has to be
// written and read in playTasks, in the same order.
struct RunOutcome {
    bool won = false;
    int movesLeft = 0;  // with the level's own budget; negative: the moves it was short of
    int lost = 0;       // swipes the robots cost
    std::string reason;
};

// One run of the check: with the level's budget first (the verdict, in the game); a run that
// runs out of moves is played again with moves to spare, to count what the robots cost it.
RunOutcome playTimingRun(const levels::LevelSource& source, const TimingRun& run, const Options& base,
                         const levels::Solution* plan) {
    // A copy, so the caller's options stay as they are. What is not set here, such as the bounce
    // wait and the solver's limits, applies to each run alike.
    Options o = base;
    o.explore = 0;
    o.gapMin = run.gapMin, o.gapMax = run.gapMax;
    o.gapSeed = static_cast<uint64_t>(run.seed);
    o.startOffset = run.startOffset;
    o.extraMoves = 0;
    o.plan = plan;
    const LevelReplay r = replayLevel(source, run.display, o);
    RunOutcome out;
    out.won = r.won;
    out.lost = r.robotCost;
    out.movesLeft = r.won ? r.movesLeft : -1;
    if (r.won) return out;
    out.reason = r.reason;
    // The reason is recognised by its wording, which has to match the messages in swipe() and
    // carelessSwipe(). Any other failure is final, as more moves would not change it.
    if (r.reason.find("out of moves") == std::string::npos) return out;
    // A budget of 20 gets 50 moves more, enough for the run to go on past many bounces.
    o.extraMoves = 2 * source.moves + 10;
    const LevelReplay longer = replayLevel(source, run.display, o);
    // The first run stopped when its moves ran out and may have met fewer robots than the longer
    // one, so the larger cost is kept.
    out.lost = std::max(out.lost, longer.robotCost);
    // With a budget of 20 and 23 swipes in the longer run this is -3, three moves short. The
    // verdict stays lost either way.
    if (longer.won) out.movesLeft = source.moves - longer.swipes;
    else out.reason += " (with " + std::to_string(o.extraMoves) + " moves more: " + longer.reason + ")";
    return out;
}

struct TimingTask {
    size_t source;  // index into the sources
    TimingRun run;
};

// A newline ends a record in the worker's pipe, so one inside a reason would cut the record short
// and start a false one.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Every task played, in as many worker processes as asked: the game keeps process-wide state, so
// a process plays one game at a time. Worker k plays tasks k, k + jobs, ...; it writes a line per
// run ("index won movesLeft lost reason") into its pipe and the caller gathers them.
std::vector<RunOutcome> playTasks(const std::vector<const levels::LevelSource*>& sources,
                                  const std::vector<levels::Solution>& plans, const std::vector<TimingTask>& tasks,
                                  const TimingOptions& options) {
    std::vector<RunOutcome> outcomes(tasks.size());
    int done = 0;
    auto report = [&] {
        ++done;
        if (options.progress) options.progress(done, static_cast<int>(tasks.size()));
    };
    auto play = [&](size_t i) {
        const TimingTask& t = tasks[i];
        return playTimingRun(*sources[t.source], t.run, options.replay, &plans[t.source]);
    };
    // No more workers than tasks and at least one. The inner maximum keeps the range valid when
    // there are no tasks.
    const int jobs = std::clamp(options.jobs, 1, std::max(1, static_cast<int>(tasks.size())));
    // An engine that already exists would be copied into each forked process along with its state,
    // so the tasks are then played here one after another.
    if (jobs == 1 || eng::Engine::exists()) {
        for (size_t i = 0; i < tasks.size(); ++i) {
            outcomes[i] = play(i);
            report();
        }
        return outcomes;
    }
    // The caller's side of one worker. The pending text is the start of a line whose end has not
    // been read yet; a descriptor of -1 means that the pipe is closed.
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string pending;
    };
    std::vector<Worker> workers(jobs);
    std::vector<bool> arrived(tasks.size(), false);
    // Output still buffered would be copied into each child and could be written a second time
    // from there.
    std::fflush(nullptr);
    for (int k = 0; k < jobs; ++k) {
        int fds[2];
        // Without a pipe no further workers are started. Those already running do their share, and
        // the loop at the end plays what is missing.
        if (::pipe(fds) != 0) {
            workers.resize(k);
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The child has inherited the read ends of the workers before it, which are the
            // caller's to use.
            for (const Worker& w : workers)
                if (w.fd >= 0) ::close(w.fd);
            // With 3 jobs and 8 tasks the shares are 0, 3, 6, then 1, 4, 7, then 2, 5, so the runs
            // of one level are spread over the workers.
            for (size_t i = static_cast<size_t>(k); i < tasks.size(); i += static_cast<size_t>(jobs)) {
                const RunOutcome o = play(i);
                const std::string line = std::to_string(i) + " " + (o.won ? "1" : "0") + " " + std::to_string(o.movesLeft) +
                                         " " + std::to_string(o.lost) + " " + oneLine(o.reason) + "\n";
                // A write may take only a part of the line, so it goes on from where the last one
                // stopped. When writing fails the worker ends, and the caller plays the runs it
                // has not received.
                for (size_t at = 0; at < line.size();) {
                    const ssize_t n = ::write(fds[1], line.data() + at, line.size() - at);
                    if (n <= 0) ::_exit(3);
                    at += static_cast<size_t>(n);
                }
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // With its own write end closed just above, the caller sees the end of the pipe when the
        // worker exits; with a copy still open it would wait for ever.
        if (pid < 0) {
            ::close(fds[0]);
            workers.resize(k);
            break;
        }
        workers[k].pid = pid;
        workers[k].fd = fds[0];
    }
    // The list is built anew on each turn, so a closed pipe drops out, and the loop ends once none
    // is open. There is no time limit: the caller sleeps until a worker writes or ends.
    for (;;) {
        std::vector<pollfd> open;
        for (const Worker& w : workers)
            if (w.fd >= 0) open.push_back({w.fd, POLLIN, 0});
        if (open.empty()) break;
        if (::poll(open.data(), open.size(), -1) < 0) {
            // A signal only interrupts the wait. Any other error ends the gathering, and the runs
            // not yet received are played below.
            if (errno == EINTR) continue;
            break;
        }
        for (const pollfd& p : open) {
            // A hang-up gets through here as well as data, so that the read below can find the end
            // of the pipe.
            if (!p.revents) continue;
            Worker& w = *std::find_if(workers.begin(), workers.end(), [&](const Worker& x) { return x.fd == p.fd; });
            char buffer[4096];
            const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
            // Zero means that the worker has ended. An error is treated alike, since a run that
            // did not arrive is played later anyway.
            if (n <= 0) {
                ::close(w.fd);
                w.fd = -1;
                continue;
            }
            w.pending.append(buffer, static_cast<size_t>(n));
            // A read can hold several lines or end in the middle of one. Whole lines are taken off
            // the front, and the rest waits for the next read.
            for (size_t eol; (eol = w.pending.find('\n')) != std::string::npos;) {
                std::istringstream line(w.pending.substr(0, eol));
                w.pending.erase(0, eol + 1);
                size_t i = 0;
                int won = 0;
                RunOutcome o;
                // A line that does not parse, or whose index is out of range, is dropped. Its task
                // stays marked as not arrived and is played again below.
                if (!(line >> i >> won >> o.movesLeft >> o.lost) || i >= tasks.size()) continue;
                o.won = won != 0;
                // The reason comes last because it contains spaces. For a won run nothing follows
                // the numbers, and it stays empty.
                std::getline(line >> std::ws, o.reason);
                outcomes[i] = o;
                arrived[i] = true;
                report();
            }
        }
    }
    // Ended workers would stay behind as zombies if they were not waited for. Their status is not
    // used, as the arrived marks already tell which runs are missing.
    for (const Worker& w : workers) {
        int status = 0;
        if (w.pid > 0) ::waitpid(w.pid, &status, 0);
    }
    // A run whose worker could not be started or ended early is played here, so nothing is lost;
    // a crash shows again, in this process.
    for (size_t i = 0; i < tasks.size(); ++i)
        if (!arrived[i]) {
            outcomes[i] = play(i);
            report();
        }
    return outcomes;
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", s);
    return text;
}

}  // namespace

// Seed 0 marks a steady rhythm, where both gaps are equal, and reads like "0.8 s". A seeded one
// reads like "0.5-1.5 s seed 3".
std::string TimingRun::rhythm() const {
    if (seed == 0) return seconds(gapMin) + " s";
    return seconds(gapMin) + "-" + seconds(gapMax) + " s seed " + std::to_string(seed);
}

double robotWalkCycle(const levels::LevelSource& source) {
    long steps = 0;  // the robots all start as the board is built, so their walks repeat together
    for (const levels::SourceRobot& r : source.robots) {
        // A walk there and back from 2 to 5 takes 6 steps, one from 3 to 5 takes 4. Together they
        // repeat after 12 steps, which is 15 s. A robot that starts where it ends is left out, and
        // with no walkers the cycle is 0.
        const long walk = 2L * std::abs(r.end - r.start);
        if (walk > 0) steps = steps == 0 ? walk : std::lcm(steps, walk);
    }
    return static_cast<double>(steps) * kRobotStepSeconds;
}

std::vector<TimingRun> timingRuns(const levels::LevelSource& source, const TimingOptions& options) {
    std::vector<TimingRun> out;
    // An empty list is how a level without robots is told apart: its report keeps zero runs, and
    // describe() says so.
    if (source.robots.empty()) return out;
    std::vector<int> displays{source.level};
    if (options.mirroredToo && levels::levelIsMirrored(source.level)) displays.push_back(source.level + 88);
    // A robot that never walks still has a step's rhythm of the board to meet.
    const double cycle = std::max(robotWalkCycle(source), kRobotStepSeconds);
    // At least 10 start offsets. A cycle of 15 s with a spacing of 0.5 s gives 30; with 2 s it
    // gives 8, raised to 10. The small subtraction keeps a quotient a hair above 30 from being
    // rounded up to 31.
    int offsets = std::max(10, options.offsets);
    if (options.offsetSpacing > 0) offsets = std::max(offsets, static_cast<int>(std::ceil(cycle / options.offsetSpacing - 1e-9)));
    std::vector<std::pair<double, int>> rhythms;
    // From 0.5 to 1.5 s in steps of 0.25 s there are 5 rhythms. Multiplying keeps rounding errors
    // from adding up, and the small tolerance keeps the last rhythm in. A step of 0 or less gives
    // no steady ones.
    if (options.rhythmStep > 0)
        for (int k = 0; options.rhythmFrom + k * options.rhythmStep <= options.rhythmTo + 1e-9; ++k)
            rhythms.push_back({options.rhythmFrom + k * options.rhythmStep, 0});
    // Seeds start at 1, since 0 stands for a steady rhythm. The gap stored beside a seed is not
    // used.
    for (int seed = 1; seed <= options.randomSeeds; ++seed) rhythms.push_back({0, seed});
    for (int display : displays)
        for (const auto& [gap, seed] : rhythms)
            for (int k = 0; k < offsets; ++k) {
                // One run for each display, rhythm and offset: 2 displays, 8 rhythms and 10
                // offsets make 160 games.
                TimingRun r;
                r.level = source.level;
                r.display = display;
                r.mirrored = display != source.level;
                r.gapMin = seed ? options.rhythmFrom : gap;
                r.gapMax = seed ? options.rhythmTo : gap;
                r.seed = seed;
                // The offsets divide the cycle evenly: 15 s in 10 parts gives 0, 1.5 and so on up
                // to 13.5. The full cycle is left out, because there the robots stand as they did
                // at 0.
                r.startOffset = cycle * k / offsets;
                out.push_back(r);
            }
    return out;
}

std::vector<TimingReport> checkRobotTiming(const std::vector<const levels::LevelSource*>& sources,
                                           const TimingOptions& options) {
    // Works in three passes: list each level's runs and solve it once, play the runs of all levels
    // together so that the workers share them, then sum up for each level. Reports come back in
    // the order of the sources.
    std::vector<TimingReport> reports(sources.size());
    std::vector<levels::Solution> plans(sources.size());
    std::vector<TimingTask> tasks;
    for (size_t s = 0; s < sources.size(); ++s) {
        const levels::LevelSource& source = *sources[s];
        TimingReport& report = reports[s];
        report.level = source.level;
        report.budget = source.moves;
        const std::vector<TimingRun> runs = timingRuns(source, options);
        if (runs.empty()) continue;
        const levels::Board board(source);
        plans[s] = levels::solve(board, board.initial(), options.replay.limits);
        report.planMoves = plans[s].moves();
        // Without a plan there is nothing to play, so the runs count as failed at once and the
        // first of them is named in the report.
        if (!plans[s].solved) {
            report.runs = static_cast<int>(runs.size());
            report.failed = true;
            report.firstFailure = runs.front();
            report.failure = plans[s].unsolvable ? "the model finds no plan" : "the solver gave up";
            report.fewestMovesLeft = -1;
            continue;
        }
        for (const TimingRun& r : runs) tasks.push_back({s, r});
    }
    const std::vector<RunOutcome> outcomes = playTasks(sources, plans, tasks, options);
    std::vector<bool> seen(sources.size(), false);
    // Summed up in task order, whatever order the workers finished in, so the first failure
    // reported does not depend on the number of jobs.
    for (size_t i = 0; i < tasks.size(); ++i) {
        TimingReport& report = reports[tasks[i].source];
        const RunOutcome& o = outcomes[i];
        // A level's first run sets the starting value, so the minimum below is taken over real
        // runs only.
        if (!seen[tasks[i].source]) {
            seen[tasks[i].source] = true;
            report.fewestMovesLeft = o.movesLeft;
        }
        ++report.runs;
        if (o.won) ++report.won;
        else if (!report.failed) {
            report.failed = true;
            report.firstFailure = tasks[i].run;
            report.failure = o.reason;
        }
        report.fewestMovesLeft = std::min(report.fewestMovesLeft, o.movesLeft);
        report.mostSwipesLost = std::max(report.mostSwipesLost, o.lost);
    }
    return reports;
}

TimingReport checkRobotTiming(const levels::LevelSource& source, const TimingOptions& options) {
    return checkRobotTiming(std::vector<const levels::LevelSource*>{&source}, options).front();
}

std::string describe(const TimingReport& r) {
    std::string line = "level " + std::to_string(r.level) + ": ";
    if (r.runs == 0) return line + "no robots";
    if (r.passed()) line += "passed " + std::to_string(r.runs) + " runs";
    else
        line += "FAILS at " + r.firstFailure.rhythm() + " from " + seconds(r.firstFailure.startOffset) + " s" +
                (r.firstFailure.mirrored ? " (mirrored)" : "") + ": " + r.failure + "; won " + std::to_string(r.won) + " of " +
                std::to_string(r.runs) + " runs";
    line += ", plan " + std::to_string(r.planMoves) + " of " + std::to_string(r.budget) + ", " +
            std::to_string(r.fewestMovesLeft) + " moves left at worst, robots cost " + std::to_string(r.mostSwipesLost) +
            " swipes at worst";
    if (!r.passed()) line += ": needs " + std::to_string(r.spareNeeded()) + " spare";
    return line;
}

// The walks a level's robots may take instead of their own: each robot keeps its side and walks
// between two of its machines past at least one cutter that the fewest plan cuts at (a robot
// nowhere near the plan's cuts would be scenery). One robot changed at a time comes first, the
// walks nearest the old one first; then both of two robots changed.
std::vector<std::vector<levels::SourceRobot>> otherRobotWalks(const levels::LevelSource& lv) {
    levels::Board board(lv);
    const levels::Solution best = levels::solve(board, board.initial(), {});
    // The machines at which the plan cuts blocks, found by playing it on the model. When the
    // solver finds no plan the list stays empty and no walk passes the test below.
    std::vector<int> cutAt;
    levels::State s = board.initial();
    for (const levels::Move& m : best.plan) {
        auto r = board.apply(s, m);
        if (r->consumed) cutAt.push_back(r->machine);
        s = r->state;
    }
    const auto split = lv.splitCounts();
    std::vector<std::vector<levels::SourceRobot>> perRobot;
    for (const levels::SourceRobot& old : lv.robots) {
        // Each entry of the split counts is the last machine number of its side, so a side starts
        // one after the end of the one before, and the top at 1. With 5, 12, 17 and 24, side 3 has
        // machines 13 to 17.
        const int first = old.side == levels::kTop ? 1 : split[old.side - 2] + 1, last = split[old.side - 1];
        // On the top and right sides a walk starts at the lower number, on the other two at the
        // higher one.
        const bool upward = old.side == levels::kTop || old.side == levels::kRightSide;
        std::vector<std::pair<int, levels::SourceRobot>> walks;
        for (int a = first; a <= last; ++a)
            for (int b = a + 1; b <= last; ++b) {
                // With cuts at 4 and 9, a walk between 3 and 6 is kept for the 4, and one between
                // 5 and 8 is dropped.
                if (std::none_of(cutAt.begin(), cutAt.end(), [&](int m) { return m >= a && m <= b; })) continue;
                levels::SourceRobot r = old;
                r.start = upward ? a : b;
                r.end = upward ? b : a;
                if (r.start == old.start && r.end == old.end) continue;
                // The distance from the old walk is the shift of both ends: from 3->6, a walk 4->6
                // is 1 away and 5->8 is 4 away.
                walks.push_back({std::abs(r.start - old.start) + std::abs(r.end - old.end), r});
            }
        // Walks equally far away keep the order in which they were made, so the candidates come in
        // the same order each time.
        std::stable_sort(walks.begin(), walks.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        perRobot.emplace_back();
        for (const auto& w : walks) perRobot.back().push_back(w.second);
    }
    std::vector<std::vector<levels::SourceRobot>> out;
    // With 4 walks for one robot and 5 for the other, this gives 9 lists with one robot changed,
    // and the pairs below add 20. A level with another number of robots gets no combined changes.
    for (size_t i = 0; i < perRobot.size(); ++i)
        for (const levels::SourceRobot& r : perRobot[i]) {
            std::vector<levels::SourceRobot> robots = lv.robots;
            robots[i] = r;
            out.push_back(robots);
        }
    if (perRobot.size() == 2)
        for (const levels::SourceRobot& a : perRobot[0])
            for (const levels::SourceRobot& b : perRobot[1]) out.push_back({a, b});
    return out;
}

RefitResult refitRobotWalks(levels::LevelSource& lv, const TimingOptions& options, int tries,
                            const std::function<void(const std::string&)>& log) {
    RefitResult result;
    const std::vector<std::vector<levels::SourceRobot>> walks = otherRobotWalks(lv);
    // The limit counts candidates looked at, including those that the level check turns down. Only
    // the ones really played count as tried.
    const int count = std::min<int>(tries, static_cast<int>(walks.size()));
    for (int i = 0; i < count; ++i) {
        // The candidate is a copy, so the caller's level stays untouched unless a walk passes.
        levels::LevelSource next = lv;
        std::string walk;
        for (size_t k = 0; k < next.robots.size(); ++k) {
            // The robot's line is kept from the level itself; only its side and walk come from the
            // candidate.
            next.robots[k] = {walks[i][k].side, walks[i][k].start, walks[i][k].end, lv.robots[k].line};
            walk += (k ? " " : "") + std::to_string(next.robots[k].start) + "->" + std::to_string(next.robots[k].end);
        }
        // A walk that breaks the level's rules is dropped before the costly runs.
        if (!levels::checkLevelSource(next).empty()) continue;
        ++result.tried;
        // When no walk passes, the result keeps the report of the last one played.
        result.report = checkRobotTiming(next, options);
        if (log)
            log("walk " + std::to_string(i + 1) + " of " + std::to_string(count) + " (" + walk + "): " +
                std::to_string(result.report.won) + " of " + std::to_string(result.report.runs) + " runs won");
        if (!result.report.passed()) continue;
        // The first walk that wins all its runs is taken. As the nearest ones come first, the
        // level changes as little as the order allows.
        lv.robots = next.robots;
        result.fitted = true;
        result.walk = walk;
        return result;
    }
    return result;
}

}  // namespace replay
