// The key-value store: defaults for missing keys, the file format's round trip and its damage
// checks, damaged files set aside (never overwritten), special files and links, and crash
// safety under SIGKILL.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/device.h"
#include "engine/store.h"
#include "tests/child_process.h"

namespace {

namespace fs = std::filesystem;

// Tests eng::MemoryStore and eng::FileStore through their typed getters and setters, and FileStore
// also through the bytes it leaves on disk. The disk tests share a fixture that gives each a
// directory of its own, where a store is written, flushed, altered as raw bytes and opened again.
// Opening reports through the constructor's second argument, which stays empty when the file is
// good. A table of damaging functions drives one parameterised test, and a table of awkward
// entries serves both the in-memory and the on-disk round trip. The last test forks a writer and
// kills it, so it needs POSIX process calls.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller's next line opens it. Binary mode keeps each newline and carriage return as
// given.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary | std::ios::trunc) << text; }

class StoreDir : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        dir_ = fs::temp_directory_path() / ("quillor_store_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The name of a parameterised test holds a slash, as in
        // IsReportedAndSetAsideNeverOverwritten/garbage, so the path gains a level and its parent
        // must be created too.
        fs::create_directories(dir_);
        path_ = (dir_ / "UserDefault.store").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Recognises set-aside files by ".damaged-" in their name. Directory order is unspecified, so
    // callers check the count before they use an element.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
        return out;
    }
    fs::path dir_;
    std::string path_;
};

TEST(MemoryStore, MissingKeysReadAsZeroFalseEmpty) {
    eng::MemoryStore s;
    EXPECT_EQ(s.getIntegerForKey("Coin_Count"), 0);
    EXPECT_FALSE(s.getBoolForKey("MUSIC"));
    EXPECT_EQ(s.getFloatForKey("AdScale"), 0.0f);
    EXPECT_EQ(s.getStringForKey("Name"), "");
    EXPECT_EQ(s.getIntegerForKey("Coin_Count", 7), 7);
    // Reading with a default of 7 must not have stored the 7.
    EXPECT_FALSE(s.hasKey("Coin_Count"));
    s.setIntegerForKey("Coin_Count", 250);
    s.setBoolForKey("MUSIC", true);
    s.setFloatForKey("AdScale", 1.0f);
    s.setStringForKey("Name", "x");
    EXPECT_EQ(s.getIntegerForKey("Coin_Count"), 250);
    EXPECT_TRUE(s.getBoolForKey("MUSIC"));
    EXPECT_EQ(s.getFloatForKey("AdScale"), 1.0f);
    EXPECT_EQ(s.getStringForKey("Name"), "x");
    s.setIntegerForKey("Coin_Count", -3);  // overwriting keeps one entry
    EXPECT_EQ(s.getIntegerForKey("Coin_Count"), -3);
    // Four keys were set and one of them twice, so a second entry for Coin_Count would make this
    // five.
    EXPECT_EQ(s.entries().size(), 4u);
    s.removeKey("Name");
    EXPECT_EQ(s.getStringForKey("Name"), "");
    s.flush();
    s.flush();
    // Both calls count, although nothing changed between them.
    EXPECT_EQ(s.flushCount(), 2);
}

TEST(MemoryStore, ReadingUnderAnotherTypeConverts) {
    eng::MemoryStore s;
    s.setBoolForKey("b", true);
    s.setFloatForKey("f", 2.75f);
    s.setStringForKey("s", "12");
    s.setIntegerForKey("i", 5);
    EXPECT_EQ(s.getIntegerForKey("b"), 1);
    // 2.75 loses its fraction and is not rounded to 3.
    EXPECT_EQ(s.getIntegerForKey("f"), 2);
    EXPECT_EQ(s.getIntegerForKey("s"), 12);
    EXPECT_TRUE(s.getBoolForKey("i"));
    EXPECT_EQ(s.getFloatForKey("i"), 5.0f);
    EXPECT_EQ(s.getStringForKey("i"), "5");
    EXPECT_EQ(s.getStringForKey("b"), "true");
    // 1e20 is far above the largest int, about 2.1e9, so the caller's default of -1 comes back.
    s.setFloatForKey("big", 1e20f);
    EXPECT_EQ(s.getIntegerForKey("big", -1), -1) << "a float out of int range must not wrap";
}

