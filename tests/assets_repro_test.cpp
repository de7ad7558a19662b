// The committed assets are exactly what quillor-assets makes, and its check names every file
// that went stale. Runs the real generator program from the build tree.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Test cases run as parallel processes: every scratch file carries the process id.
std::string uniqueName(const std::string& base) { return std::to_string(::getpid()) + "_" + base; }

const fs::path kAssets = QUILLOR_ASSETS_DIR;

// Reads in binary so that pictures and sounds come back byte for byte. A file that can't be opened
// gives an empty string, not an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ToolRun {
    int status;
    std::string out, err;
};

// Runs the generator through the shell and waits for it, so a path inside args needs its own
// quotes. Each call overwrites the same two scratch files, and they are read back before the next
// call can start.
ToolRun generator(const std::string& args) {
    // Resolved from the running test binary, not the working directory: a test at build/tests/x
    // looks for build/tools/quillor-assets.
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "quillor-assets";
    const fs::path outFile = fs::path(testing::TempDir()) / uniqueName("assetgen.out");
    const fs::path errFile = fs::path(testing::TempDir()) / uniqueName("assetgen.err");
    int st = std::system((exe.string() + " " + args + " >" + outFile.string() + " 2>" + errFile.string()).c_str());
    // Status is the exit code, or -1 when the shell could not be started or did not exit normally.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, readFile(outFile), readFile(errFile)};
}

}  // namespace

TEST(AssetRepro, CommittedAssetsAreWhatTheGeneratorMakes) {
    ToolRun r = generator("--check '" + kAssets.string() + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err << "\nregenerate with: quillor-assets --out assets";
}

TEST(AssetRepro, CheckNamesEachStaleOrMissingFile) {
    // A scratch copy of a few files with one picture damaged, one particle file edited and one
    // sound missing; the untouched files must pass.
    fs::path dir = fs::path(testing::TempDir()) / uniqueName("assets_stale");
    // copy_file fails on a target that already exists, so leftovers under a reused process id must
    // go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* names[] = {"PA_Box_1.png", "PA_Key.png", "Color_Partical.plist", "full_particle.plist",
                           "button_common.mp3", "POETSENONE.ttf"};
    for (const char* n : names) fs::copy_file(kAssets / n, dir / n);
    {
        std::string png = readFile(dir / "PA_Key.png");
        // Flipping bits with a non-zero mask is certain to change the byte while the file keeps
        // its length, so a comparison of sizes alone would miss it.
        png[png.size() / 2] ^= 0x5a;
        // The temporary stream closes at the end of the statement, so the damaged bytes are
        // written out before the generator reads them.
        std::ofstream(dir / "PA_Key.png", std::ios::binary | std::ios::trunc) << png;
        std::string plist = readFile(dir / "Color_Partical.plist");
        // Puts a 1 in front of the first number, so 0.5 would become 10.5. If the tag were absent,
        // replace would throw and fail the test.
        plist.replace(plist.find("<real>"), 6, "<real>1");
        std::ofstream(dir / "Color_Partical.plist", std::ios::binary | std::ios::trunc) << plist;
    }
    fs::remove(dir / "button_common.mp3");
    std::string only;
    // One --only per copied name keeps the check to these six files, as the scratch directory has
    // no other assets.
    for (const char* n : names) only += std::string(" --only ") + n;
    ToolRun r = generator("--check '" + dir.string() + "'" + only);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("PA_Key.png: differs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Color_Partical.plist: differs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("button_common.mp3: missing"), std::string::npos) << r.out;
    // The missing sound counts as a difference too: one damaged, one edited and one missing make
    // 3.
    EXPECT_NE(r.out.find("3 file(s) differ"), std::string::npos) << r.out;
    // Searches for the bare name, so even a harmless mention of an untouched file fails.
    for (const char* fine : {"PA_Box_1.png", "full_particle.plist", "POETSENONE.ttf"})
        EXPECT_EQ(r.out.find(fine), std::string::npos) << fine << " was reported: " << r.out;
    fs::remove_all(dir);
}

TEST(AssetRepro, CommandLineErrorsAreClear) {
    struct Case {
        const char* args;
        int status;
        const char* says;  // in standard output for --help, in standard error otherwise
    };
    // Usage errors exit with 2, which keeps them apart from the 1 that a check returns for stale
    // files.
    const Case cases[] = {
        {"--help", 0, "--out DIR"},
        {"", 2, "give exactly one of --out DIR or --check DIR"},
        {"--out /tmp/x --check /tmp/y", 2, "give exactly one of"},
        {"--bogus", 2, "unknown argument '--bogus'"},
        {"--check /tmp --only Nope.png", 2, "--only Nope.png: no such asset"},
        {"--check /tmp --jobs 0", 2, "--jobs 0: expected a number from 1 to 256"},
        {"--out", 2, "--out needs a value"},
    };
    for (const Case& c : cases) {
        ToolRun r = generator(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        const std::string& text = c.status == 0 ? r.out : r.err;
        EXPECT_NE(text.find(c.says), std::string::npos) << c.args << " said: " << text;
    }
}
