// End to end: the whole game writing its coins and level to a store file is killed (SIGKILL) at
// random moments, hundreds of times; after each kill a fresh game process opens the store. Every
// value must be one that was written, nothing acknowledged may be lost, and a damaged file must be
// set aside (named in the log) with the game starting on defaults. Forked children run the game;
// the test process itself never starts it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "tests/child_process.h"
#include "sim/simulator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using child::Child;
using child::say;
using child::spawn;

void runScript(sim::Simulator& s, const char* text) {
    sim::ParseResult p = sim::parseScript(text, s.launched());
    std::ostringstream sink;
    sim::Outcome o = s.run(p.commands, sink);
    if (!p.ok() || o.status != 0) _exit(3);
}

// Child: launches the game on the store, then writes Coin_Count and Count_Level (in that order)
// through the game's store bridge, acknowledging each pair once both writes have returned.
[[noreturn]] void writer(const std::string& store, int base, int fd) {
    sim::Simulator s({QUILLOR_ASSETS_DIR, store, nullptr});
    runScript(s, "launch\nadvance 0.2\n");
    say(fd, "ready");
    for (int i = 1;; ++i) {
        NativeBridge::SetUserDefaultInt(store_key::Coin_Count, base + i);
        NativeBridge::SetUserDefaultInt(store_key::Count_Level, base + i);
        say(fd, std::to_string(i));
        if (i % 16 == 0) runScript(s, "advance 0.05\n");
    }
}

// Child: opens the store as a new game process, reports what it holds and the store's log lines,
// then launches the game and plays a moment to show it starts.
[[noreturn]] void checker(const std::string& store, int fd) {
    sim::Simulator s({QUILLOR_ASSETS_DIR, store, nullptr});
    const eng::Store& st = eng::store();
    say(fd, "has " + std::to_string(st.hasKey(store_key::Coin_Count)));
    say(fd, "coin " + std::to_string(st.getIntegerForKey(store_key::Coin_Count)));
    say(fd, "level " + std::to_string(st.getIntegerForKey(store_key::Count_Level)));
    for (const eng::LogLine& l : eng::logLines())
        if (l.tag == "store") say(fd, "log " + l.text);
    runScript(s, "launch\nadvance 1\n");
    say(fd, "after " + std::to_string(eng::store().getIntegerForKey(store_key::Coin_Count)) + " " +
                std::to_string(eng::store().getIntegerForKey(store_key::Count_Level)));
    _exit(0);
}

// Reads lines from a child until it closes its end, the deadline passes, or a line is `stopAt`
// ("" never stops; "#" stops at the first acknowledged number). Lines read past the stop stay in
// `partial` and are the first the next call hands out, even when nothing more arrives.
std::vector<std::string> readLines(int fd, std::string& partial, Clock::time_point deadline,
                                   const std::string& stopAt = "") {
    std::vector<std::string> lines;
    auto takeWhole = [&] {  // true at the stop line
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
            lines.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
            const std::string& l = lines.back();
            if (!stopAt.empty() && (l == stopAt || (stopAt == "#" && l != "ready"))) return true;
        }
        return false;
    };
    if (takeWhole()) return lines;
    while (true) {
        int wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (wait <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, wait) <= 0) break;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        partial.append(buf, static_cast<size_t>(n));
        if (takeWhole()) return lines;
    }
    return lines;
}

std::vector<std::string> drain(int fd, std::string& partial) {
    std::vector<std::string> lines = readLines(fd, partial, Clock::now() + std::chrono::seconds(30));
    ::close(fd);
    return lines;
}

struct Check {
    bool has = false;
    int coin = -1, level = -1, afterCoin = -1, afterLevel = -1;
    std::vector<std::string> log;
    bool launched = false;
    int status = -1;
};

Check check(const std::string& store) {
    Child c = spawn([&](int fd) { checker(store, fd); });
    std::string partial;
    Check out;
    for (const std::string& l : drain(c.fd, partial)) {
        std::istringstream in(l);
        std::string word;
        in >> word;
        if (word == "has") in >> out.has;
        else if (word == "coin") in >> out.coin;
        else if (word == "level") in >> out.level;
        else if (word == "log") out.log.push_back(l.substr(4));
        else if (word == "after") {
            in >> out.afterCoin >> out.afterLevel;
            out.launched = true;
        }
    }
    out.status = child::wait(c.pid);
    return out;
}

enum class Damage { None, Truncate, Flip };

