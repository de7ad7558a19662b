// The desktop game as a player starts it, on a private Xvfb: screenshots of the home screen, a
// board and the level-complete popup against reference pictures, a recorded session replayed by
// quillor-sim, the back key's exit and a closed window ending with status 0.
// QUILLOR_UPDATE_REFERENCES=1 rewrites the references (scripts/update_references.sh).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/xvfb.h"

namespace {

// Starts the built game and the simulator as child processes and judges them by exit status, log
// text, screenshots and the files they leave behind. A typical test builds an argument list, hands
// it to run, and then reads the log with slurp or measures a picture with compare. Tests on the
// DesktopTest fixture need its X display to be up first, while the plain TEST cases open no
// window. Logs, stores and shots share one temporary folder for the whole process, so tests keep
// apart by using different file names.
const std::string kProgram = QUILLOR_DESKTOP_PROGRAM;
const std::string kSim = QUILLOR_SIM_PROGRAM;
const std::string kSource = QUILLOR_SOURCE_DIR;
const std::string kReferences = kSource + "/tests/desktop/reference";
const std::string kWin = kSource + "/tests/desktop/level_one_win.sim";

// The static is set on the first call, so one folder is made and later calls return the same path.
// mkdtemp writes the final name into its argument, which therefore has to be a writable array and
// not a literal.
std::string tempDir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/quillor-desktop-XXXXXX";
        return std::string(::mkdtemp(tmpl));
    }();
    return dir;
}

struct Outcome {
    int status = -1;  // exit status, or -1 when killed or timed out
    bool timedOut = false;
};