// Entries chosen to strain the text format. Tabs and newlines separate fields and lines there, so
// keys and values holding them, or a backslash at the very end, must be escaped. 0.1f has no exact
// binary form and 1e-38f is subnormal, so the written digits must be enough to restore the same
// float. The empty key and the empty value must survive as well.
std::map<std::string, eng::StoreValue> trickyValues() {
    auto I = [](int i) { eng::StoreValue v; v.type = eng::StoreValue::Type::Int; v.i = i; return v; };
    auto B = [](bool b) { eng::StoreValue v; v.type = eng::StoreValue::Type::Bool; v.b = b; return v; };
    auto F = [](float f) { eng::StoreValue v; v.type = eng::StoreValue::Type::Float; v.f = f; return v; };
    auto S = [](std::string s) { eng::StoreValue v; v.type = eng::StoreValue::Type::String; v.s = std::move(s); return v; };
    return {{"Coin_Count", I(std::numeric_limits<int>::min())}, {"Max", I(std::numeric_limits<int>::max())},
            {"MUSIC", B(true)}, {"SFX", B(false)}, {"AdScale", F(0.1f)}, {"Tiny", F(1e-38f)},
            {"Inf", F(std::numeric_limits<float>::infinity())}, {"", S("empty key")},
            {"tab\tkey\nline\\slash", S("value\twith\ttabs\nand\r\nlines \\ end\\")}, {"utf8", S("Stufe \xc3\xbc")},
            {"empty", S("")}};
}

TEST(StoreFormat, RoundTripsEveryTypeAndAwkwardText) {
    auto values = trickyValues();
    std::string text = eng::FileStore::serialise(values);
    std::map<std::string, eng::StoreValue> back;
    std::string why;
    ASSERT_TRUE(eng::FileStore::parse(text, back, &why)) << why;
    EXPECT_EQ(back, values);
    // Equal maps must also give equal bytes, so entry order and number formatting cannot vary
    // between writes.
    EXPECT_EQ(eng::FileStore::serialise(back), text);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The reason is a fragment looked for inside the store's message, not the whole message.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> damage;
    const char* reason;
};

// Flips the lowest bit of the needle's last character, so the length stays the same. With the
// needle ending in 25, the 5 (0x35) becomes 4 (0x34) and 250 turns into 240, still a valid
// integer, which leaves the checksum to notice. The needle must occur in the text.
std::string flipInside(const std::string& good, const std::string& needle) {
    std::string bad = good;
    size_t at = bad.find(needle);
    bad[at + needle.size() - 1] ^= 0x01;
    return bad;
}

// Each function takes the text of a good file and returns a damaged one. The header "quillor-store
// 1" is 15 characters and its newline the 16th, so substr(15) keeps that newline and substr(16)
// starts at the first entry. Rows that insert a line after the header leave the end line as it
// was, yet expect the fault of the entry itself, so the parser must report bad entries before it
// compares the totals. The table is a local static, built on first use, so registering the suite
// during static initialisation finds it ready.
const std::vector<Damage>& damages() {
    static const std::vector<Damage> table = {
        {"empty", [](const std::string&) { return std::string(); }, "empty file"},
        {"garbage", [](const std::string&) { return std::string("hello\n"); }, "not a store file"},
        {"future_version", [](const std::string& g) { return "quillor-store 2" + g.substr(15); }, "unknown version"},
        {"cut_in_half", [](const std::string& g) { return g.substr(0, g.size() / 2); }, "truncated"},
        {"cut_before_end_line", [](const std::string& g) { return g.substr(0, g.rfind("end\t")); }, "truncated"},
        {"last_newline_missing", [](const std::string& g) { return g.substr(0, g.size() - 1); }, "truncated"},
        {"value_changed", [](const std::string& g) { return flipInside(g, "Coin_Count\t25"); }, "checksum does not match"},
        {"entry_lost", [](const std::string& g) {
             // Cuts from the start of the Coin_Count line through its newline. The end line keeps
             // its old count, and the count must be reported ahead of the checksum.
             size_t a = g.find("i\tCoin_Count");
             return g.substr(0, a) + g.substr(g.find('\n', a) + 1);
         }, "entry count does not match"},
        {"trailing_data", [](const std::string& g) { return g + "i\tx\t1\n"; }, "data after the end line"},
        {"unknown_type", [](const std::string& g) { return std::string("quillor-store 1\nq\tx\t1\n") + g.substr(16); }, "unknown entry type"},
        {"bad_int", [](const std::string& g) { return std::string("quillor-store 1\ni\tx\t1z\n") + g.substr(16); }, "bad value for key \"x\""},
        {"duplicate_key", [](const std::string& g) { return std::string("quillor-store 1\ni\tCoin_Count\t1\n") + g.substr(16); }, "duplicate key"},
        {"two_fields", [](const std::string& g) { return std::string("quillor-store 1\ni\tx\n") + g.substr(16); }, "tab-separated"},
    };
    return table;
}

