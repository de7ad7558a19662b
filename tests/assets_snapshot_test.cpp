// Headless screenshots of the real game: the play screens, the home screen and every in-level
// popup draw with every picture and font they ask for found in assets/, and the headless picture
// is the one the desktop renderer draws.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/node.h"
#include "tests/png_pixels.h"
#include "tests/xvfb.h"

namespace fs = std::filesystem;

namespace {

// Test cases run as parallel processes: every scratch file carries the process id.
std::string uniqueName(const std::string& base) { return std::to_string(::getpid()) + "_" + base; }

// Only standard error is kept, because the tests look there for complaints; standard output is
// thrown away.
struct SnapRun {
    int status;
    std::string err;
};

// env is pasted directly in front of the program path, so a non-empty value must be a shell
// assignment ending in a space. Without that space the path would become part of the variable's
// value and the program would not run.
SnapRun snapshot(const std::string& args, const std::string& env = "") {
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "quillor-snapshot";
    const fs::path errFile = fs::path(testing::TempDir()) / uniqueName("snapshot.err");
    // The call blocks until the program exits, so the picture and the error file can be read
    // straight afterwards.
    int st = std::system((env + exe.string() + " " + args + " >/dev/null 2>" + errFile.string()).c_str());
    std::ifstream in(errFile);
    std::ostringstream ss;
    ss << in.rdbuf();
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ss.str()};
}

}  // namespace

TEST(AssetSnapshot, ScreensDrawWithEveryPictureFound) {
    struct Case {
        const char* args;
        const char* file;
    };
    // The popup rows give no --screen and still have to succeed, so they also rely on the play
    // screen being the default. Each popup gets its own run and its own picture.
    const Case cases[] = {{"--screen play --level 1 --seconds 2", "play1.png"},
                          {"--screen play --level 2 --seconds 1", "play2.png"},
                          {"--screen home --seconds 1.5", "home.png"},
                          {"--level 2 --seconds 0.5 --popup complete", "complete.png"},
                          {"--level 2 --seconds 0.5 --popup oom", "oom.png"},
                          {"--level 2 --seconds 0.5 --popup settings", "settings.png"},
                          {"--level 2 --seconds 0.5 --popup freecoins", "freecoins.png"},
                          {"--level 2 --seconds 0.5 --popup videoerror", "videoerror.png"},
                          {"--level 2 --seconds 0.5 --popup rateus", "rateus.png"}};
    for (const Case& c : cases) {
        fs::path out = fs::path(testing::TempDir()) / uniqueName(c.file);
        // Clears any picture left under the same name, so the size check below can't pass on an
        // old file when the run writes nothing.
        fs::remove(out);
        SnapRun r = snapshot(std::string(c.args) + " --out '" + out.string() + "'");
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        // The exit code alone is not enough: these words in standard error fail the case even when
        // the program returns 0 and writes a picture.
        for (const char* fault : {"not found", "cannot load", "unreadable"})
            EXPECT_EQ(r.err.find(fault), std::string::npos) << c.args << ": " << r.err;
        bool ok = false;
        // ok starts false and must be set by the call, which tells an unreadable picture apart
        // from one of the wrong size. Every screen has to come out at 640 x 1136, whatever its
        // arguments.
        eng::Size s = eng::pictureSize(out.string(), &ok);
        EXPECT_TRUE(ok) << c.args;
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 1136);
        fs::remove(out);
    }
}

TEST(AssetSnapshot, RejectsBadArguments) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {{"--level 1", "--out FILE is needed"},
                          {"--screen shop --out /tmp/x.png", "--screen play|home"},
                          {"--level 0 --out /tmp/x.png", "--level: `0` is not a whole number from 1 to 150"},
                          {"--seconds 1e3 --out /tmp/x.png", "--seconds: `1e3` is not a decimal number from 0 to 600"},
                          {"--wat", "unknown argument `--wat`"},
                          {"--screen home --popup oom --out /tmp/x.png", "--popup needs the play screen"},
                          {"--popup nope --out /tmp/x.png", "--popup nope: expected"}};
    for (const Case& c : cases) {
        SnapRun r = snapshot(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " said: " << r.err;
    }
}

