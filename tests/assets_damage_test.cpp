// The whole game played over a copy of its assets with one file removed or garbled per case: a
// missing picture, sound, particle file or font, a damaged PNG, a damaged level file. Each run
// must finish without a crash, the damaged file must be named in one log line per game process
// (the session restarts the game once), and a damaged level file must keep the player home, told,
// with the level named in the log. Every case runs in its own process, so that one case's crash
// cannot take the others along.
#include <gtest/gtest.h>
#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/device.h"
#include "tests/child_process.h"
#include "sim/simulator.h"

namespace {

namespace fs = std::filesystem;

enum class Harm { None, Remove, Garble, Cut, Huge };

struct Case {
    const char* name;
    const char* file;  // in assets/
    Harm harm;
    const char* script;  // tests/sim/... played over the damaged copy
};

// The first session reaches the splash, home, two levels, popups and the shop: nearly every file.
const char* kSession = "tests/sim/game/first_session.sim";

const Case kCases[] = {
    {"clean", "", Harm::None, kSession},
    {"missing_picture", "MS_Shop.png", Harm::Remove, kSession},
    {"damaged_png", "MS_Upper_Coin_Panel.png", Harm::Garble, kSession},
    {"cut_png", "MS_Title_Android.png", Harm::Cut, kSession},
    {"missing_sound", "button_common.mp3", Harm::Remove, kSession},
    {"missing_particles", "Color_Partical.plist", Harm::Remove, kSession},
    {"damaged_particles", "Color_Partical.plist", Harm::Garble, kSession},
    {"cut_particles", "Color_Partical.plist", Harm::Cut, kSession},
    {"missing_font", "POETSENONE.ttf", Harm::Remove, kSession},
    {"damaged_font", "POETSENONE.ttf", Harm::Garble, kSession},
    {"damaged_level_file", "Duv_Level_Data.plist", Harm::Cut, kSession},
    {"huge_png", "MS_Shop.png", Harm::Huge, kSession},
};

// A whole PNG file, header and end, that says it has w x h pixels and holds none: enough for a
// reader that looks at the size first, and no time spent making 12000 x 12000 pixels.
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
    auto be = [](std::string& s, uint32_t v) {
        for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be(out, static_cast<uint32_t>(data.size()));
        std::string body = type + data;
        out += body;
        be(out, static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    std::string ihdr;
    be(ihdr, w);
    be(ihdr, h);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", "");
    chunk(out, "IEND", "");
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the assets as links to the shipped files, with the one harmed file made real.
fs::path damagedCopy(const Case& c) {
    const fs::path dir = fs::temp_directory_path() / ("quillor_assets_" + std::string(c.name) + "_" +
                                                      std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(QUILLOR_ASSETS_DIR))
        fs::create_symlink(e.path(), dir / e.path().filename());
    if (c.harm == Harm::None) return dir;
    const fs::path target = dir / c.file;
    std::string bytes = slurp(fs::path(QUILLOR_ASSETS_DIR) / c.file);
    fs::remove(target);
    if (c.harm == Harm::Remove) return dir;
    if (c.harm == Harm::Huge) bytes = pngHeaderOnly(12000, 12000);
    else if (c.harm == Harm::Cut) bytes.resize(bytes.size() / 3);
    else
        for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    std::ofstream(target, std::ios::binary) << bytes;
    return dir;
}

struct Played {
    int status = -1;  // the child's exit status, 128+signal when it died
    int failedExpects = 0, scriptErrors = 0;
    std::vector<std::string> log;  // Warn and above
    std::vector<int> logProcess;   // for each line, the game process (0 first, +1 a restart)
    std::vector<std::string> scenes;
};

// Child: plays the script over the copy, command by command, going on past failed expects and
// commands that found nothing to tap: the point is that the game keeps running.
[[noreturn]] void play(const fs::path& assets, const std::string& script, int fd) {
    auto say = [fd](const std::string& line) { child::say(fd, line); };
    sim::ParseResult p = sim::parseScript(slurp(fs::path(QUILLOR_SOURCE_DIR) / script));
    if (!p.ok()) _exit(3);
    sim::Simulator s({assets.string(), "", nullptr});
    std::ostringstream sink;
    std::string lastScene;
    size_t logged = 0;
    for (const sim::Command& c : p.commands) {
        sim::Outcome o;
        if (c.name == "restart") say("process");
        if (!s.step(c, sink, o)) say(o.status == 1 ? "expect" : "error");
        for (; logged < eng::logLines().size(); ++logged) {
            const eng::LogLine& l = eng::logLines()[logged];
            if (l.priority >= eng::LogPriority::Warn) say("log " + l.tag + ": " + l.text);
        }
        if (s.launched()) {
            const nlohmann::json scene = s.state()["scene"];
            const std::string name = scene.is_string() ? scene.get<std::string>() : "-";
            if (name != lastScene) say("scene " + (lastScene = name));
        }
    }
    _exit(0);
}

Played runCase(const Case& c) {
    const fs::path assets = damagedCopy(c);
    const child::Child kid = child::spawn([&](int fd) { play(assets, c.script, fd); });
    const std::string text = child::readToEnd(kid.fd);
    Played r;
    r.status = child::wait(kid.pid);
    std::istringstream in(text);
    int process = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == "process") ++process;
        else if (line == "expect") ++r.failedExpects;
        else if (line == "error") ++r.scriptErrors;
        else if (line.rfind("scene ", 0) == 0) r.scenes.push_back(line.substr(6));
        else if (line.rfind("log ", 0) == 0) {
            r.log.push_back(line.substr(4));
            r.logProcess.push_back(process);
        }
    }
    fs::remove_all(assets);
    return r;
}

class DamagedAssets : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedAssets, GameKeepsRunningAndNamesTheFileOnce) {
    const Case& c = GetParam();
    Played r = runCase(c);
    std::string all;
    for (const std::string& l : r.log) all += "  " + l + "\n";
    ASSERT_EQ(r.status, 0) << "the game died\n" << all;
    if (c.harm == Harm::None) {
        EXPECT_TRUE(r.log.empty()) << all;
        EXPECT_EQ(r.failedExpects + r.scriptErrors, 0);
        return;
    }
    // Each game process (the session restarts the game once) names the file at most once, and
    // nothing else is logged.
    std::map<int, int> namingIn;
    for (size_t i = 0; i < r.log.size(); ++i) {
        EXPECT_NE(r.log[i].find(c.file), std::string::npos) << "a line naming something else\n" << all;
        ++namingIn[r.logProcess[i]];
    }
    EXPECT_FALSE(namingIn.empty()) << "no log line naming " << c.file;
    for (const auto& [process, lines] : namingIn)
        EXPECT_EQ(lines, 1) << "game process " << process << " names " << c.file << " more than once\n" << all;
    if (c.harm == Harm::Huge) {
        EXPECT_NE(all.find("picture too large: 12000 x 12000 pixels (at most 4096 x 4096)"), std::string::npos) << all;
    }
    if (std::string(c.file) == "Duv_Level_Data.plist") {
        // The play button says the level cannot be played and offers nothing (no level is
        // whole) instead of opening a play scene; the line says which level it was.
        EXPECT_NE(all.find("level 1 cannot be played"), std::string::npos) << all;
        auto play = std::find(r.scenes.begin(), r.scenes.end(), "Play_Area_Demo");
        EXPECT_EQ(play, r.scenes.end()) << "a play scene was shown on a damaged level file";
        ASSERT_GE(r.scenes.size(), 3u);
        EXPECT_EQ(r.scenes[1], "Main_Screen");
        EXPECT_EQ(r.scenes.back(), "Main_Screen") << "the play button tells and stays home";
    } else {
        // A missing or damaged look or sound changes nothing the script checks.
        EXPECT_EQ(r.failedExpects + r.scriptErrors, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedAssets, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
