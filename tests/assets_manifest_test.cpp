// The shipped assets against the game's needs: every name the game forms is in the manifest,
// every manifest file exists and loads through the engine's loaders with the listed size, and
// the board pictures keep the size rules the slide scan relies on at every level's scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "tests/engine_fixture.h"
#include "tools/assets/asset_manifest.h"
#include "tools/assets/sound_synth.h"

namespace {

// Holds the shipped assets to what the game asks of them. The name patterns and the fixed list are
// expanded into one set of game names, which is compared with the manifest in both directions and
// with the literals in the sources. The files are then opened for real: pictures for their sizes,
// sounds frame by frame and as decoded samples, particle files as data and as running systems. The
// size rules rebuild the boxes of blocks, dummies, cutters and squares at every scale in use and
// check which of them touch. Helpers report with EXPECT and still return a value, so the calling
// test goes on.
const std::string kDir = QUILLOR_ASSETS_DIR;
std::string pathOf(const std::string& name) { return kDir + "/" + name; }

// A file that cannot be opened gives an empty string and no error of its own; callers notice
// through their content checks, as scanMp3 does by finding no frame.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Name patterns the game fills in, with the range of each %d.
struct Pattern {
    // Must hold as many %d as there are ranges, and between one and three of them, because expand
    // passes exactly that many values to snprintf.
    const char* format;
    // Both ends of a range are included, so {1, 6} stands for six values.
    std::vector<std::pair<int, int>> ranges;
};
const std::vector<Pattern> kPatterns = {
    {"PA_Grid_Single_%d_%d.png", {{1, 2}, {1, 6}}},
    {"PA_Grid_Double_%d_%d.png", {{1, 2}, {1, 6}}},
    {"PA_Grid_Triple_%d_%d.png", {{1, 2}, {1, 6}}},
    {"PA_MF_%d_Base_%d.png", {{1, 6}, {1, 4}}},
    {"PA_MH_R_%d_Base_%d.png", {{1, 6}, {1, 4}}},
    {"PA_MH_L_%d_Base_%d.png", {{1, 6}, {1, 4}}},
    {"PA_MF_%d_Emblem_%d.png", {{1, 6}, {1, 4}}},
    {"PA_MH_R_%d_Emblem_%d.png", {{1, 6}, {1, 4}}},
    {"PA_MH_L_%d_Emblem_%d.png", {{1, 6}, {1, 4}}},
    {"PA_MF_%d_Base_%d_Ani_%d.png", {{1, 6}, {1, 4}, {1, 4}}},
    {"PA_MH_R_%d_Base_%d_Ani_%d.png", {{1, 6}, {1, 4}, {1, 4}}},
    {"PA_MH_L_%d_Base_%d_Ani_%d.png", {{1, 6}, {1, 4}, {1, 4}}},
    {"PA_MF_Ani_%d_%d.png", {{1, 4}, {1, 6}}},
    {"PA_Raw_Machine_Front_%d.png", {{1, 4}}},
    {"PA_Raw_Machine_Back_%d.png", {{1, 4}}},
    {"PA_Raw_Machine_Ani_%d_%d.png", {{1, 4}, {1, 3}}},
    {"PA_Robot_%d.png", {{1, 4}}},
    {"PA_Hint_%d.png", {{1, 2}}},
    {"PA_Hint_Lock_%d.png", {{1, 2}}},
    {"PA_Hint_Popup_Small_%d.png", {{1, 2}}},
    {"PA_Hint_Round_Ani_%d.png", {{1, 6}}},
};
const std::vector<std::string> kFixedNames = {
    "Bg_Transparent.png", "LaunchScreenBackground.png", "Level_Screen_Effts_Coin.png", "Level_VE_Okay.png",
    "Level_VE_Popup.png", "MS_BG.png", "MS_More_btn.png", "MS_Music_Off.png", "MS_Music_On.png", "MS_Play.png",
    "MS_Rate_Us.png", "MS_Shop.png", "MS_Sound_Off.png", "MS_Sound_On.png", "MS_Title_Android.png",
    "MS_Upper_Coin_Panel.png", "PA_Bg_1.png", "PA_Box_1.png", "PA_Chain.png", "PA_Chain_2.png",
    "PA_Complated_Box.png", "PA_Complated_Btn_Coin.png", "PA_Complated_Btn_Continue.png",
    "PA_Complated_Coin_Panel.png", "PA_Complated_Level_Panel.png", "PA_Complated_Popup.png",
    "PA_Complated_Rayes.png", "PA_Complated_Reward.png", "PA_Dummy_1.png", "PA_Dummy_2.png", "PA_Hint_Bg.png",
    "PA_Hint_Bomb.png", "PA_Key.png", "PA_Lock.png", "PA_Move_Plus.png", "PA_OOM_Coin.png", "PA_OOM_Continue.png",
    "PA_OOM_Move.png", "PA_OOM_Popup.png", "PA_Popup_Common_Close.png", "PA_RateUs_Btn.png", "PA_RateUs_Popup.png",
    "PA_Roboat_Dummy.png", "PA_Setting_Btn_Home.png", "PA_Setting_Btn_Store.png", "PA_Setting_Btn_rate_Us.png",
    "PA_Setting_Music_Off.png", "PA_Setting_Music_On.png", "PA_Setting_Popup.png", "PA_Setting_Sfx_Off.png",
    "PA_Setting_Sfx_On.png", "PA_Setting_Vibrate_Off.png", "PA_Setting_Vibrate_On.png", "PA_Shop_Bg.png",
    "PA_Shop_CLose.png", "PA_Shop_Panel.png", "PA_Upper_Coin.png", "PA_Upper_Level.png", "PA_Upper_Move.png",
    "PA_Upper_Panel.png", "PA_Upper_Setting.png", "PA_Video_Btn.png", "PA_Video_Popup.png", "hand_indication_2.png",
    "Bomb_Sound.mp3", "Chain_Brocken.mp3", "Coin_Go_Effets.mp3", "Crushing_Sound.mp3", "Hint_Use_Sound.mp3",
    "Level_Failed.mp3", "Machine_Sound.mp3", "Popup_Close.mp3", "Popup_Open.mp3", "Roboat_Sound.mp3",
    "button_common.mp3", "buy_dressup_coin.mp3", "hint1.mp3", "level_complete.mp3", "main_bg.mp3",
    "Chain_Partical.plist", "Color_Partical.plist", "full_particle.plist", "smallSuccessParticles.plist",
    "POETSENONE.ttf", "Duv_Level_Data.plist",
};
// These names are also in kFixedNames; a new particle file has to be added to both lists, or the
// particle tests will not open it.
const std::vector<std::string> kParticleFiles = {"Chain_Partical.plist", "Color_Partical.plist",
                                                 "full_particle.plist", "smallSuccessParticles.plist"};

// Picks a value for one %d per level of recursion and formats the name once every range has one.
// The values vector is shared by all levels, so each push is undone by a pop. For
// "PA_Raw_Machine_Ani_%d_%d.png" with {1, 4} and {1, 3} the names run 1_1, 1_2, 1_3, 2_1 and so
// on, 12 in all.
void expand(const Pattern& p, size_t depth, std::vector<int>& values, std::vector<std::string>& out) {
    if (depth == p.ranges.size()) {
        char buf[160];
        if (values.size() == 1) std::snprintf(buf, sizeof buf, p.format, values[0]);
        else if (values.size() == 2) std::snprintf(buf, sizeof buf, p.format, values[0], values[1]);
        else std::snprintf(buf, sizeof buf, p.format, values[0], values[1], values[2]);
        out.push_back(buf);
        return;
    }
    for (int v = p.ranges[depth].first; v <= p.ranges[depth].second; ++v) {
        values.push_back(v);
        expand(p, depth + 1, values, out);
        values.pop_back();
    }
}

std::vector<std::string> gameNames() {
    std::vector<std::string> names = kFixedNames;
    for (const Pattern& p : kPatterns) {
        std::vector<int> v;
        expand(p, 0, v, names);
    }
    return names;
}

// A manifest that fails to parse is reported here and returned all the same, so each test that
// uses it shows the parse error next to its own failures.
const assets::Manifest& manifest() {
    const assets::Manifest& m = assets::shippedManifest();
    EXPECT_TRUE(m.ok()) << m.error;
    return m;
}

// A picture that does not load fails the running test by name, and the caller goes on with
// whatever size came back.
eng::Size sizeOf(const std::string& name) {
    bool ok = false;
    eng::Size s = eng::pictureSize(pathOf(name), &ok);
    EXPECT_TRUE(ok) << name << " does not load as a picture";
    return s;
}

}  // namespace

