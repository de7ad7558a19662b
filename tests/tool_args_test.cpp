// The tools' shared argument reader: plain decimal numbers in a range, options and their
// values, and the tools themselves refusing bad arguments with the reason and exit status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tools/args/tool_args.h"

namespace {

// Checks argument handling at three levels: the number readers called directly, Args driven by a
// parsing loop, and the built tools run through the shell. The cases sit in tables of input and
// expected result, and failures print the input that caused them. For the tools, run() captures
// the exit status and standard error, which are compared with the expected reason and status 2.
TEST(ToolArgs, NumbersArePlainDecimalsWithinTheirRange) {
    struct Row { const char* text; bool whole, decimal; };
    const Row rows[] = {
        {"16", true, true},     {"-3", true, true},    {"+7", true, true},   {"2.5", false, true},
        {".5", false, true},    {"3.", false, true},   {"0x10", false, false}, {"1e9", false, false},
        {"inf", false, false},  {"nan", false, false}, {"", false, false},    {" 5", false, false},
        {"5 ", false, false},   {"1.2.3", false, false}, {"-", false, false},  {"abc", false, false},
        {"99999999999999999999", false, true},  // out of range as a whole number, and above hi below
    };
    // The upper limits differ on purpose: twenty nines are about 1e20, too big for a long long but
    // well under 1e30, so the text fails as a whole number and passes as a decimal.
    for (const Row& r : rows) {
        EXPECT_EQ(tool::wholeNumber(r.text, -100, 100).has_value(), r.whole) << r.text;
        EXPECT_EQ(tool::decimalNumber(r.text, -100, 1e30).has_value(), r.decimal) << r.text;
    }
    // Both ends of a range belong to it: 100 is accepted for 0 to 100, while 101 and 3600.01 fall
    // just outside theirs.
    EXPECT_EQ(tool::wholeNumber("100", 0, 100), 100);
    EXPECT_FALSE(tool::wholeNumber("101", 0, 100));
    EXPECT_FALSE(tool::decimalNumber("3600.01", 0, 3600));
}

TEST(ToolArgs, OptionsValuesPositionalsAndTheFirstErrorKept) {
    struct Row { std::vector<std::string> words; std::string error; };
    // The limits in the expected texts are those passed in the loop below. In the `--bogus` row
    // the bad value `x` is not reported, because reading stops at the first error.
    const Row rows[] = {
        {{"--nodes", "40", "17", "--plan"}, ""},
        {{"--nodes"}, "--nodes needs a value"},
        {{"--nodes", "abc"}, "--nodes: `abc` is not a whole number from 1 to 1000"},
        {{"--nodes", "0x10"}, "--nodes: `0x10` is not a whole number from 1 to 1000"},
        {{"--after", "1e3"}, "--after: `1e3` is not a decimal number from 0 to 60"},
        {{"x7"}, "`x7` is not a level number from 1 to 999"},
        {{"--bogus", "--nodes", "x"}, "unknown argument `--bogus`"},
        {{"--name", ""}, "--name needs a value"},
    };
    for (const Row& r : rows) {
        tool::Args args("t", r.words);
        long long n = 0, level = 0;
        double after = 0;
        std::string name;
        bool plan = false;
        // Named options are tried before positional words, and unknown() comes last. It does not
        // step past the word, but the error it records makes more() false; without that call the
        // loop would spin on the same word.
        while (args.more()) {
            if (args.flag("--plan")) plan = true;
            else if (args.whole("--nodes", 1, 1000, n) || args.decimal("--after", 0, 60, after) || args.text("--name", name)) {
            } else if (!args.positionalWhole("level number", 1, 999, level)) {
                args.unknown();
            }
        }
        EXPECT_EQ(args.error(), r.error) << r.words.front();
        // The row without an error mixes the kinds: 40 goes to --nodes, 17 is the positional
        // level, and --plan after it is still seen.
        if (r.error.empty()) {
            EXPECT_EQ(n, 40);
            EXPECT_EQ(level, 17);
            EXPECT_TRUE(plan);
        }
    }
}

struct Ran {
    // Stays -1 unless the command exits normally, so a crash cannot pass for status 2.
    int status = -1;
    std::string err;
};

Ran run(const std::string& command) {
    Ran r;
    // The order of redirections matters: standard error is pointed at the pipe first, then
    // standard output is dropped. Swapped, both would go to /dev/null. Empty standard input keeps
    // a tool from waiting for typing.
    FILE* p = ::popen((command + " 2>&1 >/dev/null </dev/null").c_str(), "r");
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.err.append(buf, n);
    int st = ::pclose(p);
    // pclose gives a wait status, not the exit code, so it has to be unpacked before comparing it
    // with 2.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(ToolArgs, ToolsRefuseBadArgumentsWithTheReasonAndStatusTwo) {
    const std::string sim = QUILLOR_SIM_PROGRAM, solver = QUILLOR_SOLVER_PROGRAM, generator = QUILLOR_GENERATOR_PROGRAM;
    struct Row { std::string command, error; };
    const Row rows[] = {
        {solver + " 999", "level_solver: no level 999 in "},
        {solver + " --nodes abc", "level_solver: --nodes: `abc` is not a whole number from 1 to"},
        {solver + " 12x", "level_solver: `12x` is not a level number from 1 to 9999"},
        {generator + " --seed x", "level_generator: --seed: `x` is not a whole number from 0 to 4294967295"},
        {generator + " 999", "level_generator: level 999 is not in the plan"},
        {sim + " --store /missing/dir/f", "quillor-sim: cannot keep the store in /missing/dir/f: no folder /missing/dir"},
        {sim + " --assets /", "quillor-sim: no game files in / (Duv_Level_Data.plist is missing)"},
        {sim + " --assets /no/such/folder", "quillor-sim: no folder /no/such/folder"},
        {sim + " --store", "quillor-sim: --store needs a value"},
        // A device or a pipe is no store, and is left alone.
        {sim + " --store /dev/null", "quillor-sim: cannot keep the store in /dev/null: it is a character device, not a regular file"},
    };
    for (const Row& r : rows) {
        Ran got = run(r.command);
        EXPECT_EQ(got.status, 2) << r.command << "\n" << got.err;
        // A search rather than an exact match, since the message may go on with a path or limit
        // and is followed by the --help hint.
        EXPECT_NE(got.err.find(r.error), std::string::npos) << r.command << "\n" << got.err;
    }
}

#ifdef QUILLOR_ASSETS_PROGRAM
// Checking a folder that is not there says so once, before anything is made, instead of naming
// every file it would have compared as missing.
TEST(ToolArgs, AssetCheckOfAMissingFolderSaysSoOnce) {
    const std::string assets = QUILLOR_ASSETS_PROGRAM;
    for (const char* dir : {"/no/such/folder", "/dev/null"}) {
        Ran got = run(assets + " --check " + dir);
        EXPECT_EQ(got.status, 2) << got.err;
        // The second character tells the two paths apart: 'n' in /no/such/folder, 'd' in
        // /dev/null.
        const std::string want = std::string("quillor-assets: --check ") + dir + (dir[1] == 'n' ? ": no such folder\n" : ": not a folder\n");
        // Exact equality is what proves the message appears once, with no further lines.
        EXPECT_EQ(got.err, want);
    }
    // The reverse of run(): standard error is dropped and standard output is kept.
    FILE* p = ::popen((assets + " --check /no/such/folder 2>/dev/null").c_str(), "r");
    char buf[256];
    std::string out;
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    EXPECT_EQ(out, "") << "nothing on standard output";
}
#endif

}  // namespace