// StoreDir already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DamagedStore : public StoreDir, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedStore, IsReportedAndSetAsideNeverOverwritten) {
    {
        eng::FileStore good(path_);
        // The damage table searches for this key and the leading digits 25, so a change here must
        // be matched there.
        good.setIntegerForKey("Coin_Count", 250);
        good.setStringForKey("Name", "player");
        good.setBoolForKey("MUSIC", true);
        good.flush();
    }
    std::string damaged = GetParam().damage(slurp(path_));
    spit(path_, damaged);

    // Emptied before the store opens, so an error line found below comes from this opening.
    eng::clearLog();
    std::string problem;
    eng::FileStore store(path_, &problem);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(store.getIntegerForKey("Coin_Count"), 0);
    EXPECT_NE(problem.find(path_), std::string::npos) << problem;
    EXPECT_NE(problem.find(GetParam().reason), std::string::npos) << problem;
    bool logged = false;
    for (const eng::LogLine& l : eng::logLines())
        logged |= l.priority == eng::LogPriority::Error && l.text.find(path_) != std::string::npos;
    EXPECT_TRUE(logged) << "the damaged file must be named in the log";

    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(problem.find(aside[0].string()), std::string::npos) << "the message says where the file went";
    EXPECT_EQ(slurp(aside[0]), damaged);
    // The file was moved and not copied, which leaves the path free for the flush below.
    EXPECT_FALSE(fs::exists(path_));

    store.setIntegerForKey("Coin_Count", 5);
    store.flush();
    EXPECT_EQ(slurp(aside[0]), damaged) << "a new write must not touch the set-aside file";
    std::string again;
    eng::FileStore reopened(path_, &again);
    EXPECT_EQ(again, "");
    EXPECT_EQ(reopened.getIntegerForKey("Coin_Count"), 5);
}

