// Title words against the board.
#include "tools/levels/level_titles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace levels {

// Boils a board down to a Mechanics summary and holds titles against it, in both directions.
// untrueTitleWords splits a title into lower-case words and reports those the summary contradicts;
// titleFromBoard picks its phrases from the same summary, so the two agree on what a board
// contains. Blocks and cutters are scanned once per call, and nothing is kept between calls.
Mechanics mechanicsOf(const LevelSource& lv) {
    Mechanics m;
    std::set<int> colours;
    for (const SourceBlock& b : lv.blocks) {
        m.longBlocks |= b.length >= 2;
        m.threes |= b.length == 3;
        m.chains = std::max(m.chains, b.chains);
        colours.insert(b.colour);
    }
    for (const SourceMachine& c : lv.machines) {
        m.twoColour |= c.second != 0;
        colours.insert(c.colour);
        if (c.second) colours.insert(c.second);
    }
    m.robots = static_cast<int>(lv.robots.size());
    m.colours = static_cast<int>(colours.size());
    return m;
}

namespace {

// Splits on anything but letters, digits, hyphens and apostrophes, so "Two-colour robot's walk."
// gives "two-colour", "robot", "walk".
std::vector<std::string> wordsOf(const std::string& title) {
    std::vector<std::string> words;
    std::string w;
    // The added space ends the last word; without it a title with no final full stop would lose
    // that word.
    for (char ch : title + " ") {
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '\'') {
            w += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        } else if (!w.empty()) {
            if (w.size() > 2 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);
            words.push_back(w);
            w.clear();
        }
    }
    return words;
}

int numberWord(const std::string& w) {
    static const char* names[] = {"zero", "one", "two", "three", "four", "five", "six"};
    for (int i = 0; i < 7; ++i)
        if (w == names[i]) return i;
    // -1 marks "not a number", because 0 is the value of "zero".
    return -1;
}

}  // namespace

std::vector<std::string> untrueTitleWords(const LevelSource& lv) {
    const Mechanics m = mechanicsOf(lv);
    const std::vector<std::string> words = wordsOf(lv.title);
    std::vector<std::string> untrue;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Only the word directly before counts: in "three long chains" the word before "chains" is
        // "long", so just the presence of chains is checked.
        const int count = i > 0 ? numberWord(words[i - 1]) : -1;
        const std::string counted = count >= 0 ? words[i - 1] + " " + w : w;
        if (w == "robot" || w == "robots") {
            if (m.robots == 0 || (count > 0 && m.robots != count)) untrue.push_back(counted);
        } else if (w == "key" || w == "keys" || w == "chain" || w == "chains" || w == "chained") {
            if (m.chains == 0 || (count > 0 && m.chains != count)) untrue.push_back(counted);
        } else if (w == "two-colour") {
            if (!m.twoColour) untrue.push_back(w);
        } else if (w == "threes" || w == "three-cell") {
            if (!m.threes) untrue.push_back(w);
        } else if (w == "long" || w == "twos" || w == "two-cell") {
            if (!m.longBlocks) untrue.push_back(w);
        } else if (w == "colours" && count > 0) {
            // "four colours" on a board with five is reported whole; "colours" with no number
            // before it is not judged.
            if (m.colours != count) untrue.push_back(counted);
        }
    }
    return untrue;
}

std::string titleFromBoard(const LevelSource& lv, bool breather) {
    const Mechanics m = mechanicsOf(lv);
    std::vector<std::string> parts;
    if (m.chains == 1) parts.push_back("a key");
    else if (m.chains > 1) parts.push_back("keys");
    if (m.robots == 1) parts.push_back("a robot");
    else if (m.robots > 1) parts.push_back("robots");
    if (m.twoColour) parts.push_back("two-colour cutters");
    // A block of three cells sets longBlocks as well, so threes is tested first and the weaker
    // phrase is left out.
    if (m.threes) parts.push_back("threes");
    else if (m.longBlocks) parts.push_back("long blocks");
    if (parts.empty()) parts.push_back("single blocks");
    std::ostringstream out;
    out << "Mixed board " << lv.level << ": " << (breather ? "a breather with " : "");
    // Commas between parts and "and" before the last: three parts read "a key, robots and threes",
    // two read "a key and robots".
    for (size_t i = 0; i < parts.size(); ++i)
        out << (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") << parts[i];
    out << ".";
    return out.str();
}

}  // namespace levels
