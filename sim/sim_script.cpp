// The script parser and the `expect` path lookup and comparison of quillor-sim.
#include "sim/sim_script.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "bridge/NativeMethods.h"
#include "engine/numbers.h"

namespace sim {

namespace {

// Turns script text into checked commands and tests `expect` lines against a JSON state.
// parseScript splits a line into words, finds the command's table entry, then checks the argument
// count, each argument's kind, the entry's own check and its place relative to `launch`; the first
// failure drops the whole result. Command's number accessors and expectFailure depend on those
// checks having passed and do not test the text again. The check functions share one convention:
// an empty string means sound, anything else is the reason.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // The end pointer must reach the final zero, so "1.5x" is refused. errno catches overflow such
    // as "1e999", and isfinite refuses "inf" and "nan", which strtod reads without an error.
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// Base 10 is fixed, so "010" is 10 and "0x10" stops at the x and is refused. errno is cleared
// first because strtoll leaves an old value in place when it succeeds.
bool parseInteger(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// Checks one word on its own; rules that link several arguments belong in the entry's `check`. The
// cases test parseInteger before reading `n`, which an empty word would leave unset.
std::string checkArg(Kind kind, const Word& w) {
    const std::string& s = w.text;
    long long n;
    switch (kind) {
    // Plain decimals only: "0x10" is not 16 and "1e9" is not a few seconds.
    case Kind::Number: return eng::decimalNumber(s, -1e6, 1e6) ? "" : "`" + s + "` is not a decimal number from -1000000 to 1000000";
    case Kind::Seconds:
        return eng::decimalNumber(s, 0, kMaxAdvanceSeconds)
                   ? ""
                   : "`" + s + "` is not a decimal number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxAdvanceSeconds));
    case Kind::Frames:
        // The limit is 3600 s at 60 frames a second, so 216000 passes and 216001 does not.
        return parseInteger(s, n) && n >= 1 && n <= kMaxFrames
                   ? ""
                   : "`" + s + "` is not a whole number of frames from 1 to " + std::to_string(kMaxFrames) + " (" +
                         std::to_string(static_cast<int>(kMaxAdvanceSeconds)) + " s)";
    case Kind::Int: return parseInteger(s, n) && n >= 0 ? "" : "`" + s + "` is not a whole number from 0";
    case Kind::Moves:
        return parseInteger(s, n) && n >= 0 && n <= 999 ? "" : "`" + s + "` is not a move count from 0 to 999";
    case Kind::Count:
        return parseInteger(s, n) && n >= 1 && n <= 1000000000 ? "" : "`" + s + "` is not a whole number from 1";
    // Only a quoted empty pair can produce an empty word, since splitWords starts a bare word on a
    // character it keeps.
    case Kind::Word: return s.empty() ? "empty word" : "";
    case Kind::Bool: return s == "true" || s == "false" ? "" : "`" + s + "` is not true or false";
    case Kind::OnOff: return s == "on" || s == "off" ? "" : "`" + s + "` is not on or off";
    case Kind::HostAnswer:
        return s == "true" || s == "false" || s == "missing" ? "" : "`" + s + "` is not true, false or missing";
    case Kind::StoreType:
        return s == "int" || s == "bool" || s == "float" || s == "string" ? ""
                                                                          : "`" + s + "` is not int, bool, float or string";
    case Kind::Phase: return s == "down" || s == "move" || s == "up" ? "" : "`" + s + "` is not down, move or up";
    case Kind::Dir:
        return s == "up" || s == "down" || s == "left" || s == "right" ? "" : "`" + s + "` is not up, down, left or right";
    case Kind::Key: return s == "back" || s == "other" ? "" : "`" + s + "` is not back or other";
    case Kind::Op: return isComparison(s) ? "" : "`" + s + "` is not a comparison (== != < <= > >=)";
    case Kind::Value: return parseExpectValue(w) ? "" : "`" + s + "` is not a JSON value (number, true, false, null, \"text\")";
    case Kind::Path: return s.empty() ? "empty path" : "";
    }
    // Every Kind has a case that returns, so a new Kind added without one would end here and be
    // accepted unchecked.
    return "";
}

}  // namespace

// Yields 0 for text that is not a number, so it suits only arguments whose kind was checked. For
// an optional argument that was left out, arg() throws; test args.size() first.
double Command::number(size_t i) const { return std::strtod(arg(i).c_str(), nullptr); }
long long Command::integer(size_t i) const { return std::strtoll(arg(i).c_str(), nullptr, 10); }

// The type word decides how the third argument is read; a string takes any text. For int,
// 2147483647 passes and 2147483648 is refused.
std::string checkStoreCommand(const Command& c) {
    const std::string &type = c.arg(0), &value = c.arg(2);
    double d;
    long long n;
    if (type == "int" && !(parseInteger(value, n) && n >= INT32_MIN && n <= INT32_MAX))
        return "`" + value + "` is not a 32-bit integer";
    if (type == "bool" && value != "true" && value != "false") return "`" + value + "` is not true or false";
    // "1e39" is a fine double but lies above FLT_MAX (about 3.4e38), so it is refused before it
    // could be narrowed to a float.
    if (type == "float" && !(parseDouble(value, d) && std::fabs(d) <= FLT_MAX)) return "`" + value + "` is not a float";
    return "";
}

// Argument 0 is the method's name and the rest are its parameters, matched one by one against the
// signature. The first table entry with that name decides, so a second entry of the same name
// would not be tried.
std::string checkCallback(const Command& c) {
    const std::string& name = c.arg(0);
    for (const auto& m : Native_Method_Table()) {
        if (m.name != name) continue;
        std::string params;
        char ret;
        host::parseSignature(m.signature, params, ret);
        // arg(0) has already thrown if there were no arguments, so the subtraction cannot wrap
        // below zero.
        if (c.args.size() - 1 != params.size())
            return "`" + name + "` takes " + std::to_string(params.size()) + " argument(s) " + m.signature +
                   ", given " + std::to_string(c.args.size() - 1);
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string& a = c.arg(i + 1);
            long long n;
            // Only boolean (Z) and int (I) parameters limit their text; a parameter of another
            // type passes as written.
            if (params[i] == 'Z' && a != "true" && a != "false") return "`" + a + "` is not true or false";
            if (params[i] == 'I' && !(parseInteger(a, n) && n >= INT32_MIN && n <= INT32_MAX))
                return "`" + a + "` is not a 32-bit integer";
        }
        return "";
    }
    return "no native method `" + name + "`";
}

std::string checkSettingCommand(const Command& c) {
    if (c.arg(0) == "flgAmazon" || c.arg(0) == "Is_Test_Analytics") return "";
    return "unknown setting `" + c.arg(0) + "` (flgAmazon, Is_Test_Analytics)";
}

// Each piece between slashes must be a whole number: "3/40/7" passes, while "3//7" fails on its
// empty middle piece. Negative tags are accepted.
std::string checkTagPath(const Command& c) {
    std::stringstream tags(c.arg(0));
    std::string tag;
    long long n;
    while (std::getline(tags, tag, '/'))
        if (!parseInteger(tag, n)) return "`" + tag + "` in `" + c.arg(0) + "` is not a tag";
    return "";
}

// Gives null for an unknown name. The pointer leads into the table itself, so that table must
// outlive every use of the entry.
const CommandEntry* findCommand(std::string_view name) {
    for (const CommandEntry& entry : scriptCommands())
        if (entry.name == name) return &entry;
    return nullptr;
}


// Keep this set in step with compareValues: an operator added only here would parse, and then
// every `expect` using it would fail.
bool isComparison(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

bool splitWords(const std::string& line, std::vector<Word>& words, std::string& why) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as a blank, so scripts with Windows line ends split the same
        // way.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A `#` opens a comment only where a word could begin; in `a#b` or inside quotes it is
        // ordinary text.
        if (c == '#') break;
        Word w;
        if (c == '"') {
            // The flag outlives the quotes: it lets parseExpectValue tell the text "true" from the
            // boolean, and parseScript refuse a quoted command name.
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash escapes only a quote or another backslash. Before any other
                // character it is kept, so \n inside quotes stays two characters.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    w.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    w.text += line[i++];
                }
            }
            if (!closed) {
                why = "unclosed quote";
                return false;
            }
            // Without this test `"a"b` would silently become two words.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                why = "text right after a closing quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w.text += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

// `launched` is a copy that changes as lines are read, so a caller running a script in pieces must
// pass the right value for each piece.
ParseResult parseScript(const std::string& text, bool launched) {
    ParseResult r;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // `number` is captured by reference, so the message names the line being read. Commands
    // already parsed are cleared, so the sound first half of a broken script cannot be run.
    auto fail = [&r, &number](const std::string& why) {
        r.error = "line " + std::to_string(number) + ": " + why;
        r.commands.clear();
        return r;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the numbers match the script as
        // written.
        ++number;
        std::vector<Word> words;
        std::string why;
        if (!splitWords(line, words, why)) return fail(why);
        if (words.empty()) continue;
        Command c;
        c.line = number;
        c.name = words[0].text;
        c.args.assign(words.begin() + 1, words.end());
        const CommandEntry* entry = words[0].quoted ? nullptr : findCommand(c.name);
        if (!entry) return fail("unknown command `" + c.name + "`");
        // `optional` must not exceed the number of listed kinds, as the subtraction is unsigned.
        // Three kinds with one optional accept 2 or 3 arguments.
        size_t most = entry->args.size(), least = most - entry->optional;
        if (entry->variadic ? c.args.size() < least : (c.args.size() < least || c.args.size() > most)) {
            std::string want = least == most ? std::to_string(most) : std::to_string(least) + " or " + std::to_string(most);
            return fail("`" + c.name + "` takes " + want + " argument(s), given " + std::to_string(c.args.size()));
        }
        // Extra arguments of a variadic command have no Kind, so the loop stops at the listed ones
        // and leaves the rest to `check`.
        for (size_t i = 0; i < c.args.size() && i < entry->args.size(); ++i) {
            std::string bad = checkArg(entry->args[i], c.args[i]);
            if (!bad.empty()) return fail("`" + c.name + "` argument " + std::to_string(i + 1) + ": " + bad);
        }
        // Runs after the count and kind checks, so a check function may read the required
        // arguments without testing that they exist.
        if (entry->check) {
            std::string bad = entry->check(c);
            if (!bad.empty()) return fail(bad);
        }
        if (entry->when == When::BeforeLaunch && launched) return fail("`" + c.name + "` must come before `launch`");
        if (entry->when == When::NeedsLaunch && !launched) return fail("`" + c.name + "` needs a `launch` first");
        if (entry->when == When::Launch && launched) return fail("`launch` runs once; use `restart` to launch again");
        // Set only after the placement tests, so the first `launch` passes, while a second one, or
        // a set-up command further down, is refused.
        if (entry->when == When::Launch) launched = true;
        r.commands.push_back(std::move(c));
    }
    return r;
}

// A quoted word is text whatever it spells: "12" in quotes is a string, bare 12 a number. A bare
// `null` is a real value, unlike the empty optional, which means the word could not be read.
std::optional<nlohmann::json> parseExpectValue(const Word& w) {
    if (w.quoted) return nlohmann::json(w.text);
    if (w.text == "true") return nlohmann::json(true);
    if (w.text == "false") return nlohmann::json(false);
    if (w.text == "null") return nlohmann::json(nullptr);
    double d;
    if (parseDouble(w.text, d)) return nlohmann::json(d);
    return std::nullopt;
}

// Walks a pointer down the state one part at a time and copies only the value it ends on. A
// missing step gives null, which a script cannot tell from a stored null.
nlohmann::json lookupPath(const nlohmann::json& state, const std::string& path) {
    const nlohmann::json* at = &state;
    std::stringstream parts(path);
    std::string part;
    std::vector<std::string> list;
    while (std::getline(parts, part, '.')) list.push_back(part);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& p = list[i];
        bool last = i + 1 == list.size();
        if (at->is_object()) {
            // A real member wins over the `length` shortcut: `play.blocks.0.length` is the block's
            // own member, not the size of its object.
            auto it = at->find(p);
            if (it != at->end()) {
                at = &*it;
                continue;
            }
            if (last && p == "length") return at->size();
            return nullptr;
        }
        if (at->is_array()) {
            long long n;
            if (parseInteger(p, n)) {
                long long size = static_cast<long long>(at->size());
                // In a list of 3, -1 becomes 2, the last item, while -4 becomes -1 and gives null.
                if (n < 0) n += size;
                if (n < 0 || n >= size) return nullptr;
                at = &(*at)[static_cast<size_t>(n)];
                continue;
            }
            if (last && p == "length") return at->size();
            return nullptr;
        }
        if (last && p == "length" && at->is_string()) return at->get<std::string>().size();
        return nullptr;
    }
    return *at;
}

