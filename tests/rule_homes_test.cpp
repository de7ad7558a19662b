// The pure rule headers are the one home of the rules they declare: every function they declare
// is called from the game's own sources (another rule calling it counts: the game runs it through
// that one), so the copy the tests check is the copy that ships. A
// function nobody in the game calls is either dead or shadowed by a second copy somewhere else;
// both are found here instead of drifting apart unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/source_tree.h"

namespace {

namespace fs = std::filesystem;
using source_tree::codeOnly;
using source_tree::kSource;
using source_tree::readAll;

// The headers whose functions are plain decisions over values, tested directly.
const char* const kRuleHeaders[] = {"play/rules.h", "play/outcome_rules.h", "play/board_layout.h"};
// Where the game's code lives (the tools, the simulator and the tests do not count).
const char* const kGameDirs[] = {"app", "play", "screens", "effects", "bridge", "host"};

// A declaration or definition of a free function at namespace scope: a line that starts in the
// first column with a return type and then `name(`. Members (indented) are their types' business.
bool declares(const std::string& line, std::string* name) {
    static const std::regex decl(
        R"(^(?:inline\s+|constexpr\s+|static\s+)*(?:const\s+)?[A-Za-z_][\w:<>, ]*?[\s\*&]+([A-Za-z_]\w*)\s*\()");
    if (line.rfind("return", 0) == 0 || line.rfind("#", 0) == 0) return false;
    std::smatch m;
    if (!std::regex_search(line, m, decl)) return false;
    *name = m[1];
    return true;
}

std::vector<std::string> declaredFunctions(const std::string& header) {
    std::vector<std::string> names;
    std::istringstream lines(codeOnly(header));
    std::string name;
    for (std::string line; std::getline(lines, line);)
        if (declares(line, &name)) names.push_back(name);
    return names;
}

// The code without its declaration and definition lines: what is left of a rule's own files is
// the other rules calling it.
std::string callsOnly(const std::string& code) {
    std::string out, name;
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);)
        if (!declares(line, &name)) out += line + "\n";
    return out;
}

// For each game source file, its code with comments and strings blanked.
std::map<fs::path, std::string> gameSources() {
    std::map<fs::path, std::string> files;
    for (const char* dir : kGameDirs) {
        if (!fs::exists(kSource / dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(kSource / dir)) {
            const auto ext = entry.path().extension();
            if (ext == ".cpp" || ext == ".h") files[fs::relative(entry.path(), kSource)] = codeOnly(readAll(entry.path()));
        }
    }
    return files;
}

bool callsName(const std::string& code, const std::string& name) {
    const std::regex call("(^|[^\\w])" + name + "\\s*\\(");
    return std::regex_search(code, call);
}

TEST(RuleHomes, TheDeclarationScanFindsTheRulesItKnows) {
    // A scan that finds nothing holds trivially; it must see these.
    const std::set<std::string> rules = [] {
        auto v = declaredFunctions(readAll(kSource / "play/rules.h"));
        return std::set<std::string>(v.begin(), v.end());
    }();
    for (const char* name : {"scanSlide", "farPoint", "machineSide", "machineTagFor", "isRefund", "keyFreesBlock"})
        EXPECT_TRUE(rules.count(name)) << name;
    EXPECT_FALSE(rules.count("boxAt")) << "a member function is not a free rule";
    const auto outcome = declaredFunctions(readAll(kSource / "play/outcome_rules.h"));
    EXPECT_NE(std::find(outcome.begin(), outcome.end(), "boosterUnlocked"), outcome.end());
}

TEST(RuleHomes, EveryRuleDeclaredInARuleHeaderIsCalledByTheGame) {
    const auto sources = gameSources();
    ASSERT_GT(sources.size(), 20u) << "game sources not found under " << kSource;
    for (const char* header : kRuleHeaders) {
        const fs::path h = header;
        fs::path impl = h;
        impl.replace_extension(".cpp");
        const auto names = declaredFunctions(readAll(kSource / h));
        ASSERT_FALSE(names.empty()) << header;
        for (const std::string& name : names) {
            std::vector<std::string> callers;
            for (const auto& [path, code] : sources) {
                const bool own = path == h || path == impl;
                if (callsName(own ? callsOnly(code) : code, name)) callers.push_back(path.string());
            }
            EXPECT_FALSE(callers.empty()) << header << " declares " << name
                                          << "(), but no game source calls it: the game runs another copy of "
                                             "that rule, or it is dead";
        }
    }
}

}  // namespace