TEST(AssetManifest, ReaderRejectsBrokenLines) {
    struct Case {
        const char* text;
        const char* error;  // part of the message, "" when the text is fine
    };
    const Case cases[] = {
        {"# comment\nA.png\tpicture\t10\t20\tthing\n", ""},
        {"A.png\tpicture\t10\tthing\n", ":1: expected 5 tab-separated fields"},
        {"A.png\tpicture\t10x\t20\tthing\n", ":1: width and height must be whole numbers"},
        {"A.png\tpicture\t0\t20\tthing\n", "A.png: size does not suit a picture"},
        {"a.mp3\tsound\t3\t0\tthing\n", "a.mp3: size does not suit a sound"},
        {"A.png\tpicture\t1\t1\tx\n\nA.png\tpicture\t1\t1\ty\n", ":3: A.png is listed twice"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        assets::Manifest m = assets::parseManifest(in, "m.txt");
        if (*c.error == 0) {
            EXPECT_TRUE(m.ok()) << m.error;
        } else {
            EXPECT_NE(m.error.find(c.error), std::string::npos) << c.text << " gave: " << m.error;
            // Reading is all or nothing: even when an earlier line was fine, as in the repeated
            // name case, an error must leave no entries behind.
            EXPECT_TRUE(m.entries.empty());
        }
    }
}

TEST(AssetManifest, ListsEveryNameTheGameFormsAndNothingStray) {
    const assets::Manifest& m = manifest();
    std::set<std::string> expected;
    for (const std::string& n : gameNames()) {
        expected.insert(n);
        EXPECT_TRUE(m.has(n)) << n << " is not in the manifest";
    }
    // Besides the game's names: the textures the particle files name, and the font licence.
    for (const std::string& p : kParticleFiles) {
        eng::PlistResult r = eng::readPlistFile(pathOf(p));
        ASSERT_TRUE(r.ok()) << r.error;
        // The count comes first so that at() is not reached for a missing key. The empty string
        // inserted instead matches no manifest entry; the missing texture shows up in the particle
        // file test.
        expected.insert(r.root.asValueMap().count("textureFileName")
                            ? r.root.asValueMap().at("textureFileName").asString()
                            : std::string());
    }
    expected.insert("POETSENONE-LICENSE.txt");
    // The web page's icons, which the web build serves beside the game's files.
    for (const char* web : {"Web_Icon_192.png", "Web_Icon_512.png", "Web_Icon_Maskable_512.png", "Web_Favicon_32.png"})
        expected.insert(web);
    // The reverse direction: a shipped file that no list above accounts for fails here, so a new
    // file needs an entry in the pattern or name lists, or among the extras.
    for (const auto& [name, e] : m.entries) EXPECT_TRUE(expected.count(name)) << name << " is shipped but never loaded";
}

// The names above are the game's: every file name written in the game's sources is one of them
// (a "%d" stands for any value of its range, which starts at 1).
TEST(AssetManifest, EveryFileNameInTheGameSourcesIsAGameName) {
    const std::vector<std::string> names = gameNames();
    const std::set<std::string> known(names.begin(), names.end());
    auto isFileName = [](const std::string& t) {
        for (const char* ext : {".png", ".mp3", ".plist", ".ttf"}) {
            const size_t n = std::strlen(ext);
            // The length must exceed the extension's, so a bare ".png" used to build a name is not
            // taken for a file name.
            if (t.size() > n && t.compare(t.size() - n, n, ext) == 0) return true;
        }
        return false;
    };
    int seen = 0;
    for (const char* dir : {"app", "play", "screens", "effects", "bridge"}) {
        // The iterator does not descend into subdirectories, so sources in a folder below one of
        // these five are not scanned.
        for (const auto& entry : std::filesystem::directory_iterator(std::string(QUILLOR_SOURCE_DIR) + "/" + dir)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            const std::string text = readAll(entry.path().string());
            // Every double-quoted run on one line is a candidate literal.
            for (size_t open = text.find('"'); open != std::string::npos;) {
                // Stopping at a newline as well as a quote keeps an unpaired quote, such as one in
                // a comment, from swallowing the lines after it. In that case the search starts
                // again at the next quote beyond the newline.
                const size_t close = text.find_first_of("\"\n", open + 1);
                if (close == std::string::npos) break;
                if (text[close] == '\n') {
                    open = text.find('"', close);
                    continue;
                }
                const std::string literal = text.substr(open + 1, close - open - 1);
                open = text.find('"', close + 1);
                if (!isFileName(literal)) continue;
                std::string name = literal;
                // Puts 1 in place of each %d in turn, so "PA_MF_%d_Base_%d.png" becomes
                // "PA_MF_1_Base_1.png", which is in the expanded list because every range starts
                // at 1. The loop ends because the text put in holds no %d.
                for (size_t at; (at = name.find("%d")) != std::string::npos;) name = name.substr(0, at) + '1' + name.substr(at + 2);
                EXPECT_TRUE(known.count(name)) << literal << " in " << entry.path().filename() << " is not a known game name";
                ++seen;
            }
        }
    }
    // Keeps the test from passing on nothing, for instance when the scan stops recognising
    // literals.
    EXPECT_GT(seen, 50);
}

TEST(AssetManifest, EveryPictureLoadsWithItsListedSize) {
    int pictures = 0;
    for (const auto& [name, e] : manifest().entries) {
        if (e.kind != "picture") continue;
        ++pictures;
        eng::Size s = sizeOf(name);
        EXPECT_EQ(s.width, e.width) << name;
        EXPECT_EQ(s.height, e.height) << name;
    }
    // The patterns alone form 528 picture names, so a count of 500 or less means that the manifest
    // or its "picture" kind has changed.
    EXPECT_GT(pictures, 500);
}

TEST(AssetManifest, ParticleFilesAreFiniteBurstsWithShippedTextures) {
    const char* numeric[] = {"maxParticles", "duration", "particleLifespan", "angle", "speed",
                             "startParticleSize", "finishParticleSize", "startColorAlpha", "finishColorAlpha",
                             "blendFuncSource", "blendFuncDestination", "emitterType"};
    for (const std::string& p : kParticleFiles) {
        const assets::ManifestEntry* e = manifest().find(p);
        ASSERT_TRUE(e) << p;
        EXPECT_EQ(e->kind, "particle");
        eng::PlistResult r = eng::readPlistFile(pathOf(p));
        ASSERT_TRUE(r.ok()) << r.error;
        const eng::ValueMap& m = r.root.asValueMap();
        for (const char* k : numeric) {
            auto it = m.find(k);
            ASSERT_NE(it, m.end()) << p << " lacks " << k;
            // A number stored as a string in the plist fails here, even if asFloat could convert
            // it.
            EXPECT_TRUE(it->second.getType() == eng::Value::Type::Integer || it->second.getType() == eng::Value::Type::Real)
                << p << ": " << k;
        }
        // The game adds a new system for every burst and never removes one: each must stop.
        EXPECT_GT(m.at("duration").asFloat(), 0) << p;
        EXPECT_GT(m.at("maxParticles").asInt(), 0) << p;
        // The texture is looked up in the manifest and not merely on disk, so it must be listed,
        // and listed as a picture.
        const assets::ManifestEntry* tex = manifest().find(m.at("textureFileName").asString());
        ASSERT_TRUE(tex) << p << " names a texture that is not shipped";
        EXPECT_EQ(tex->kind, "picture");
    }
}

namespace {

// MPEG-1 Layer III frames of a file: sample rate, channel mode and playing time.
struct Mp3Info {
    int frames = 0, sampleRate = 0;
    bool mono = true, ok = false;
    // An MPEG-1 Layer III frame holds 1152 samples per channel, so 1149 frames at 44100 Hz last
    // just over 30 seconds, the least the music test accepts. With no frame read the rate is 0 and
    // the time is given as 0.
    double seconds() const { return sampleRate ? frames * 1152.0 / sampleRate : 0; }
};

// Walks from frame header to frame header without decoding sound. Each header gives the length of
// its frame and so the place of the next one; a wrong header returns early with ok still false.
Mp3Info scanMp3(const std::string& bytes) {
    // Bit rates in kbit/s by the header's four-bit index. The zeros at both ends, like the one in
    // kRate, mark indexes this scan does not accept, and they keep the division below from meeting
    // a rate of 0.
    static const int kBitrate[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRate[4] = {44100, 48000, 32000, 0};
    Mp3Info info;
    size_t pos = 0;
    // Skips a leading ID3v2 tag: 10 header bytes plus a size stored as four groups of 7 bits. Size
    // bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the first frame is looked for at 267.
    if (bytes.size() > 10 && bytes.compare(0, 3, "ID3") == 0)
        pos = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f));
    while (pos + 4 <= bytes.size()) {
        auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
        // The mask drops the lowest bit of the second byte, which tells whether a checksum
        // follows, so both 0xfa and 0xfb pass.
        if (b(0) != 0xff || (b(1) & 0xfe) != 0xfa) return info;  // MPEG-1, Layer III
        int br = kBitrate[b(2) >> 4], sr = kRate[(b(2) >> 2) & 3];
        if (!br || !sr) return info;
        info.sampleRate = sr;
        // Mode 3 is a single channel. One frame in any other mode turns mono off for the whole
        // file.
        info.mono = info.mono && (b(3) >> 6) == 3;
        // Frame length in bytes, rounded down, plus one when the padding bit is set. A third byte
        // of 0x90 means 128 kbit/s at 44100 Hz: 144 * 128000 / 44100 gives 417, and 0x92 gives
        // 418.
        pos += 144 * br * 1000 / sr + ((b(2) >> 1) & 1);
        ++info.frames;
    }
    // The last frame must end exactly at the end of the file. A cut frame leaves pos beyond the
    // end, and a few stray bytes leave it short.
    info.ok = pos == bytes.size() && info.frames > 0;
    return info;
}

}  // namespace

