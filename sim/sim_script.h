// quillor-sim's script format: one command a line, `#` comments, words split on spaces, a
// quoted word may hold spaces. parseScript checks every command's name and arguments up front,
// so a broken script runs nothing; errors name the line and the reason.
#pragma once
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

// The most virtual time one `advance` or `frames` may run: longer is a mistake in the script,
// not a wait.
inline constexpr double kMaxAdvanceSeconds = 3600;
inline constexpr long long kMaxFrames = static_cast<long long>(kMaxAdvanceSeconds) * 60;

struct Word {
    std::string text;
    bool quoted = false;
};

struct Command {
    int line = 0;
    std::string name;
    std::vector<Word> args;
    // Accessors for arguments already checked by the parser.
    const std::string& arg(size_t i) const { return args.at(i).text; }
    double number(size_t i) const;
    long long integer(size_t i) const;
};

struct ParseResult {
    std::vector<Command> commands;
    std::string error;  // "line 3: unknown command `jump`"; empty when the script is sound
    bool ok() const { return error.empty(); }
};

class Simulator;
struct Outcome;

// Argument kinds the parser checks.
enum class Kind { Number, Seconds, Frames, Int, Count, Moves, Word, Bool, OnOff, HostAnswer, StoreType, Phase, Dir, Key, Op, Value, Path };

// Where a command may stand in a script.
enum class When { Anytime, BeforeLaunch, NeedsLaunch, Launch };

// One script command, the single description that both the parser and the runner read: the
// arguments the parser checks and any further check of them, where it may stand, what runs it.
struct CommandEntry {
    std::string_view name;
    std::vector<Kind> args;
    size_t optional = 0;    // how many trailing args may be left out
    bool variadic = false;  // any number more, which `check` looks at
    When when = When::Anytime;
    std::string (*check)(const Command&) = nullptr;  // the reason the command is unsound, or ""
    bool (*run)(Simulator&, const Command&, std::ostream&, Outcome&) = nullptr;
};

// The commands (defined with the runner, whose parts they call) and one of them by name.
std::span<const CommandEntry> scriptCommands();
const CommandEntry* findCommand(std::string_view name);

// The further checks of the commands whose arguments depend on each other.
std::string checkStoreCommand(const Command& c);    // the value fits the type
std::string checkSettingCommand(const Command& c);  // a known setting
std::string checkCallback(const Command& c);        // a native method and its arguments
std::string checkTagPath(const Command& c);         // every tag of the path a whole number

// Splits one line into words; false (with a reason) for an unclosed quote.
bool splitWords(const std::string& line, std::vector<Word>& words, std::string& why);

// `launched` tells whether the game has already launched (a script run in pieces).
ParseResult parseScript(const std::string& text, bool launched = false);

// An `expect` VALUE: a JSON number, true, false, null or a double-quoted string.
std::optional<nlohmann::json> parseExpectValue(const Word& w);

// A `tap-node` path from the scene down: the tags joined by '/', so a tool names its buttons
// by their constants (tagPath({kScreenLayerTag, kTagSettings, kButtonStore})).
inline std::string tagPath(std::initializer_list<int> tags) {
    std::string path;
    for (int tag : tags) {
        if (!path.empty()) path += '/';
        path += std::to_string(tag);
    }
    return path;
}

// Looks a dotted path up in the state: dots, 0-based list indices (negative from the end), a
// final `length` for the size of a list or object. A missing path gives null.
nlohmann::json lookupPath(const nlohmann::json& state, const std::string& path);

// Compares with ==, !=, <, <=, >, >=. Numbers compare as doubles; == and != allow 0.001.
bool compareValues(const nlohmann::json& actual, const std::string& op, const nlohmann::json& expected);

// Checks an `expect` command against a state: empty when it holds, otherwise
// "line N: expect PATH OP VALUE failed: the value is V".
std::string expectFailure(const Command& c, const nlohmann::json& state);

bool isComparison(const std::string& op);

}  // namespace sim