TEST(StoreKill, GameKilledMidWriteKeepsEveryAcknowledgedValue) {
    const int cycles = std::getenv("QUILLOR_KILL_CYCLES") ? std::atoi(std::getenv("QUILLOR_KILL_CYCLES")) : 240;
    const fs::path dir = fs::temp_directory_path() / ("quillor_store_kill_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string store = (dir / "store").string();
    std::mt19937 rng(20261223);

    // A fresh game on a fresh store: what it writes on its first start is the starting point.
    Check start = check(store);
    ASSERT_EQ(start.status, 0);
    ASSERT_TRUE(start.launched);
    int prevCoin = start.afterCoin, prevLevel = start.afterLevel;

    // How long a launch takes here, so that the kills spread over the launch and the write loop.
    auto t0 = Clock::now();
    {
        Child w = spawn([&](int fd) { writer(store, 0, fd); });
        std::string partial;
        std::vector<std::string> lines = readLines(w.fd, partial, Clock::now() + std::chrono::seconds(60), "ready");
        ASSERT_FALSE(lines.empty()) << "the writer never got ready";
        ::kill(w.pid, SIGKILL);
        ::waitpid(w.pid, nullptr, 0);
        ::close(w.fd);
        Check c = check(store);
        ASSERT_EQ(c.status, 0);
        prevCoin = c.afterCoin;
        prevLevel = c.afterLevel;
    }
    const auto launchUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count() / 2;

    int acknowledgedRuns = 0, damaged = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const int base = cycle * 100000;
        Child w = spawn([&](int fd) { writer(store, base, fd); });
        // Odd cycles kill at a random moment of the launch (the game's own first writes), even
        // ones at a random moment of the write loop, once it has acknowledged a first pair.
        std::string partial;
        std::vector<std::string> lines;
        if (cycle % 2) {
            std::uniform_int_distribution<long> delay(0, launchUs);
            lines = readLines(w.fd, partial, Clock::now() + std::chrono::microseconds(delay(rng)));
        } else {
            lines = readLines(w.fd, partial, Clock::now() + std::chrono::seconds(60), "#");
            std::uniform_int_distribution<long> delay(0, 15000);
            for (std::string& l : readLines(w.fd, partial, Clock::now() + std::chrono::microseconds(delay(rng))))
                lines.push_back(std::move(l));
        }
        ::kill(w.pid, SIGKILL);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own: " << status;
        for (std::string& l : drain(w.fd, partial)) lines.push_back(std::move(l));
        int acked = 0;
        for (const std::string& l : lines)
            if (l != "ready") acked = std::atoi(l.c_str());

        // Now and then the file is damaged on top of the kill, as a failing disk would.
        Damage damage = cycle % 20 == 0 ? Damage::Truncate : cycle % 20 == 10 ? Damage::Flip : Damage::None;
        std::string damagedBytes;
        if (damage != Damage::None) {
            std::string bytes;
            {
                std::ifstream in(store, std::ios::binary);
                std::stringstream s;
                s << in.rdbuf();
                bytes = s.str();
            }
            ASSERT_FALSE(bytes.empty());
            if (damage == Damage::Truncate) bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng));
            else bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)] ^= 0x20;
            std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;
            damagedBytes = bytes;
            ++damaged;
        }

        Check c = check(store);
        ASSERT_EQ(c.status, 0) << "the game did not start on the store left behind";
        ASSERT_TRUE(c.launched);
        if (damage != Damage::None) {
            // Set aside under a name the log gives, holding the damaged bytes; defaults instead.
            ASSERT_EQ(c.log.size(), 1u) << "one log line naming the damaged store";
            const std::string& line = c.log[0];
            EXPECT_NE(line.find(store), std::string::npos) << line;
            const size_t as = line.find("set aside as ");
            ASSERT_NE(as, std::string::npos) << line;
            const std::string aside = line.substr(as + 13, line.find(',', as) - as - 13);
            std::ifstream in(aside, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            EXPECT_EQ(s.str(), damagedBytes) << "the damaged file kept as it was, at " << aside;
            EXPECT_FALSE(c.has);
            EXPECT_EQ(c.coin, 0);
            EXPECT_EQ(c.level, 0);
        } else {
            EXPECT_TRUE(c.log.empty()) << "a kill alone never damages the store: " << c.log[0];
            if (acked > 0) {
                ++acknowledgedRuns;
                // The pair acknowledged last, or the next one in flight (coin written first).
                EXPECT_GE(c.coin, base + acked);
                EXPECT_LE(c.coin, base + acked + 1);
                EXPECT_GE(c.level, base + acked);
                EXPECT_LE(c.level, c.coin);
                EXPECT_GE(c.level, c.coin - 1);
            } else {
                // Killed before any pair returned: the old values, or the first pair in flight.
                EXPECT_TRUE(c.coin == prevCoin || c.coin == base + 1) << c.coin << " vs " << prevCoin;
                EXPECT_TRUE(c.level == prevLevel || (c.level == base + 1 && c.coin == base + 1) ||
                            (c.level == prevLevel && c.coin == base + 1))
                    << c.level << " vs " << prevLevel;
            }
        }
        prevCoin = c.afterCoin;
        prevLevel = c.afterLevel;
        if (::testing::Test::HasFailure()) break;
    }
    // The kills must have hit the write loop, not only the launches.
    EXPECT_GE(acknowledgedRuns, cycles / 2 - cycles / 10);
    EXPECT_EQ(damaged, cycles / 10);
    std::printf("%d kills, %d in the write loop, %d damaged files set aside\n", cycles, acknowledgedRuns, damaged);
    fs::remove_all(dir);
}

}  // namespace