TEST(AssetSnapshot, DesktopRendererDrawsTheShippedArtUnderXvfb) {
    Xvfb xvfb;
    // Stops the test here with the server's own error, since without a display each run below
    // would fail for a less obvious reason.
    ASSERT_TRUE(xvfb.ok) << xvfb.error;
    struct Case {
        const char* args;
        const char* file;
    };
    // Two runs share the one Xvfb object, which lives until the test returns: a plain play screen
    // and one with a popup over it.
    const Case cases[] = {{"--sdl --level 1 --seconds 1.5", "sdl_play.png"},
                          {"--sdl --level 2 --seconds 0.5 --popup complete", "sdl_complete.png"}};
    for (const Case& c : cases) {
        fs::path out = fs::path(testing::TempDir()) / uniqueName(c.file);
        // The display and GL driver libraries that SDL loads and unloads keep allocations past
        // exit, out of reach of leak suppressions; the headless runs above cover our own code.
        SnapRun r = snapshot(std::string(c.args) + " --out '" + out.string() + "'", "LSAN_OPTIONS=detect_leaks=0 ");
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        // Both renderers must give a picture of the same size, so the size can't show which one
        // drew it. This text in standard error does.
        EXPECT_NE(r.err.find("(desktop renderer)"), std::string::npos) << r.err;
        // The same three complaints are looked for as in the headless runs, so a picture that only
        // this renderer fails to load is caught too.
        for (const char* fault : {"not found", "cannot load", "unreadable"})
            EXPECT_EQ(r.err.find(fault), std::string::npos) << c.args << ": " << r.err;
        bool ok = false;
        eng::Size s = eng::pictureSize(out.string(), &ok);
        EXPECT_TRUE(ok) << c.args;
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 1136);
        fs::remove(out);
    }
}

// Both pictures come from the engine's draw walk: the same quads in the same order. They differ
// only where cairo and the GL renderer round and filter differently (edges, text), never by a
// picture missing, misplaced or drawn under what should cover it.
TEST(AssetSnapshot, HeadlessPictureIsTheDesktopRenderersPicture) {
    Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok) << xvfb.error;
    // Nothing on these screens moves between the two pictures (the desktop one is a frame later).
    const char* cases[] = {"--level 60 --seconds 1.5", "--level 9 --seconds 0.5 --popup settings", "--screen home"};
    for (const char* args : cases) {
        const fs::path cairoOut = fs::path(testing::TempDir()) / uniqueName("cairo.png");
        const fs::path sdlOut = fs::path(testing::TempDir()) / uniqueName("sdl.png");
        ASSERT_EQ(snapshot(std::string(args) + " --out '" + cairoOut.string() + "'").status, 0) << args;
        ASSERT_EQ(snapshot(std::string(args) + " --sdl --out '" + sdlOut.string() + "'", "LSAN_OPTIONS=detect_leaks=0 ").status, 0)
            << args;
        const PngPixels a = readPngPixels(cairoOut.string()), b = readPngPixels(sdlOut.string());
        ASSERT_TRUE(a.w == 640 && a.h == 1136 && b.w == 640 && b.h == 1136) << args;
        double sum = 0;
        size_t far = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            int worst = 0;
            for (size_t c = 0; c < 3; ++c) {
                const int d = std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c]));
                sum += d;
                worst = std::max(worst, d);
            }
            if (worst > 64) ++far;
        }
        const double mean = sum / (a.rgba.size() / 4 * 3), farShare = static_cast<double>(far) / (a.rgba.size() / 4);
        std::printf("%s: mean difference %.2f, %.3f%% of pixels far apart\n", args, mean, 100 * farShare);
        EXPECT_LT(mean, 1.5) << args;
        EXPECT_LT(farShare, 0.005) << args;
        fs::remove(cairoOut);
        fs::remove(sdlOut);
    }
}