// The generated suffix makes a failure name its row, as in DamagedStore's cut_in_half.
INSTANTIATE_TEST_SUITE_P(Table, DamagedStore, testing::ValuesIn(damages()),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// When the damaged file cannot be renamed (here: the longer name would pass the file-name
// limit), it is the only copy left, so the store must refuse to write over it.
TEST_F(StoreDir, ADamagedFileThatCannotBeSetAsideIsNeverOverwritten) {
    // With the usual limit of 255 bytes for a file name, 250 characters plus ".damaged-" is
    // already 259. Adding ".tmp" gives only 254, so the length of the temporary name is not what
    // stops the flush.
    std::string path = (dir_ / std::string(250, 's')).string();
    spit(path, "quillor-store 1\ni\tCoin_Count\t9");
    std::string problem;
    eng::FileStore store(path, &problem);
    EXPECT_NE(problem.find("could not be set aside"), std::string::npos) << problem;
    store.setIntegerForKey("Coin_Count", 1);
    // Drops the messages from opening, so the line checked at the end must come from the refused
    // flush.
    eng::clearLog();
    store.flush();
    EXPECT_EQ(slurp(path), "quillor-store 1\ni\tCoin_Count\t9");
    ASSERT_FALSE(eng::logLines().empty());
    EXPECT_NE(eng::logLines().back().text.find(path), std::string::npos);
}

TEST_F(StoreDir, FlushWritesThroughAndALeftoverTempFileIsIgnored) {
    {
        eng::FileStore s(path_);
        for (auto& [k, v] : trickyValues()) {
            // Goes through the public setters, so they are tested along with the format.
            switch (v.type) {
                case eng::StoreValue::Type::Int: s.setIntegerForKey(k, v.i); break;
                case eng::StoreValue::Type::Bool: s.setBoolForKey(k, v.b); break;
                case eng::StoreValue::Type::Float: s.setFloatForKey(k, v.f); break;
                case eng::StoreValue::Type::String: s.setStringForKey(k, v.s); break;
            }
        }
        s.flush();
        s.setIntegerForKey("unflushed", 1);  // never flushed: must not appear
    }
    spit(path_ + ".tmp", "quillor-store 1\ni\thalf");  // what a write cut short leaves behind
    std::string problem;
    eng::FileStore s(path_, &problem);
    EXPECT_EQ(problem, "");
    // Comparing the whole map also proves that "unflushed" is absent, so destroying a store must
    // not write it.
    EXPECT_EQ(s.entries(), trickyValues());
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    EXPECT_TRUE(asideFiles().empty());
}

// A child process writes generation after generation of a store in a loop and reports each
// finished flush through a pipe; it is killed with SIGKILL at a moment of our choosing. The
// store must then open cleanly, every key holding a value of one single generation: the last
// reported one or the one being written when the kill came.
TEST_F(StoreDir, SigkillDuringWritesLeavesOldOrNewNeverAMix) {
    const int keys = 40;
    const int delaysUs[] = {3000, 17000, 1000, 41000, 9000, 500, 23000, 60000};
    int lastGeneration = 0;
    for (int round = 0; round < 8; ++round) {
        const child::Child writer = child::spawn([&](int fd) {
            eng::FileStore s(path_);
            int gen = s.getIntegerForKey("generation");
            while (true) {
                ++gen;
                s.setIntegerForKey("generation", gen);
                for (int k = 0; k < keys; ++k) s.setIntegerForKey("Key_" + std::to_string(k), gen * 1000 + k);
                s.setFloatForKey("half", static_cast<float>(gen) * 0.5f);
                s.setBoolForKey("odd", gen % 2 == 1);
                // The length changes from write to write, so a torn file would show.
                s.setStringForKey("text", std::string(static_cast<size_t>(gen % 97) * 13, 'a' + gen % 26));
                s.flush();
                if (::write(fd, &gen, sizeof gen) != sizeof gen) ::_exit(2);
            }
        });
        int reported = lastGeneration, g = 0;
        // Odd rounds kill only after a first finished write, so that some kills land in later
        // writes however slow the machine is; even ones may kill the very first write.
        if (round % 2 && ::read(writer.fd, &g, sizeof g) == sizeof g) reported = g;
        ::usleep(static_cast<useconds_t>(delaysUs[round]));
        ::kill(writer.pid, SIGKILL);
        const int status = child::wait(writer.pid);
        ASSERT_EQ(status, 128 + SIGKILL) << "the child should have been killed";
        while (::read(writer.fd, &g, sizeof g) == sizeof g) reported = g;
        ::close(writer.fd);

        std::string problem;
        eng::FileStore s(path_, &problem);
        ASSERT_EQ(problem, "") << "round " << round;
        int gen = s.getIntegerForKey("generation");
        EXPECT_TRUE(gen == reported || gen == reported + 1)
            << "round " << round << ": store holds generation " << gen << ", last finished flush " << reported;
        EXPECT_GE(gen, lastGeneration) << "round " << round << ": an earlier finished write was lost";
        if (gen == 0) {  // killed before its first write finished: still no store at all
            EXPECT_TRUE(s.entries().empty());
            continue;
        }
        for (int k = 0; k < keys; ++k) ASSERT_EQ(s.getIntegerForKey("Key_" + std::to_string(k)), gen * 1000 + k);
        EXPECT_EQ(s.getFloatForKey("half"), static_cast<float>(gen) * 0.5f);
        EXPECT_EQ(s.getBoolForKey("odd"), gen % 2 == 1);
        EXPECT_EQ(s.getStringForKey("text"), std::string(static_cast<size_t>(gen % 97) * 13, 'a' + gen % 26));
        EXPECT_TRUE(asideFiles().empty());
        lastGeneration = gen;
    }
    EXPECT_GT(lastGeneration, 0) << "the child should have completed some writes";
}

// What lies in the store's place may be no file at all. Each case runs in a child process
// under an alarm, so a store that blocks on a pipe or reads a device without end fails the
// test instead of hanging it. Only a regular file of store size is read; a damaged or oversized
// regular file is set aside; anything else is refused with what it is and left exactly where it
// is (renamed aside, /dev/null would go from the whole system): the game starts empty and the
// store is not written.
TEST_F(StoreDir, OnlyARegularFileOfStoreSizeIsReadASpecialFileIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
        bool setAside;  // false: refused, and what is there is left in place
    };
    const Case cases[] = {
        {"directory", [](const std::string& p) { fs::create_directory(p); }, "a directory, not a regular file", false},
        {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a named pipe, not a regular file",
         false},
        {"link to /dev/null", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         "a character device, not a regular file", false},
        {"loop of links", [](const std::string& p) { fs::create_symlink(p + ".other", p), fs::create_symlink(p, p + ".other"); },
         "a loop of symbolic links", false},
        {"oversized file", [](const std::string& p) { spit(p, "quillor-store 1\n" + std::string(eng::FileStore::kMaxBytes, 'x')); },
         "larger than 1024 KB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        const auto before = fs::symlink_status(path_).type();
        const bool linked = fs::is_symlink(fs::symlink_status(path_));
        const std::string linkTarget = linked ? fs::read_symlink(path_).string() : "";
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(5);
            std::string problem;
            eng::FileStore store(path_, &problem);
            bool ok = store.entries().empty() && problem.find(c.reason) != std::string::npos &&
                      problem.find(" is unusable (") != std::string::npos &&
                      problem.find(c.setAside ? "set aside as" : "it is left as it is and the store will not be written") !=
                          std::string::npos;
            if (!ok) std::fprintf(stderr, "problem: %s\n", problem.c_str());
            store.setIntegerForKey("Coin_Count", 7);
            store.flush();
            ::_exit(ok && store.writeFailing() == !c.setAside ? 0 : 3);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        if (c.setAside) {
            ASSERT_EQ(asideFiles().size(), 1u) << "what was there is kept, under another name";
            EXPECT_EQ(eng::FileStore(path_).getIntegerForKey("Coin_Count"), 7) << "a fresh store took its place";
        } else {
            EXPECT_TRUE(asideFiles().empty()) << "nothing is moved";
            EXPECT_EQ(fs::symlink_status(path_).type(), before) << "the same kind of file is still there";
            if (linked) {
                EXPECT_EQ(fs::read_symlink(path_).string(), linkTarget);
            }
            EXPECT_FALSE(fs::exists(fs::symlink_status(path_ + ".tmp"))) << "no temporary file beside it";
        }
    }
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// A store path that is a symbolic link (a store kept in a synced folder, linked into place)
// stores through the link: every write replaces the link's target, by a temporary file beside
// the target, and the link stays a link. Chains and relative links too; a link to a file not
// made yet makes it.
TEST_F(StoreDir, AStoreThatIsASymbolicLinkIsWrittenThroughToItsTarget) {
    struct Case {
        const char* name;
        std::function<std::string(const fs::path& dir)> make;  // makes the link at path_, returns the final target
    };
    const std::string path = path_;
    const Case cases[] = {
        {"absolute link", [&](const fs::path& d) { fs::create_directories(d / "real"); fs::create_symlink(d / "real" / "s", path);
                                                    return (d / "real" / "s").string(); }},
        {"relative link", [&](const fs::path& d) { fs::create_directories(d / "real"); fs::create_symlink("real/s", path);
                                                    return (d / "real" / "s").string(); }},
        {"chain of two", [&](const fs::path& d) { fs::create_directories(d / "real"); fs::create_symlink(d / "mid", path);
                                                   fs::create_symlink("real/s", d / "mid"); return (d / "real" / "s").string(); }},
    };
    for (const Case& c : cases) {
        for (bool targetExists : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (targetExists ? ", target there" : ", target not made yet"));
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            const std::string target = c.make(dir_);
            if (targetExists) {
                eng::FileStore first(target);
                first.setIntegerForKey("Coin_Count", 3);
                first.flush();
            }
            {
                std::string problem;
                eng::FileStore store(path_, &problem);
                EXPECT_EQ(problem, "");
                EXPECT_EQ(store.getIntegerForKey("Coin_Count"), targetExists ? 3 : 0) << "read through the link";
                store.setIntegerForKey("Coin_Count", 9);
                store.flush();
                store.setIntegerForKey("Count_Level", 4);
                store.flush();
                EXPECT_FALSE(store.writeFailing());
            }
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path_))) << "the link is still a link";
            EXPECT_EQ(eng::FileStore(target).getIntegerForKey("Coin_Count"), 9) << "the target holds the writes";
            EXPECT_EQ(eng::FileStore(path_).getIntegerForKey("Count_Level"), 4);
            EXPECT_FALSE(fs::exists(path_ + ".tmp"));
            EXPECT_FALSE(fs::exists(target + ".tmp"));
        }
    }
    // A damaged target is set aside beside the target; the link then names the fresh store.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "real");
    spit(dir_ / "real" / "s", "not a store");
    fs::create_symlink("real/s", path_);
    {
        eng::FileStore store(path_);
        store.setIntegerForKey("Coin_Count", 5);
        store.flush();
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path_)));
    EXPECT_EQ(eng::FileStore(path_).getIntegerForKey("Coin_Count"), 5);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir_ / "real")) aside += e.path().filename().string().find("s.damaged-") == 0;
    EXPECT_EQ(aside, 1);
}

