// Recording and replaying desktop sessions in the quillor-sim script format.
#include "sim/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "engine/device.h"
#include "sim/sim_play.h"
#include "sim/simulator.h"

namespace desktop {
namespace {

// Writes a desktop session as a script and plays such a script back into a running engine.
// SessionRecorder is given the engine's frame count with each event and fills the gaps with
// `frames` lines; its member frames_ holds how many frames the lines so far account for.
// SessionReplayer splits a loaded script at `launch`, hands the stored values over through
// applyStore, then plays the rest through step, which stands for one frame per call. Both sides
// must agree on which commands use up a frame, or the replay drifts from the recording. Problems
// are counted on the way and result sums them up.
std::string number(float v) {
    char buf[32];
    // The format writes a dot in every case, and the stripping below relies on it: zeros are
    // removed only down to the dot, so 100.000 ends as 100 and not as 1, while 12.500 ends as
    // 12.5.
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    std::string s = buf;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// A script word: quoted when it holds a space, a quote or a comment sign.
std::string word(const std::string& s) {
    // Empty text takes the quoted path too and comes out as a pair of quotes, so the argument does
    // not vanish from its line.
    if (!s.empty() && s.find_first_of(" \t\"#") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// Any phase other than Began and Moved is written as "up".
const char* phaseWord(eng::TouchPhase p) {
    return p == eng::TouchPhase::Began ? "down" : p == eng::TouchPhase::Moved ? "move" : "up";
}

}  // namespace

// Replaces what the file held before. After a failure the stream stays in its failed state, which
// makes the other recording methods return without writing.
bool SessionRecorder::open(const std::string& path, std::string& why) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

// Writes everything the replay needs before its first frame. The screen, seed and store lines must
// come before `launch`, because load takes them as set-up only there.
void SessionRecorder::begin(eng::Size frame, uint64_t seed, const eng::Store& store, bool offline) {
    if (!out_) return;
    out_ << "# A desktop session of Quillor, replayed by quillor-sim to the same end state.\n";
    out_ << "screen " << number(frame.width) << " " << number(frame.height) << "\n";
    out_ << "seed " << seed << "\n";
    for (const auto& [key, v] : store.entries()) {
        using T = eng::StoreValue::Type;
        out_ << "store ";
        switch (v.type) {
            case T::Int: out_ << "int " << word(key) << " " << v.i; break;
            case T::Bool: out_ << "bool " << word(key) << " " << (v.b ? "true" : "false"); break;
            case T::Float: out_ << "float " << word(key) << " " << number(v.f); break;
            case T::String: out_ << "string " << word(key) << " " << word(v.s); break;
        }
        out_ << "\n";
    }
    // The desktop host's answers; its ad outcomes follow as callbacks at their frames.
    const char* online = offline ? "false" : "true";
    out_ << "host internetConnected " << online << "\n";
    out_ << "host ShowBannerAdShow " << online << "\n";
    out_ << "host showInterstitial " << online << "\n";
    out_ << "host showRewardAd " << online << "\n";
    out_ << "launch\n";
    // Hands the set-up lines over at once; the lines after them stay buffered until the stream
    // empties itself or finish closes it.
    out_.flush();
}

// Brings the script up to frame `count`. With frames_ at 10 and a count of 25 it writes `frames
// 15`; with a count at or below frames_ it writes nothing.
void SessionRecorder::catchUp(uint64_t count) {
    // A long idle stretch is several lines: one `frames` runs at most an hour.
    while (count > frames_) {
        // With a limit of 216000, a gap of 500000 frames becomes lines of 216000, 216000 and
        // 68000.
        const uint64_t step = std::min<uint64_t>(count - frames_, sim::kMaxFrames);
        out_ << "frames " << step << "\n";
        frames_ += step;
    }
}

void SessionRecorder::touch(uint64_t count, eng::TouchPhase phase, eng::Vec2 at) {
    if (!out_) return;
    catchUp(count);
    out_ << "touch " << phaseWord(phase) << " " << number(at.x) << " " << number(at.y) << "\n";
    // Playing the touch line uses a frame itself, so it is counted here. A touch at count 25
    // leaves frames_ at 26; a second one at count 25 gets no `frames` line and plays one frame
    // later, and the next gap is written that much shorter.
    ++frames_;
}

void SessionRecorder::key(uint64_t count, eng::KeyCode code) {
    if (!out_) return;
    catchUp(count);
    out_ << "key " << (code == eng::KeyCode::Back ? "back" : "other") << "\n";
    ++frames_;
}

void SessionRecorder::callback(uint64_t count, const std::string& name, const std::vector<host::Value>& args) {
    if (!out_) return;
    catchUp(count);
    out_ << "callback " << name;
    for (const host::Value& a : args) {
        if (std::holds_alternative<bool>(a)) out_ << " " << (std::get<bool>(a) ? "true" : "false");
        else if (std::holds_alternative<int32_t>(a)) out_ << " " << std::get<int32_t>(a);
        else if (std::holds_alternative<std::string>(a)) out_ << " " << word(std::get<std::string>(a));
    }
    out_ << "\n";
    ++frames_;
}

// Leaves frames_ alone, unlike the event methods, because a `level` line uses no frame when it is
// replayed.
void SessionRecorder::level(uint64_t count, int level, int display) {
    if (!out_) return;
    catchUp(count);
    out_ << "level " << level << " " << display << "\n";
}

// Ends the script with checks of the final state, after catching up so that they run at the frame
// where the session stopped. An empty scene class is compared with null.
void SessionRecorder::finish(uint64_t count, const eng::Store& store, const std::string& sceneClass) {
    if (!out_) return;
    catchUp(count);
    out_ << "# The state the session ended in.\n";
    out_ << "expect scene == " << (sceneClass.empty() ? "null" : "\"" + sceneClass + "\"") << "\n";
    for (const auto& [key, v] : store.entries()) {
        // A key the path syntax cannot name, or a text that cannot be quoted plainly, is left out.
        if (key.find_first_of(". \t\"#") != std::string::npos) continue;
        using T = eng::StoreValue::Type;
        std::string value;
        switch (v.type) {
            case T::Int: value = std::to_string(v.i); break;
            case T::Bool: value = v.b ? "true" : "false"; break;
            case T::Float: value = number(v.f); break;
            case T::String:
                if (v.s.find_first_of("\"\\") != std::string::npos) continue;
                value = "\"" + v.s + "\"";
                break;
        }
        // An integer 50 under the key Coins gives `expect store.Coins.value == 50`.
        out_ << "expect store." << key << ".value == " << value << "\n";
    }
    out_.close();
}

// Stores both numbers before the play scene is created. If no scene comes back the running one
// stays, but the stored numbers have changed and the `level` line is still recorded.
void startLevel(eng::Engine& engine, int level, int display, SessionRecorder* recorder) {
    NativeBridge::SetUserDefaultInt(store_key::Count_Level, level);
    NativeBridge::SetUserDefaultInt(store_key::Display_Level, display);
    if (eng::Scene* play = sim::createPlayScene()) engine.director().replaceScene(play);
    if (recorder) recorder->level(engine.director().getFrameCount(), level, display);
}

// --- replay -------------------------------------------------------------------------------------

bool SessionReplayer::load(const std::string& path, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = path + ": cannot read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    sim::ParseResult r = sim::parseScript(text.str());
    if (!r.ok()) {
        why = path + ": " + r.error;
        return false;
    }
    // Nothing in the replayer is changed until the script has parsed, so a failed load leaves it
    // as it was.
    file_ = path;
    bool launched = false;
    for (sim::Command& c : r.commands) {
        // The `launch` line is only the divider and is not kept. Before it just the screen, seed
        // and store lines are kept, so host answers are dropped; after it every other command is
        // kept in order.
        if (c.name == "launch") launched = true;
        else if (!launched && (c.name == "screen" || c.name == "seed" || c.name == "store")) setup_.push_back(c);
        else if (launched) commands_.push_back(c);
    }
    return true;
}

// Applies the store lines in script order, so a later line for the same key wins.
void SessionReplayer::applyStore(eng::Store& s) const {
    for (const sim::Command& c : setup_) {
        if (c.name != "store") continue;
        const std::string& type = c.arg(0);
        if (type == "int") s.setIntegerForKey(c.arg(1), static_cast<int>(c.integer(2)));
        else if (type == "bool") s.setBoolForKey(c.arg(1), c.arg(2) == "true");
        else if (type == "float") s.setFloatForKey(c.arg(1), static_cast<float>(c.number(2)));
        else s.setStringForKey(c.arg(1), c.arg(2));
        s.flush();
    }
}

// Plays one frame's worth of the script. A wait is counted down first, then the rest of a tap or
// swipe is delivered, and only then are new commands read, so a gesture is finished before the
// next command starts.
void SessionReplayer::step(eng::Engine& engine, SessionRecorder* recorder) {
    uint64_t count = engine.director().getFrameCount();
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (!expanded_.empty()) {
        // One queued touch goes out per call, which spreads a swipe over three frames: down, move
        // and up.
        Input in = expanded_.front();
        expanded_.erase(expanded_.begin());
        engine.input().queueTouch(in.phase, 0, in.at);
        if (recorder) recorder->touch(count, in.phase, in.at);
        return;
    }
    while (next_ < commands_.size()) {
        // next_ moves on before the command runs, so a skipped command is not tried again.
        // Commands that use no frame are followed by the next one within the same call.
        const sim::Command& c = commands_[next_++];
        if (runOne(engine, recorder, c)) return;
    }
}

// Runs one command; true when it used up this frame.
bool SessionReplayer::runOne(eng::Engine& engine, SessionRecorder* recorder, const sim::Command& c) {
    uint64_t count = engine.director().getFrameCount();
    const std::string& n = c.name;
    // Queues the touch and, when a recorder is given, writes it down as well, so a replay can
    // itself be recorded.
    auto touch = [&](eng::TouchPhase phase, eng::Vec2 at) {
        engine.input().queueTouch(phase, 0, at);
        if (recorder) recorder->touch(count, phase, at);
    };
    // Sends the touch down now and leaves the rest to later calls of step. A swipe from 100, 200
    // by 0, 40 goes down at 100, 200, then moves to and is lifted at 100, 240.
    auto press = [&](eng::Vec2 at, const eng::Vec2* by) {
        touch(eng::TouchPhase::Began, at);
        if (by) {
            at += *by;
            expanded_.push_back({0, eng::TouchPhase::Moved, at});
        }
        expanded_.push_back({0, eng::TouchPhase::Ended, at});
    };
    if (n == "frames" || n == "advance") {
        // A duration is rounded up to whole frames: 0.02 s is 1.2 frames of 1/60 s and so takes 2.
        long long frames = n == "frames" ? c.integer(0)
                                         : static_cast<long long>((eng::toTicks(c.number(0)) + eng::kTicksPerFrame - 1) /
                                                                  eng::kTicksPerFrame);
        if (frames <= 0) return false;
        // The current call counts as the first frame, so `frames 5` leaves 4 to wait.
        wait_ = static_cast<uint64_t>(frames - 1);
        return true;
    }
    if (n == "touch") {
        eng::TouchPhase phase = c.arg(0) == "down" ? eng::TouchPhase::Began
                              : c.arg(0) == "move" ? eng::TouchPhase::Moved : eng::TouchPhase::Ended;
        touch(phase, {static_cast<float>(c.number(1)), static_cast<float>(c.number(2))});
        return true;
    }
    if (n == "tap" || n == "swipe") {
        eng::Vec2 at(static_cast<float>(c.number(0)), static_cast<float>(c.number(1)));
        eng::Vec2 by = n == "swipe" ? eng::Vec2(static_cast<float>(c.number(2)), static_cast<float>(c.number(3))) : eng::Vec2();
        press(at, n == "swipe" ? &by : nullptr);
        return true;
    }
    if (n == "tap-block" || n == "swipe-block" || n == "tap-machine") {
        std::string why;
        // The node is looked up when the command runs, so the touch goes to where the object is at
        // that moment. If it is not found, the problem is noted and the replay goes on with the
        // next command in the same frame.
        const eng::Node* node = sim::playObjectNode(n == "tap-machine", c.integer(0), why);
        if (!node) {
            std::fprintf(stderr, "quillor: %s:%d: %s (skipped)\n", file_.c_str(), c.line, why.c_str());
            noteProblem(2, "line " + std::to_string(c.line) + ": " + why);
            return false;
        }
        eng::Vec2 by;
        if (n == "swipe-block") {
            // Any direction other than up, down and left is taken as right.
            const std::string& d = c.arg(1);
            by = d == "up" ? eng::Vec2(0, 40) : d == "down" ? eng::Vec2(0, -40) : d == "left" ? eng::Vec2(-40, 0) : eng::Vec2(40, 0);
        }
        press(sim::nodeCentre(node), n == "swipe-block" ? &by : nullptr);
        return true;
    }
    if (n == "tap-node") {
        // Walks down from the running scene, one child tag per step: `3/12` means the child tagged
        // 12 of the child tagged 3. A missing child ends the walk with null.
        const eng::Node* node = engine.director().getRunningScene();
        std::stringstream tags(c.arg(0));
        std::string tag;
        while (node && std::getline(tags, tag, '/')) node = node->getChildByTag(std::stoi(tag));
        if (!node) {
            std::fprintf(stderr, "quillor: %s:%d: no node at %s (skipped)\n", file_.c_str(), c.line, c.arg(0).c_str());
            noteProblem(2, "line " + std::to_string(c.line) + ": no node at " + c.arg(0));
            return false;
        }
        press(sim::nodeCentre(node), nullptr);
        return true;
    }
    if (n == "key") {
        eng::KeyCode code = c.arg(0) == "back" ? eng::KeyCode::Back : eng::KeyCode::Other;
        engine.input().queueKeyRelease(code);
        if (recorder) recorder->key(count, code);
        return true;
    }
    if (n == "callback") {
        auto method = host::findNativeMethod(c.arg(0));
        if (!method) return false;
        std::string params;
        char ret;
        host::parseSignature(method->signature, params, ret);
        std::vector<host::Value> args;
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i] == 'Z') args.emplace_back(c.arg(i + 1) == "true");
            else if (params[i] == 'I') args.emplace_back(static_cast<int32_t>(c.integer(i + 1)));
            else args.emplace_back(c.arg(i + 1));
        }
        host::deliver(c.arg(0), args);
        if (recorder) recorder->callback(count, c.arg(0), args);
        return true;
    }
    if (n == "level") {
        int level = static_cast<int>(c.integer(0));
        // Without a second number the level is also the displayed one: `level 7` stores 7 twice,
        // `level 7 3` stores 7 and 3.
        startLevel(engine, level, c.args.size() > 1 ? static_cast<int>(c.integer(1)) : level, recorder);
        return false;
    }
    if (n == "expect") {
        ++expects_;
        // The state is read at this point of the script, after the frames used by the commands
        // before it. A failure is noted but does not stop the replay.
        std::string failure = sim::expectFailure(c, sim::gameState(engine, nullptr, true));
        if (!failure.empty()) {
            std::fprintf(stderr, "quillor: %s: %s\n", file_.c_str(), failure.c_str());
            noteProblem(1, failure);
        }
        return false;
    }
    if (n == "background") engine.enterBackground();
    if (n == "foreground") engine.enterForeground();
    return false;  // host answers belong to the simulator
}

// Status 1 counts as a failed expect, any other as a skipped command. Only the first problem keeps
// its status and text; later ones just raise the counts.
void SessionReplayer::noteProblem(int status, const std::string& what) {
    (status == 1 ? failedExpects_ : skipped_)++;
    if (firstStatus_) return;
    firstStatus_ = status;
    firstProblem_ = what;
}

// Gives the exit status and a one-line summary. A noted problem comes first, then checks that were
// never reached, and otherwise the session passed. With 5 expects run and 1 failed it reports 4 of
// 5 held.
int SessionReplayer::result(std::string& summary, bool stoppedOnPurpose) const {
    const std::string checked = std::to_string(expects_ - failedExpects_) + " of " + std::to_string(expects_) + " expects held";
    // As the simulator, which stops there, the first problem decides the status.
    if (firstStatus_) {
        summary = file_ + ": FAILED, " + checked + ", " + std::to_string(skipped_) + " command(s) could not be played; first: " +
                  firstProblem_;
        return firstStatus_;
    }
    // The game may end first (its exit button); only checks it never reached make that a fault.
    const auto unchecked = std::count_if(commands_.begin() + static_cast<std::ptrdiff_t>(std::min(next_, commands_.size())),
                                         commands_.end(), [](const sim::Command& c) { return c.name == "expect"; });
    if (unchecked && !stoppedOnPurpose) {
        // Indexing with next_ is in range here, since a nonzero `unchecked` means at least one
        // command is left from there on. The line named is that of the next unplayed command,
        // which may stand before the first unchecked expect.
        summary = file_ + ": the game ended before line " + std::to_string(commands_[next_].line) + ", " +
                  std::to_string(unchecked) + " expect(s) not checked; " + checked;
        return 2;
    }
    summary = file_ + ": passed, " + checked;
    return 0;
}

}  // namespace desktop
