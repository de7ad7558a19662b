// Replays the solver's plan of a level on the real game, headless and in-process: a fresh
// simulator per level, the plan's swipes timed as a patient player would make them (the board at
// rest, robots clear of the lane's end), each swipe checked against the cell model, and the level
// won with the level-complete popup and the expected moves left. Every run is written down as a
// quillor-sim script that plays the same game again. Needs quillor_sim and quillor_levels.
#pragma once
#include <functional>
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
    // seconds after the one before (drawn per swipe, seeded by the level and `gapSeed`; equal
    // bounds give a fixed rhythm), as soon as the board takes it, whoever stands at the lane's
    // end. A swipe that bounces off a robot is made again `bounceWait` seconds later (a robot's
    // step: the player lets it walk on; 0: after the next gap), then the rhythm goes on. Gaps 0:
    // wait for the robots as a patient player does.
    double gapMin = 0, gapMax = 0;
    double bounceWait = 1.25;
    uint64_t gapSeed = 0;
    // The first swipe comes this many seconds after the board first takes a swipe (the robots
    // walk from the moment it is built, so this sets where they are when play starts).
    double startOffset = 0;
    // Moves added to the level's budget as it opens, so a run that the robots would leave out of
    // moves plays on to the end and shows what they cost.
    int extraMoves = 0;
    // The plan of the level's opening board, when the caller has solved it already (null: solve).
    const levels::Solution* plan = nullptr;
    // Play the source itself rather than the level the game was built with: its level data from
    // a level file put first on the game's search path, its geometry lent to the board's layout.
    // For boards a tool has just made (the generator) and for test fixtures.
    bool playSource = false;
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
    int robotCost = 0;    // those of them that cost a move (a bounce at the robot's own slot does not)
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

// --- Robots and timing ---------------------------------------------------------------------
// Robots never change which swipes win, only when a swipe bounces; a robot level's budget must
// forgive a player who swipes the plan at any steady rhythm, from any moment of the robots' walk,
// and who after a bounce lets the robot step on before swiping that block again. The check plays
// the plan in the game for every rhythm of `TimingOptions` from start offsets spread evenly over
// the robots' walk (there and back, one step per 1.25 s; with several robots, until all stand
// where they started again), plain and, for levels 50..137, mirrored.

struct TimingOptions {
    Options replay;  // assets, solver limits, playSource; its gaps and offset are set per run
    double rhythmFrom = 0.5, rhythmTo = 2.5, rhythmStep = 0.25;  // steady gaps, in seconds
    int randomSeeds = 3;                   // runs with a gap drawn from rhythmFrom..rhythmTo
    int offsets = 10;                      // start offsets per rhythm (at least 10)
    double offsetSpacing = 0.5;            // more offsets where the walk is long, at most this apart
    bool mirroredToo = true;               // levels the game mirrors are also played mirrored
    int jobs = 1;                          // worker processes (the game is one per process)
    // Called in the calling process after each finished run: runs done, runs in all.
    std::function<void(int, int)> progress;
};

// One run of the check: the level (shown as `display`), a rhythm and a start offset.
struct TimingRun {
    int level = 0, display = 0;
    bool mirrored = false;
    double gapMin = 0, gapMax = 0;  // equal for a steady rhythm
    int seed = 0;                   // the random rhythm's seed, 0 for a steady one
    double startOffset = 0;
    std::string rhythm() const;     // "1.25 s" or "0.5-2.5 s seed 2"
};

struct TimingReport {
    int level = 0;
    int budget = 0, planMoves = 0;
    int runs = 0, won = 0;
    // The first run not won in the order played (plain before mirrored, rhythms fast to slow,
    // then the random ones, offsets early to late), and why.
    bool failed = false;
    TimingRun firstFailure;
    std::string failure;
    // Over every run: the fewest moves left at the end (negative: the moves a run was short of),
    // and the most swipes the robots cost. A budget of planMoves + mostSwipesLost wins them all.
    int fewestMovesLeft = 0;
    int mostSwipesLost = 0;
    bool passed() const { return runs > 0 && won == runs; }
    int spareNeeded() const { return mostSwipesLost; }
};

// The seconds after which every robot of the level stands where it started, walking the same
// way: the least common multiple of their walks there and back (0 without a walking robot).
double robotWalkCycle(const levels::LevelSource& source);
// The runs the check makes of one level, in the order they are reported.
std::vector<TimingRun> timingRuns(const levels::LevelSource& source, const TimingOptions& options);
// Whether every run of the level wins in the game, and what the robots cost at worst. A level
// without robots passes with no runs. With jobs > 1 the runs are shared among that many forked
// worker processes (none when this process has a game engine already; then they run here).
// The workers are forked: call it with jobs > 1 only while no other thread of the process holds
// a lock (before a tool starts its own threads, or from a process of its own).
TimingReport checkRobotTiming(const levels::LevelSource& source, const TimingOptions& options);
// The same for several levels, the workers shared among all their runs.
std::vector<TimingReport> checkRobotTiming(const std::vector<const levels::LevelSource*>& sources,
                                           const TimingOptions& options);
// "level 65: passed, 1 moves left at worst" or "level 65: FAILS at 0.5 s from 3.75 s (mirrored):
// ..., needs 3 spare".
std::string describe(const TimingReport& r);

// The walks a level's robots may take instead of their own: each robot keeps its side and walks
// between two of its machines past at least one cutter that the fewest plan cuts at. One robot
// changed at a time comes first, the walks nearest the old one first; then both of two robots.
std::vector<std::vector<levels::SourceRobot>> otherRobotWalks(const levels::LevelSource& source);

// Tries up to `tries` of those walks with checkRobotTiming; the first that wins every run is
// given to `source`. `log` hears one line per walk tried.
struct RefitResult {
    bool fitted = false;
    int tried = 0;
    std::string walk;     // "4->5 12->11": each robot's start and end
    TimingReport report;  // of the last walk tried
};
RefitResult refitRobotWalks(levels::LevelSource& source, const TimingOptions& options, int tries,
                            const std::function<void(const std::string&)>& log = {});

}  // namespace replay