TEST(AssetManifest, LevelFileIsListedAndReads) {
    const assets::ManifestEntry* e = manifest().find("Duv_Level_Data.plist");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, "levels");
    eng::PlistResult r = eng::readPlistFile(pathOf(e->name));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.root.asValueMap().count("Main_Level_1"));
}

namespace {
// The music is told from the effects by this one name. The length and loudness limits for effects
// apply to every other sound in the manifest.
bool isMusic(const std::string& name) { return name == "main_bg.mp3"; }
}  // namespace

TEST(AssetManifest, SoundsAreWholeMp3sOfFittingLength) {
    int sounds = 0;
    for (const auto& [name, e] : manifest().entries) {
        if (e.kind != "sound") continue;
        ++sounds;
        Mp3Info info = scanMp3(readAll(pathOf(name)));
        ASSERT_TRUE(info.ok) << name << " is not a whole MPEG-1 Layer III stream";
        EXPECT_EQ(info.sampleRate, 44100) << name;
        EXPECT_TRUE(info.mono) << name;
        if (isMusic(name)) {
            EXPECT_GE(info.seconds(), 30.0) << name << ": the music loop is too short";
        } else {
            EXPECT_GT(info.seconds(), 0.05) << name;
            EXPECT_LT(info.seconds(), 2.5) << name << " is long for an effect";
        }
    }
    // The fourteen effects and the music of kFixedNames; adding or dropping a sound means changing
    // this number.
    EXPECT_EQ(sounds, 15);
}