// Over the file-size limit a write fails with EFBIG instead of killing the game by SIGXFSZ,
// is logged as a failed write, and leaves no temporary file behind.
TEST_F(StoreDir, AWriteOverTheFileSizeLimitFailsCleanly) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        eng::FileStore store(path_);
        store.setStringForKey("small", "x");
        store.flush();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        eng::clearLog();
        store.setStringForKey("big", std::string(10000, 'b'));
        store.flush();
        bool logged = false;
        for (const eng::LogLine& l : eng::logLines())
            logged |= l.text.find("cannot write") != std::string::npos && l.text.find(std::strerror(EFBIG)) != std::string::npos;
        bool ok = logged && store.writeFailing() && !fs::exists(path_ + ".tmp") &&
                  eng::FileStore(path_).getStringForKey("small") == "x";
        ::_exit(ok ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A store that cannot be written (here its temporary file's name is taken by a directory, as
// good as a full disk) says so once in the log, tries again at every flush, and says once more
// when writing works again.
TEST_F(StoreDir, FailedWritesAreLoggedOnceAndRetriedUntilTheyWork) {
    eng::FileStore store(path_);
    fs::create_directory(path_ + ".tmp");
    eng::clearLog();
    for (int i = 0; i < 11; ++i) {
        store.setIntegerForKey("Coin_Count", i);
        store.flush();
    }
    EXPECT_TRUE(store.writeFailing());
    EXPECT_EQ(store.writeFailures(), 11);
    ASSERT_EQ(eng::logLines().size(), 1u);
    EXPECT_NE(eng::logLines()[0].text.find("progress is not being saved"), std::string::npos) << eng::logLines()[0].text;

    fs::remove(path_ + ".tmp");
    store.flush();
    EXPECT_FALSE(store.writeFailing());
    EXPECT_EQ(eng::FileStore(path_).getIntegerForKey("Coin_Count"), 10);
    ASSERT_EQ(eng::logLines().size(), 2u);
    EXPECT_NE(eng::logLines()[1].text.find("written again"), std::string::npos);
}

}  // namespace