// Runs a program with its output sent to `log`, killing it after `seconds`. `poke` (if set)
// runs once after `pokeAfter` seconds with the child's pid.
Outcome run(const std::vector<std::string>& args, const std::string& log, double seconds = 60,
        std::function<void(pid_t)> poke = nullptr, double pokeAfter = 0) {
    // posix_spawn wants writable char pointers ending in a null. They are taken after the copy is
    // complete, because a vector that grew afterwards could move the strings and leave them
    // dangling.
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order added, so stderr is joined to stdout once that already points
    // at the log. The other way round, error messages would go to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    Outcome r;
    // The program is given by path, with no search of PATH. Passing environ lets a variable set by
    // a test reach the child.
    int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed start leaves status at -1 with timedOut false, so checking timedOut alone would
    // miss it.
    if (rc != 0) return r;
    auto start = std::chrono::steady_clock::now();
    bool poked = false;
    while (true) {
        int st = 0;
        // WNOHANG returns at once while the child runs, which leaves the loop free to poke it and
        // watch the clock.
        pid_t done = ::waitpid(pid, &st, WNOHANG);
        if (done == pid) {
            // A child ended by a signal has no exit status, so -1 stays and a check for 0 fails.
            if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
            return r;
        }
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (poke && !poked && t >= pokeAfter) {
            poked = true;
            poke(pid);
        }
        // SIGKILL cannot be caught, so the blocking wait that follows will end, and it collects
        // the child so that no zombie is left.
        if (t > seconds) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            r.timedOut = true;
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string slurp(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so a search for expected text fails
    // without throwing.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Difference {
    bool sameSize = false;
    double meanAbs = 0;       // mean absolute difference per channel, 0..255
    double farFraction = 0;   // share of pixels off by more than 48 on some channel
};

Difference compare(const std::string& gotPath, const std::string& wantPath) {
    Difference d;
    SDL_Surface* g0 = IMG_Load(gotPath.c_str());
    SDL_Surface* w0 = IMG_Load(wantPath.c_str());
    // A missing picture returns sameSize false with both differences still 0, which looks like a
    // perfect match. Callers must check sameSize first.
    if (!g0 || !w0) {
        if (g0) SDL_FreeSurface(g0);
        if (w0) SDL_FreeSurface(w0);
        return d;
    }
    // Gives both pictures four bytes a pixel in the same channel order, whatever the files held,
    // so x * 4 + c means the same channel in each.
    SDL_Surface* g = SDL_ConvertSurfaceFormat(g0, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* w = SDL_ConvertSurfaceFormat(w0, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(g0);
    SDL_FreeSurface(w0);
    d.sameSize = g->w == w->w && g->h == w->h;
    if (d.sameSize) {
        double sum = 0;
        long far = 0;
        for (int y = 0; y < g->h; ++y) {
            // Rows are stepped by pitch, the byte length of a row in memory, which may be more
            // than width times 4.
            const uint8_t* a = static_cast<const uint8_t*>(g->pixels) + y * g->pitch;
            const uint8_t* b = static_cast<const uint8_t*>(w->pixels) + y * w->pitch;
            for (int x = 0; x < g->w; ++x) {
                int worst = 0;
                // Stops at three channels, leaving alpha out.
                for (int c = 0; c < 3; ++c) {
                    int diff = std::abs(a[x * 4 + c] - b[x * 4 + c]);
                    sum += diff;
                    worst = std::max(worst, diff);
                }
                far += worst > 48;
            }
        }
        double pixels = static_cast<double>(g->w) * g->h;
        // Take two pixels, one off by 10, 60 and 0 and the other equal. The sum is 70, so the mean
        // is 70 / 6, about 11.7; the worst channel, 60, is over 48, so the far share is 1 / 2.
        d.meanAbs = sum / (pixels * 3);
        d.farFraction = static_cast<double>(far) / pixels;
    }
    SDL_FreeSurface(g);
    SDL_FreeSurface(w);
    return d;
}

struct DesktopTest : ::testing::Test {
    Xvfb xvfb;
    // A fatal failure in SetUp skips the test body, so no game is started without a display.
    void SetUp() override { ASSERT_TRUE(xvfb.ok) << xvfb.error; }
    std::string path(const std::string& name) { return tempDir() + "/" + name; }
    // A named store keeps one run's progress out of another, and the fixed seed keeps runs
    // comparable with stored pictures.
    std::vector<std::string> game(const std::string& store) {
        return {kProgram, "--store", path(store), "--fast", "--seed", "1"};
    }
};

TEST_F(DesktopTest, ScreensMatchTheirReferencePictures) {
    struct Case { const char* name; bool replay; double after; };
    const Case cases[] = {
        {"home", false, 6.0},            // after the splash and its fade
        {"board", true, 8.0},            // level 1 from the play button, the hand showing the way
        {"level_complete", true, 12.7},  // the popup after the three guided swipes
    };
    bool update = std::getenv("QUILLOR_UPDATE_REFERENCES") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shot = path(std::string(c.name) + ".png"), log = path(std::string(c.name) + ".log");
        std::vector<std::string> args = game(std::string(c.name) + ".store");
        if (c.replay) args.insert(args.end(), {"--mute", "--replay", kWin});
        args.insert(args.end(), {"--screenshot", shot, "--after", std::to_string(c.after)});
        Outcome r = run(args, log);
        ASSERT_FALSE(r.timedOut) << slurp(log);
        ASSERT_EQ(r.status, 0) << slurp(log);
        std::string want = kReferences + "/" + c.name + ".png";
        if (update) {
            ::mkdir(kReferences.c_str(), 0755);
            std::ifstream in(shot, std::ios::binary);
            std::ofstream out(want, std::ios::binary);
            out << in.rdbuf();
            continue;
        }
        Difference d = compare(shot, want);
        ASSERT_TRUE(d.sameSize) << "the screenshot " << shot << " and " << want << " differ in size (or one is missing)";
        const char* hint = " (a change of look that is meant: scripts/update_references.sh)";
        EXPECT_LT(d.meanAbs, 3.0) << shot << " against " << want << hint;
        EXPECT_LT(d.farFraction, 0.01) << shot << " against " << want << hint;
    }
}

TEST(DesktopReferences, ScreenshotsOfDifferentScreensDoNotMatch) {
    // The comparison must tell screens apart, or the test above proves nothing.
    Difference d = compare(kReferences + "/home.png", kReferences + "/board.png");
    ASSERT_TRUE(d.sameSize);
    // Asks for five times the far share the screen test tolerates, so there is a clear gap between
    // a match and a different screen.
    EXPECT_GT(d.farFraction, 0.05);
}

TEST_F(DesktopTest, RecordedSessionReplaysInTheSimulatorToTheSameEnd) {
    std::string rec = path("session.sim"), log = path("session.log");
    std::vector<std::string> args = game("session.store");
    // The win script drives the game while the session is being recorded, so the new file should
    // describe the same play.
    args.insert(args.end(), {"--mute", "--replay", kWin, "--record", rec, "--screenshot", path("session.png"), "--after", "12.7"});
    Outcome r = run(args, log);
    ASSERT_EQ(r.status, 0) << slurp(log);
    std::string script = slurp(rec);
    // The recorded text is searched first, because a script without touches or expectations could
    // pass the simulator and prove nothing.
    EXPECT_NE(script.find("expect scene == \"Play_Area_Demo\""), std::string::npos) << script;
    EXPECT_NE(script.find("expect store.Count_Level.value == 2"), std::string::npos) << script;
    EXPECT_NE(script.find("touch down"), std::string::npos) << script;
    Outcome sim = run({kSim, "--assets", QUILLOR_ASSETS_DIR, rec}, path("sim.log"));
    EXPECT_EQ(sim.status, 0) << slurp(path("sim.log")) << "\n" << script;
    // The session the desktop replayed checks itself in the simulator too.
    Outcome original = run({kSim, "--assets", QUILLOR_ASSETS_DIR, kWin}, path("win.log"));
    EXPECT_EQ(original.status, 0) << slurp(path("win.log"));
}

TEST_F(DesktopTest, BackKeyOnHomeExitsAndAClosedWindowEndsWithStatusZero) {
    // The home screen's back key asks the host to exit: the window closes by itself.
    std::string script = path("back.sim");
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the game reads it.
    std::ofstream(script) << "launch\nadvance 6\nkey back\nadvance 30\n";
    Outcome back = run({kProgram, "--store", path("back.store"), "--fast", "--mute", "--replay", script}, path("back.log"), 60);
    EXPECT_FALSE(back.timedOut) << slurp(path("back.log"));
    EXPECT_EQ(back.status, 0) << slurp(path("back.log"));

    // Closing the window (the desktop sends the program a quit) ends it cleanly too.
    Outcome closed = run({kProgram, "--store", path("closed.store"), "--mute"}, path("closed.log"), 30,
                     [](pid_t pid) { ::kill(pid, SIGTERM); }, 2.0);
    EXPECT_FALSE(closed.timedOut) << slurp(path("closed.log"));
    // The signal is sent after 2 s. Status 0 means the program caught it and left by itself, as
    // being killed by it would give -1.
    EXPECT_EQ(closed.status, 0) << slurp(path("closed.log"));
}

TEST_F(DesktopTest, StoreIsMadeInTheDataDirectoryOnFirstRun) {
    std::string data = path("xdg");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    Outcome r = run({kProgram, "--fast", "--mute", "--screenshot", path("first.png"), "--after", "0.5"}, path("first.log"));
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(r.status, 0) << slurp(path("first.log"));
    struct stat st {};
    EXPECT_EQ(::stat((data + "/quillor/store").c_str(), &st), 0) << "no store in " << data << "/quillor";
    // With sound on and (on a build machine) no sound device, the sound library's search for
    // one is not written out line by line.
    EXPECT_EQ(slurp(path("first.log")).find("ALSA lib"), std::string::npos) << slurp(path("first.log"));
}

TEST(DesktopOptions, HelpAndBadOptionsAnswerWithoutAWindow) {
    struct Case { std::vector<std::string> args; int status; const char* says; };
    const Case cases[] = {
        {{"--help"}, 0, "--screenshot FILE"},
        {{"--help"}, 0, "--after SECONDS      ... after this much game time, 0 to 86400"},
        {{"--help"}, 0, "seed of the random source, 0 to 4294967295"},
        {{"--size", "12x"}, 2, "--size wants WxH"},
        {{"--size", "0x800"}, 2, "--size wants WxH"},
        {{"--level", "zero"}, 2, "--level wants"},
        {{"--after", "3"}, 2, "--after goes with --screenshot"},
        {{"--replay", "/no/such/script.sim"}, 2, "/no/such/script.sim: cannot read"},
        {{"--assets", "/no/such/dir"}, 2, "no folder /no/such/dir"},
        {{"--assets", "/"}, 2, "no game files in /"},
        {{"--seed", "0x10"}, 2, "--seed wants"},
        {{"--jump"}, 2, "unknown option `--jump`"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{kProgram};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string log = tempDir() + "/options.log";
        Outcome r = run(args, log, 20);
        std::string out = slurp(log);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args[0] << ": " << out;
    }
}

// A replay ends with its script, checks its expect lines on the game in the window and exits
// as the simulator would: 0 all held, 1 one failed, 2 a command found nothing to act on.
TEST_F(DesktopTest, ReplayQuitsAtItsEndWithTheSimulatorsVerdict) {
    struct Case { const char* name; std::string script; int status; const char* says; };
    const Case cases[] = {
        {"passing", slurp(kWin), 0, "passed, 4 of 4 expects held"},
        {"failing", "launch\nadvance 6\nexpect scene == \"Main_Screen\"\nexpect store.Coin_Count.value == 5\nadvance 1\n", 1,
         "FAILED, 1 of 2 expects held, 0 command(s) could not be played; first: line 4: expect store.Coin_Count.value == 5 "
         "failed: the value is 0"},
        // The first problem decides, as in the simulator that stops there.
        {"nothing_to_tap", "launch\nadvance 6\ntap-block 9\nexpect scene == \"Play_Area_Demo\"\n", 2,
         "FAILED, 0 of 1 expects held, 1 command(s) could not be played; first: line 3:"},
    };
    for (const Case& c : cases) {
        std::string script = path(std::string(c.name) + ".sim"), log = path(std::string(c.name) + ".log");
        std::ofstream(script) << c.script;
        std::vector<std::string> args = game(std::string(c.name) + ".store");
        args.insert(args.end(), {"--mute", "--replay", script});
        Outcome r = run(args, log, 60);
        EXPECT_FALSE(r.timedOut) << c.name << ": the replay must end with its script";
        EXPECT_EQ(r.status, c.status) << c.name << ": " << slurp(log);
        EXPECT_NE(slurp(log).find(c.says), std::string::npos) << c.name << ": " << slurp(log);
    }
}

TEST_F(DesktopTest, BrokenReplayScriptIsRefusedWithItsLine) {
    std::string script = path("broken.sim");
    // The back key script uses launch and advance as well, so the third line is the one at fault,
    // and the message must count from 1.
    std::ofstream(script) << "launch\nadvance 1\njump 3\n";
    Outcome r = run({kProgram, "--store", path("broken.store"), "--replay", script}, path("broken.log"), 20);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(slurp(path("broken.log")).find("line 3"), std::string::npos) << slurp(path("broken.log"));
}

}  // namespace