namespace {

// Decodes an MP3 with lame (the encoder the generator uses) and returns its 16-bit samples.
std::vector<int16_t> decodeMp3(const std::string& name) {
    // The process id keeps test processes that run side by side from writing the same temporary
    // file.
    std::string wav = testing::TempDir() + "/" + std::to_string(::getpid()) + "_decoded_" + name + ".wav";
    std::string cmd = "lame --quiet --decode '" + pathOf(name) + "' '" + wav + "'";
    // Needs the lame program on the path. When it is absent or fails, the result is empty, and the
    // callers report that the sound does not decode.
    if (std::system(cmd.c_str()) != 0) return {};
    std::string bytes = readAll(wav);
    std::remove(wav.c_str());
    // The samples start 8 bytes after the start of the "data" tag, past its four letters and a
    // four-byte length. The length is not read: everything up to the end of the file counts as
    // samples.
    size_t at = bytes.find("data");
    if (at == std::string::npos || at + 8 > bytes.size()) return {};
    std::vector<int16_t> pcm((bytes.size() - at - 8) / 2);
    // A plain copy, which relies on the machine being little-endian like the WAV file.
    std::memcpy(pcm.data(), bytes.data() + at + 8, pcm.size() * 2);
    return pcm;
}

// RMS of the loudest 50 ms window: what a player hears as the sound's level.
double loudestWindow(const std::vector<int16_t>& pcm) {
    const size_t win = 2205;
    double best = 0;
    // Windows overlap by half, so a short loud burst that straddles the border of two windows is
    // still mostly inside one. A sound shorter than 2205 samples has no window and yields 0.
    for (size_t s = 0; s + win <= pcm.size(); s += win / 2) {
        double sum = 0;
        for (size_t i = s; i < s + win; ++i) sum += double(pcm[i]) * pcm[i];
        best = std::max(best, std::sqrt(sum / win) / 32768.0);
    }
    return best;
}

}  // namespace

