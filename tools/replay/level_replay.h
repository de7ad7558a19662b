// Replays the solver's plan of a level on the real game, headless and in-process: a fresh
// simulator per level, the plan's swipes timed as a patient player would make them (the board at
// rest, robots clear of the lane's end), each swipe checked against the cell model, and the level
// won with the level-complete popup and the expected moves left. Every run is written down as a
// quillor-sim script that plays the same game again. Needs quillor_sim and quillor_levels.
#pragma once
#include <string>
#include <vector>

#include "tools/levels/board.h"
#include "tools/levels/level_source.h"
#include "tools/levels/solver.h"

namespace replay {

struct Options {
    std::string assetsDir;
    levels::SolveLimits limits;
    // Instead of the plan: this many swipes drawn at random (seeded by the level), each
    // compared with the model, refunds and chained blocks included. 0: play the plan.
    int explore = 0;
    // A player who does not watch the robots: each swipe of the plan made `gapMin`..`gapMax`
    // seconds after the one before (drawn per swipe, seeded by the level; equal bounds give a
    // fixed rhythm), as soon as the board takes it, whoever stands at the lane's end. A swipe
    // that bounces off a robot is made again. 0: wait for the robots as a patient player does.
    double gapMin = 0, gapMax = 0;
};

struct LevelReplay {
    int level = 0;
    int display = 0;        // "Display_Level" the game was shown with
    bool mirrored = false;  // the game showed the board mirrored
    int planMoves = 0;      // the solver's plan (after a booster, the plan from there)
    bool planOptimal = false;
    int budget = 0;
    int swipes = 0;       // swipes the game took
    int movesLeft = -1;   // Total_Moves at the end
    int robotWaits = 0;   // swipes held back until a robot left the lane's end
    int robotBumps = 0;   // swipes of a careless rhythm that bounced off a robot
    bool exploring = false;  // random swipes instead of the plan
    int explored = 0;     // random swipes the game and the model agreed on
    int refunds = 0;      // swipes that changed nothing and gave their move back
    int chainedSwipes = 0;  // swipes of a chained block, which the game must not take
    std::string booster;  // what the tutorial's booster was used on, if any
    bool won = false;
    std::string reason;   // why not, or empty
    double gameSeconds = 0;
    std::string script;   // the quillor-sim script of the run, ending with its own checks
    // Won, or, when exploring, every swipe as the model has it.
    bool passed() const { return exploring ? reason.empty() : won; }
};

// The cell model's end of a lane, read from the source: which blocks a Box Eater sweep from
// machine `m` crosses, given the board state.
std::vector<int> blocksInMachineLane(const levels::Board& board, const levels::State& state, int m);

// Plays level `source` shown as "Display_Level" `display` (0: the level's own number).
LevelReplay replayLevel(const levels::LevelSource& source, int display, const Options& options);

// One line for a report: "level 36: plan 12, budget 15, won (3 left)".
std::string describe(const LevelReplay& r);

}  // namespace replay