bool compareValues(const nlohmann::json& actual, const std::string& op, const nlohmann::json& expected) {
    if (actual.is_number() && expected.is_number()) {
        double a = actual.get<double>(), e = expected.get<double>();
        // The tolerance serves only == and !=; the order operators are exact. So 1.0005 both
        // equals 1 and is greater than 1.
        bool near = std::fabs(a - e) <= 0.001;
        if (op == "==") return near;
        if (op == "!=") return !near;
        if (op == "<") return a < e;
        if (op == "<=") return a <= e;
        if (op == ">") return a > e;
        if (op == ">=") return a >= e;
        return false;
    }
    // Values of different kinds are unequal, so true does not equal 1. A missing path equals null
    // and satisfies != against any other value.
    if (op == "==") return actual == expected;
    if (op == "!=") return actual != expected;
    // Strings are ordered character by character, so "10" comes before "9".
    if (actual.is_string() && expected.is_string()) {
        const auto& a = actual.get_ref<const std::string&>();
        const auto& e = expected.get_ref<const std::string&>();
        if (op == "<") return a < e;
        if (op == "<=") return a <= e;
        if (op == ">") return a > e;
        if (op == ">=") return a >= e;
    }
    return false;  // no order between values of different kinds
}

std::string expectFailure(const Command& c, const nlohmann::json& state) {
    nlohmann::json actual = lookupPath(state, c.arg(0));
    // The optional is dereferenced without a test, so the third argument must have passed the
    // Kind::Value check in parseScript.
    if (compareValues(actual, c.arg(1), *parseExpectValue(c.args[2]))) return "";
    std::string written = c.args[2].quoted ? "\"" + c.arg(2) + "\"" : c.arg(2);
    return "line " + std::to_string(c.line) + ": expect " + c.arg(0) + " " + c.arg(1) + " " + written +
           " failed: the value is " + actual.dump();
}

}  // namespace sim