TEST(AssetManifest, EffectsShareOneLoudnessWithoutClipping) {
    std::vector<std::pair<std::string, double>> levels;
    for (const auto& [name, e] : manifest().entries) {
        if (e.kind != "sound" || isMusic(name)) continue;
        std::vector<int16_t> pcm = decodeMp3(name);
        ASSERT_FALSE(pcm.empty()) << name << " does not decode";
        int peak = 0;
        // The sample is widened to int first, because -32768 has no positive counterpart in 16
        // bits.
        for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, 32000) << name << " clips";
        levels.emplace_back(name, loudestWindow(pcm));
    }
    ASSERT_FALSE(levels.empty());
    // Starting points outside the possible results: a level is a fraction of full scale, so the
    // first one replaces both.
    double lo = 1, hi = 0;
    for (auto& [n, l] : levels) {
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    for (auto& [n, l] : levels) EXPECT_GT(l, 0.1) << n << " is too quiet";
    // A ratio of 1.25 is 20 * log10(1.25) = 1.94 dB. The ratio covers the loudest and the quietest
    // effect, so it bounds every pair.
    EXPECT_LT(hi / lo, 1.25) << "effects differ in loudness by more than 2 dB";
}

// The music loops: its last bar must end as loud as every other bar ends (a quieter end is a
// dip the player hears once a loop), its first bar start as loud as the others start, and the
// last sample must run on into the first like any two neighbours inside the loop.
// Both the shipped encode and the samples themselves, which the web build plays as made.
class MusicLoop : public testing::TestWithParam<const char*> {};

// Turns the generator's samples, nominally from -1 to 1, into 16 bits. The clamp keeps a value
// beyond that range from wrapping to the opposite sign. A name without a recipe gives an empty
// result, which the test below rejects.
std::vector<int16_t> synthesisedPcm(const std::string& name) {
    std::vector<int16_t> pcm;
    for (const sound_synth::Recipe& r : sound_synth::recipes())
        if (r.name == name)
            for (double v : sound_synth::samples(r)) pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)));
    return pcm;
}

TEST_P(MusicLoop, HasNoSeam) {
    const std::string music = "main_bg.mp3";
    std::vector<int16_t> pcm = std::string(GetParam()) == "mp3" ? decodeMp3(music) : synthesisedPcm(music);
    ASSERT_FALSE(pcm.empty()) << music << " does not decode";
    const size_t bar = 2 * 44100, win = 44100 * 8 / 100;  // 2 s bars at 120 bpm; 80 ms windows
    // Has to hold before anything is measured: the windows below are placed by counting bars from
    // the start, and the loop's end is compared with the bar ends found that way.
    ASSERT_EQ(pcm.size() % bar, 0u) << "the loop is not a whole number of bars (" << pcm.size() << " samples)";
    EXPECT_GE(pcm.size() / 44100, 60u) << "a short loop repeats too often";
    auto db = [&](size_t from) {
        double sum = 0;
        for (size_t i = from; i < from + win; ++i) sum += double(pcm[i]) * pcm[i];
        // The small term keeps silence away from log10(0); a silent window comes out at -90 dB.
        return 10 * std::log10(sum / win + 1e-9);
    };
    // Takes its own copy to sort and needs at least one value; for an even count it picks the
    // upper of the two middle ones. A median keeps one unusual bar from shifting the yardstick.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> ends, starts;
    // Visits the joins inside the loop, leaving out the one from the last bar to the first, which
    // is what gets judged. A loop of 60 seconds has 30 bars and so 29 such joins.
    for (size_t b = bar; b < pcm.size(); b += bar) {
        ends.push_back(db(b - win));
        starts.push_back(db(b));
    }
    const double loopEnd = db(pcm.size() - win), loopStart = db(0);
    EXPECT_NEAR(loopEnd, median(ends), 1.5) << "the loop's last 80 ms against the other bar ends (dB)";
    EXPECT_NEAR(loopStart, median(starts), 1.5) << "the loop's first 80 ms against the other bar starts (dB)";
    std::vector<int> steps;
    for (size_t i = 1; i < pcm.size(); ++i) steps.push_back(std::abs(pcm[i] - pcm[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The allowed jump is the step that 99.9 percent of neighbouring samples do not exceed, so it
    // follows the music's own character. The largest step would be too lenient, since a single
    // click inside the loop would then excuse one at the join.
    EXPECT_LE(std::abs(pcm.front() - pcm.back()), steps[steps.size() * 999 / 1000])
        << "the join jumps from " << pcm.back() << " to " << pcm.front();
}
// The names go by position: the first value is reported as Game, the second as Web, so reordering
// the values swaps the labels.
INSTANTIATE_TEST_SUITE_P(AssetManifest, MusicLoop, testing::Values("mp3", "samples"),
                         [](const testing::TestParamInfo<const char*>& i) { return i.index == 0 ? std::string("Game") : std::string("Web"); });

TEST(AssetManifest, FontMeasuresText) {
    const std::string font = pathOf("POETSENONE.ttf");
    std::string head = readAll(font).substr(0, 4);
    // The length is given because the text contains zero bytes; without it the string would end
    // before its first character.
    EXPECT_TRUE(head == std::string("\0\1\0\0", 4) || head == "true" || head == "OTTO") << "not a TrueType file";
    float shortW = eng::textWidth(font, 30, "12"), longW = eng::textWidth(font, 30, "Level : 12");
    EXPECT_GT(shortW, 0);
    EXPECT_GT(longW, shortW * 2);
    // Twice the font size must give twice the width, with a slack of one percent of the smaller
    // width for rounding to whole pixels or glyph hints.
    EXPECT_NEAR(eng::textWidth(font, 60, "Level : 12"), 2 * longW, 0.01 * longW);
    std::string licence = readAll(pathOf("POETSENONE-LICENSE.txt"));
    EXPECT_NE(licence.find("SIL OPEN FONT LICENSE"), std::string::npos);
}

// ---- size rules of the board pictures -------------------------------------------------------

namespace {

// One drawing scale to test, with the distance between neighbouring cell centres that belongs to
// it. The label goes into failure messages: a level's key, or the scale itself for the extra ones.
struct Scale {
    std::string where;
    float scale, pitch;
};

// Every shipped level's scale and pitch, plus a spread of scales a level designer may pick.
std::vector<Scale> scalesToCheck() {
    std::vector<Scale> out;
    // Here the pitch is derived, 0.55 giving 55, so these entries meet the Square_Scale rule by
    // construction. Entries read from the level file bring their own Box_Diff and can break it.
    for (float s : {0.55f, 0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.9f, 1.0f})
        out.push_back({"scale " + std::to_string(s), s, 100 * s});
    eng::PlistResult r = eng::readPlistFile(pathOf("Duv_Level_Data.plist"));
    EXPECT_TRUE(r.ok()) << r.error;
    for (const auto& [key, level] : r.root.asValueMap()) {
        const eng::ValueMap& l = level.asValueMap();
        // Entries of the level file without both keys are passed over, since they give no scale to
        // test.
        if (!l.count("Square_Scale") || !l.count("Box_Diff")) continue;
        out.push_back({key, l.at("Square_Scale").asFloat(), static_cast<float>(l.at("Box_Diff").asInt())});
    }
    return out;
}

// The bounding box of a picture centred at p and drawn at scale s, as the engine computes it.
eng::Rect box(eng::Size picture, eng::Vec2 p, float s) {
    float w = picture.width * s, h = picture.height * s;
    return eng::Rect(p.x - w / 2, p.y - h / 2, w, h);
}

// The name of a block in the first colour, for a length of 1 to 3 and an axis of 1 or 2:
// blockName(2, 1) is "PA_Grid_Double_1_1.png". The first slot of the table is filler, so that the
// length can index it directly.
std::string blockName(int length, int axis) {
    const char* n[4] = {"", "Single", "Double", "Triple"};
    return std::string("PA_Grid_") + n[length] + "_" + std::to_string(axis) + "_1.png";
}

}  // namespace

TEST(AssetSizeRules, LevelsDrawOneCellPerPitch) {
    // The slack of 0.5 exists because Box_Diff is read as a whole number: a scale of 0.654 passes
    // with 65, as 65.4 is within half a unit.
    for (const Scale& s : scalesToCheck())
        EXPECT_NEAR(s.scale * 100, s.pitch, 0.5) << s.where << ": Square_Scale must be Box_Diff / 100";
}

TEST(AssetSizeRules, BlocksFitTheirCellsAtEveryScale) {
    for (const Scale& s : scalesToCheck())
        for (int len = 1; len <= 3; ++len)
            for (int axis = 1; axis <= 2; ++axis) {
                eng::Size p = sizeOf(blockName(len, axis));
                // Blocks of axis 1 lie along the picture's height and those of axis 2 along its
                // width.
                float along = (axis == 1 ? p.height : p.width) * s.scale;
                float across = (axis == 1 ? p.width : p.height) * s.scale;
                // Strictly less, so that blocks lying end to end keep a gap. At scale 0.55 a
                // triple must stay below 3 * 55 = 165.
                EXPECT_LT(along, len * s.pitch) << s.where << " " << blockName(len, axis);
                EXPECT_LT(across, s.pitch) << s.where << " " << blockName(len, axis);
                // Every colour of one shape has one size.
                for (int c = 2; c <= 6; ++c) {
                    std::string other = blockName(len, axis);
                    // The colour is the single digit just before ".png", five characters from the
                    // end. With sizes equal across colours, the other rules need to test the first
                    // colour alone.
                    other[other.size() - 5] = static_cast<char>('0' + c);
                    eng::Size q = sizeOf(other);
                    EXPECT_EQ(q.width, p.width) << other;
                    EXPECT_EQ(q.height, p.height) << other;
                }
            }
}

// A block of length len on axis `axis` lies in lane 0 with its front cell at cell 0; the dummy
// steps from the front cell centre one pitch ahead, into cell 1.
TEST(AssetSizeRules, DummyClearsItsBlockAndMeetsTheNextCell) {
    for (const Scale& s : scalesToCheck())
        for (int axis = 1; axis <= 2; ++axis) {
            eng::Size dummy = sizeOf(axis == 1 ? "PA_Dummy_1.png" : "PA_Dummy_2.png");
            // Turns a place counted in cells along and across the block's lane into coordinates,
            // so the same checks serve both axes.
            auto at = [&](float alongCells, float acrossCells) {
                return axis == 1 ? eng::Vec2(acrossCells * s.pitch, alongCells * s.pitch)
                                 : eng::Vec2(alongCells * s.pitch, acrossCells * s.pitch);
            };
            eng::Rect d = box(dummy, at(1, 0), s.scale);
            for (int len = 1; len <= 3; ++len) {
                std::string what = s.where + ", length " + std::to_string(len) + " axis " + std::to_string(axis);
                // The moving block itself, its cells 0, -1, ... behind the front.
                eng::Rect self = box(sizeOf(blockName(len, axis)), at(-(len - 1) / 2.0f, 0), s.scale);
                // The block's centre lies (len - 1) / 2 cells behind its front, so a triple is
                // centred on cell -1 and covers 0 to -2. If the dummy touched it, the block would
                // look blocked by itself.
                EXPECT_FALSE(d.intersectsRect(self)) << what << ": the dummy meets its own block";
                // Whatever lies in cell 1: a parallel block of any length with cell 1 as its near
                // end, or a crosswise block of any length through cell 1.
                for (int olen = 1; olen <= 3; ++olen) {
                    // With its near end in cell 1, a parallel block is centred (olen - 1) / 2
                    // cells further on: a triple at 2, covering cells 1 to 3.
                    eng::Rect parallel = box(sizeOf(blockName(olen, axis)), at(1 + (olen - 1) / 2.0f, 0), s.scale);
                    EXPECT_TRUE(d.intersectsRect(parallel)) << what << ": misses a parallel block of " << olen;
                    int cross = axis == 1 ? 2 : 1;
                    // Slides the crosswise block through every position in which one of its cells
                    // is cell 1: offsets -0.5 and 0.5 for a double, -1, 0 and 1 for a triple.
                    // Halves are exact in float, so the last offset is not lost.
                    for (float off = -(olen - 1) / 2.0f; off <= (olen - 1) / 2.0f; off += 1) {
                        eng::Rect c = box(sizeOf(blockName(olen, cross)), at(1, off), s.scale);
                        EXPECT_TRUE(d.intersectsRect(c)) << what << ": misses a crosswise block of " << olen;
                    }
                    // Blocks in the neighbouring lanes are not in the way.
                    for (int lane : {-1, 1}) {
                        eng::Rect side = box(sizeOf(blockName(olen, axis)), at(1 + (olen - 1) / 2.0f, lane), s.scale);
                        EXPECT_FALSE(d.intersectsRect(side)) << what << ": meets a block in lane " << lane;
                    }
                }
            }
        }
}

TEST(AssetSizeRules, CuttersAndRobotsAreMetOnlyInTheirOwnCell) {
    // One cutter stands for all of them in the checks below, which is sound because the loop that
    // follows holds every colour, side and form to the same size.
    eng::Size machine = sizeOf("PA_MF_1_Base_1.png");
    for (int c = 1; c <= 6; ++c)
        for (int side = 1; side <= 4; ++side)
            for (const char* form : {"PA_MF_%d_Base_%d.png", "PA_MH_R_%d_Base_%d.png", "PA_MH_L_%d_Base_%d.png"}) {
                char name[64];
                std::snprintf(name, sizeof name, form, c, side);
                eng::Size m = sizeOf(name);
                EXPECT_EQ(m.width, machine.width) << name << ": every cutter must measure the same";
                EXPECT_EQ(m.height, machine.height) << name;
            }
    eng::Size robotDummy = sizeOf("PA_Roboat_Dummy.png");
    for (const Scale& s : scalesToCheck())
        for (int axis = 1; axis <= 2; ++axis) {
            eng::Size dummy = sizeOf(axis == 1 ? "PA_Dummy_1.png" : "PA_Dummy_2.png");
            auto at = [&](float along, float across) {
                return axis == 1 ? eng::Vec2(across * s.pitch, along * s.pitch) : eng::Vec2(along * s.pitch, across * s.pitch);
            };
            // The cutter (and a robot on it) stands in cell 1 beyond the last grid cell 0.
            for (auto [what, size] : {std::pair{"cutter", machine}, std::pair{"robot dummy", robotDummy}}) {
                eng::Rect target = box(size, at(1, 0), s.scale);
                // Three positions of the dummy pin the meeting down: in the last grid cell it must
                // not touch yet, one cell further it must, and beside that cell in the next lane
                // it must not.
                EXPECT_FALSE(box(dummy, at(0, 0), s.scale).intersectsRect(target)) << s.where << ": " << what
                                                                                  << " met a cell early";
                EXPECT_TRUE(box(dummy, at(1, 0), s.scale).intersectsRect(target)) << s.where << ": " << what
                                                                                 << " missed in its cell";
                EXPECT_FALSE(box(dummy, at(1, 1), s.scale).intersectsRect(target)) << s.where << ": " << what
                                                                                  << " met from the next lane";
            }
        }
}

TEST(AssetSizeRules, RobotsStandWithinThePacingTolerance) {
    // A robot is placed 0.26 H q above and 0.05 W q beside its cutter's point; the pacing finds
    // it at its start only within 25 units.
    eng::Size m = sizeOf("PA_MF_1_Base_1.png");
    for (const Scale& s : scalesToCheck()) {
        // The largest scale in the list is the strict one: at 1.0 the cutter picture may be at
        // most 25 / 0.26, about 96 units, tall.
        EXPECT_LE(0.26f * m.height * s.scale, 25.0f) << s.where;
        EXPECT_LE(0.05f * m.width * s.scale, 25.0f) << s.where;
    }
}

TEST(AssetSizeRules, BoxEaterProbeMeetsOneSquarePerStep) {
    eng::Size square = sizeOf("PA_Box_1.png");
    for (const Scale& s : scalesToCheck())
        for (int axis = 1; axis <= 2; ++axis) {
            eng::Size probe = sizeOf(axis == 1 ? "PA_Dummy_1.png" : "PA_Dummy_2.png");
            auto at = [&](float along, float across) {
                return axis == 1 ? eng::Vec2(across * s.pitch, along * s.pitch) : eng::Vec2(along * s.pitch, across * s.pitch);
            };
            eng::Rect p = box(probe, at(0, 0), s.scale);
            EXPECT_TRUE(p.intersectsRect(box(square, at(0, 0), s.scale))) << s.where;
            // The four direct neighbours must stay untouched, or one step would meet two squares.
            // Squares at the corners are not checked.
            for (auto [a, c] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                EXPECT_FALSE(p.intersectsRect(box(square, at(a, c), s.scale))) << s.where << " square at " << a << "," << c;
        }
}

// ---- particle files through the engine's reader and particle systems ------------------------


TEST(AssetParticles, EveryFileReadsAsAnEmitter) {
    for (const std::string& p : kParticleFiles) {
        eng::PlistResult r = eng::readPlistFile(pathOf(p));
        ASSERT_TRUE(r.ok()) << r.error;
        eng::EmitterDef def;
        std::string why;
        // Goes through the engine's own parser, so it also covers what the key-by-key test does
        // not, namely that the values together form an emitter the engine accepts.
        EXPECT_TRUE(eng::parseEmitterDef(r.root.asValueMap(), def, &why)) << p << ": " << why;
        EXPECT_GT(def.duration, 0) << p;
        EXPECT_TRUE(manifest().has(def.textureFileName)) << p << ": " << def.textureFileName;
    }
}

struct AssetParticleRun : EngineTest {};

TEST_F(AssetParticleRun, EachBurstEmitsThenDiesOut) {
    // The systems are created by bare file name, so the asset folder has to be on the search path
    // before the first create.
    engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
    eng::Scene* scene = runScene();
    for (const std::string& p : kParticleFiles) {
        eng::ParticleSystem* ps = eng::ParticleSystem::create(p);
        ASSERT_TRUE(ps) << p;
        scene->addChild(ps);
        ps->resetSystem();
        const eng::EmitterDef& d = ps->def();
        // Frames are counted at 60 a second and rounded up, so a burst of 0.2 seconds is watched
        // for 12 frames.
        int emitFrames = static_cast<int>(std::ceil(d.duration * 60));
        size_t most = 0;
        for (int i = 0; i < emitFrames; ++i) {
            frames(1);
            // The peak is kept instead of the final count, because short-lived particles can be
            // gone again before the burst ends.
            most = std::max(most, ps->particleCount());
        }
        EXPECT_GT(most, 0u) << p << " emitted nothing";
        // Waits out the longest life a particle can have, plus two frames of margin for the last
        // ones emitted: a life of 1 second with a variance of 0.5 means 90 + 2 frames. A system
        // that kept emitting would still have particles then.
        frames(static_cast<int>(std::ceil((d.lifespan + d.lifespanVariance) * 60)) + 2);
        EXPECT_EQ(ps->particleCount(), 0u) << p << " still has particles after its burst and their lives";
    }
}
