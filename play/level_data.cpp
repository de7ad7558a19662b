// Reads one level out of the parsed level file and checks it against what the board builder
// and the rules index, so that a faulty level is refused before any sprite exists.
#include "play/level_data.h"

#include <charconv>
#include <initializer_list>
#include <cstdio>
#include <string_view>

namespace {

// Formats a printf-style key with one number ("Color_%d", 3 -> "Color_3"). A level reads a few
// hundred keys, all of the form "<name>%d": those are put together without printf.
std::string formatKey(const char* format, int n) {
    const std::string_view f(format);
    const size_t at = f.find('%');
    // Only a format that ends in exactly "%d" takes the short way: in "Color_%d" the '%' is at 6
    // and the rest from there is "%d". Text after the number, or a width such as "%02d", falls
    // through to snprintf.
    if (at != std::string_view::npos && f.substr(at) == "%d") {
        // A 32-bit int needs at most 11 characters ("-2147483648"), so to_chars cannot run out of
        // room and `ec` needs no test.
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
        std::string key(f.substr(0, at));
        key.append(digits, end);
        return key;
    }
    // snprintf cuts a longer key at 63 characters and still ends it with a zero.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// Text counts as a scalar too, so a value stored as a string passes here and is left to asInt,
// asFloat or asBool to convert. Containers and every other type are refused.
bool isScalar(const eng::Value& v) {
    switch (v.getType()) {
        case eng::Value::Type::Bool:
        case eng::Value::Type::Integer:
        case eng::Value::Type::Real:
        case eng::Value::Type::String:
            return true;
        default:
            return false;
    }
}

// One reading pass over a level dictionary; the first fault ends it and is kept in `error`.
class LevelReader {
public:
    // The dictionary is held by reference, not copied, so it must outlive the reader; the pointers
    // that scalar() and nested() hand out point into it as well.
    LevelReader(const eng::ValueMap& dict, std::string levelName)
        : dict_(dict), name_(std::move(levelName)) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // The first reason stays and later ones are dropped. The name and ": " are put in front, so
    // the text is never empty once a fault is recorded, which is what failed() relies on.
    void fail(const std::string& reason) {
        if (error_.empty()) error_ = name_ + ": " + reason;
    }

    // Gives null after any earlier fault without looking the key up. That lets a caller read a
    // long row of keys and ask failed() once at the end.
    const eng::Value* scalar(const char* key) {
        if (failed()) return nullptr;
        auto it = dict_.find(key);
        if (it == dict_.end()) {
            fail(std::string("missing key \"") + key + "\"");
            return nullptr;
        }
        if (!isScalar(it->second)) {
            fail(std::string("\"") + key + "\" is not a number");
            return nullptr;
        }
        return &it->second;
    }
    // The 0 returned on a fault is only a filler and looks like a real 0 in the file. Whoever
    // reads must ask failed() before using the value; the float and bool readers work the same
    // way.
    int readInt(const char* key) {
        const eng::Value* v = scalar(key);
        return v ? v->asInt() : 0;
    }
    float readFloat(const char* key) {
        const eng::Value* v = scalar(key);
        return v ? v->asFloat() : 0.0f;
    }
    bool readBool(const char* key) {
        const eng::Value* v = scalar(key);
        return v ? v->asBool() : false;
    }

    // Like scalar(), but for a value that must itself be a dictionary. A null result always goes
    // with a recorded fault, so it can be passed on to appendEntries unchecked.
    const eng::ValueMap* nested(const char* key) {
        if (failed()) return nullptr;
        auto it = dict_.find(key);
        if (it == dict_.end()) {
            fail(std::string("missing key \"") + key + "\"");
            return nullptr;
        }
        const eng::ValueMap* map = it->second.mapOrNull();
        if (!map) fail(std::string("\"") + key + "\" is not a dictionary");
        return map;
    }

    // Appends entries 1..N of a nested dictionary (N = its entry count) in key order.
    template <typename T, typename Convert>
    void appendEntries(const char* dictName, const eng::ValueMap* dict, const char* entryFormat,
                       std::vector<T>& out, Convert convert) {
        if (failed() || !dict) return;
        // The entry count decides which keys are looked up, so the numbering must run from 1
        // without a gap. With Color_1, Color_2 and Color_4 the count is 3, Color_3 is not found
        // and the level is refused; a stray key of another name raises the count and fails the
        // same way.
        const int n = static_cast<int>(dict->size());
        for (int k = 1; k <= n; ++k) {
            const std::string key = formatKey(entryFormat, k);
            auto it = dict->find(key);
            if (it == dict->end()) {
                fail(std::string("\"") + dictName + "\" has no entry \"" + key + "\"");
                return;
            }
            if (!isScalar(it->second)) {
                fail(std::string("\"") + dictName + "\"/\"" + key + "\" is not a number");
                return;
            }
            // Entry k lands at index k - 1 when `out` starts empty. The checks further down count
            // on this whenever they write [k - 1].
            out.push_back(convert(it->second));
        }
    }
    void appendInts(const char* dictName, const eng::ValueMap* dict, const char* entryFormat,
                    std::vector<int>& out) {
        appendEntries(dictName, dict, entryFormat, out, [](const eng::Value& v) { return v.asInt(); });
    }

private:
    const eng::ValueMap& dict_;
    std::string name_;
    std::string error_;
};

// The checks of a level that was read completely, each step giving the first reason it cannot
// be played, or "".
std::string outsideRange(const char* what, int value, int lo, int hi) {
    // Both ends belong to the range: with 1..6, the values 1 and 6 pass while 0 and 7 give a
    // reason.
    if (value < lo || value > hi)
        return std::string(what) + " is " + std::to_string(value) + ", must be " + std::to_string(lo) + ".." +
               std::to_string(hi);
    return "";
}

std::string shorterThan(const char* list, size_t size, const char* total, int value) {
    // Only a list that is too short is a fault; surplus entries are allowed. With Total_Box 12, a
    // list of 11 is refused and one of 13 passes. The cast keeps the comparison signed.
    if (static_cast<int>(size) < value)
        return std::string("\"") + list + "\" has " + std::to_string(size) + " entries, " + total + " is " +
               std::to_string(value);
    return "";
}

// `k` is the 1-based entry number, used only in the message so that it matches the numbered keys
// of the file; the caller does the indexing.
std::string entryOutsideRange(const char* list, int k, int value, int lo, int hi) {
    if (value < lo || value > hi)
        return std::string("\"") + list + "\" entry " + std::to_string(k) + " is " + std::to_string(value) +
               ", must be " + std::to_string(lo) + ".." + std::to_string(hi);
    return "";
}

// The first fault of a list of checks, or "".
std::string firstOf(std::initializer_list<std::string> reasons) {
    // All strings of the list are built before this loop starts, so every check in the braces has
    // run by then. A check that needs another one to have passed, for instance before indexing,
    // must go into a later step and not into the same list.
    for (const std::string& r : reasons)
        if (!r.empty()) return r;
    return "";
}

// Bounds the totals that the later steps use as loop limits. Robots may not outnumber machines; if
// Total_Machine is itself out of range, its own reason stands earlier in the list and is the one
// reported.
std::string checkTotals(const LevelData& d) {
    if (std::string r = firstOf({outsideRange("Total_Moves", d.Total_Moves, kFewestMoves, kMostMoves),
                                 outsideRange("Total_Square", d.Total_Square, 1, kMaxObjects),
                                 outsideRange("Total_Box", d.Total_Box, 0, kMaxObjects),
                                 outsideRange("Total_Machine", d.Total_Machine, 1, kMaxObjects),
                                 outsideRange("Total_Roboat", d.Total_Roboat, 0, d.Total_Machine)});
        !r.empty())
        return r;
    // The floor itself is refused: Box_Diff has to be strictly greater.
    if (!boxDiffKeepsRobotsApart(d.Box_Diff))
        return "Box_Diff is " + std::to_string(d.Box_Diff) + ", must be above " + std::to_string(kBoxDiffFloor);
    // Written as !(x > 0) and not as x <= 0 so that a NaN is refused too, since every comparison
    // with NaN is false.
    if (!(d.Square_Scale > 0.0f) || d.Square_Scale > 10.0f)
        return "Square_Scale is " + std::to_string(d.Square_Scale) + ", must be above 0";
    return "";
}

// Makes the [k - 1] accesses of the later steps valid. The robot lists stay empty when
// Is_Roboat_View is off, so a level with that flag off passes only with Total_Roboat 0.
// Machine_Double is not measured because it is rebuilt from Machine_Color_Double and has the same
// length.
std::string checkListLengths(const LevelData& d) {
    return firstOf({shorterThan("Box_Color", d.Box_Color.size(), "Total_Box", d.Total_Box),
                    shorterThan("Box_Is_Single", d.Box_Is_Single.size(), "Total_Box", d.Total_Box),
                    shorterThan("Box_Up_Down", d.Box_Up_Down.size(), "Total_Box", d.Total_Box),
                    shorterThan("Machine_Color", d.Machine_Color.size(), "Total_Machine", d.Total_Machine),
                    shorterThan("Machine_Color_Double", d.Machine_Color_Double.size(), "Total_Machine", d.Total_Machine),
                    shorterThan("Roboat_Machine_Value", d.Roboat_Machine_Value.size(), "Total_Roboat", d.Total_Roboat),
                    shorterThan("Roboat_Machine_Pos_Start", d.Roboat_Machine_Pos_Start.size(), "Total_Roboat",
                                d.Total_Roboat),
                    shorterThan("Roboat_Machine_Pos_End", d.Roboat_Machine_Pos_End.size(), "Total_Roboat",
                                d.Total_Roboat)});
}

// Indexes the lists up to the totals, so it may run only after checkListLengths. Entries beyond a
// total are not looked at. A second machine colour may be 0, meaning none, while a first colour
// starts at 1.
std::string checkBlocksAndMachines(const LevelData& d) {
    for (int k = 1; k <= d.Total_Box; ++k)
        if (std::string r = firstOf({entryOutsideRange("Box_Color", k, d.Box_Color[k - 1], 1, kColourCount),
                                     entryOutsideRange("Box_Is_Single", k, d.Box_Is_Single[k - 1], 1, kLongestBlock),
                                     entryOutsideRange("Box_Up_Down", k, d.Box_Up_Down[k - 1], 1, 2)});
            !r.empty())
            return r;
    for (int k = 1; k <= d.Total_Machine; ++k)
        if (std::string r =
                firstOf({entryOutsideRange("Machine_Color", k, d.Machine_Color[k - 1], 1, kColourCount),
                         entryOutsideRange("Machine_Color_Double", k, d.Machine_Color_Double[k - 1], 0, kColourCount)});
            !r.empty())
            return r;
    return "";
}

// The machine ring: C slots on top, R on the right, C at the bottom, R on the left, and a grid of
// C x R squares inside it.
std::string checkRing(const LevelData& d) {
    const auto& s = d.Machine_Split_Count;
    if (s.size() != 4) return "\"Machine_Split_Count\" has " + std::to_string(s.size()) + " entries, must have 4";
    // The four numbers are running totals around the ring. For 4 columns and 5 rows they are 4, 9,
    // 13, 18: columns = 4, rows = 9 - 4 = 5, then 13 - 9 must be 4 again and 18 - 13 must be 5
    // again.
    const int columns = s[0], rows = s[1] - s[0];
    if (columns < 1 || rows < 1 || s[2] - s[1] != columns || s[3] - s[2] != rows)
        return "\"Machine_Split_Count\" " + std::to_string(s[0]) + ", " + std::to_string(s[1]) + ", " +
               std::to_string(s[2]) + ", " + std::to_string(s[3]) + " is not the ring C, C+R, 2C+R, 2C+2R of a grid";
    // In the example above the last total, 18, must equal Total_Machine. This comes before the
    // multiplication below: it ties columns + rows to half of the already bounded Total_Machine,
    // so the product stays small.
    if (s[3] != d.Total_Machine)
        return "\"Machine_Split_Count\" ends at " + std::to_string(s[3]) + ", Total_Machine is " +
               std::to_string(d.Total_Machine);
    // The same example needs Total_Square 4 * 5 = 20.
    if (columns * rows != d.Total_Square)
        return "Total_Square is " + std::to_string(d.Total_Square) + ", the ring's grid " + std::to_string(columns) +
               " x " + std::to_string(rows) + " has " + std::to_string(columns * rows);
    return "";
}

// Start and end are machine numbers on the ring, so they are held against Total_Machine; each is
// tested alone, and a start greater than its end is accepted.
std::string checkRobots(const LevelData& d) {
    for (int k = 1; k <= d.Total_Roboat; ++k)
        if (std::string r = firstOf(
                {entryOutsideRange("Roboat_Machine_Value", k, d.Roboat_Machine_Value[k - 1], 1, kSideCount),
                 entryOutsideRange("Roboat_Machine_Pos_Start", k, d.Roboat_Machine_Pos_Start[k - 1], 1, d.Total_Machine),
                 entryOutsideRange("Roboat_Machine_Pos_End", k, d.Roboat_Machine_Pos_End[k - 1], 1, d.Total_Machine)});
            !r.empty())
            return r;
    return "";
}

// Key carriers: real blocks, one key each.
std::string checkKeys(const LevelData& d) {
    for (size_t i = 0; i < d.Box_Key_Grid.size(); ++i) {
        if (auto r = entryOutsideRange("Box_Key_Grid", static_cast<int>(i) + 1, d.Box_Key_Grid[i], 1, d.Total_Box);
            !r.empty())
            return r;
        // Compares each entry with those before it, so the earlier one is named first. For 5, 8, 5
        // the fault appears at i = 2, j = 0 and reads "entries 1 and 3 both name block 5".
        for (size_t j = 0; j < i; ++j)
            if (d.Box_Key_Grid[j] == d.Box_Key_Grid[i])
                return "\"Box_Key_Grid\" entries " + std::to_string(j + 1) + " and " + std::to_string(i + 1) +
                       " both name block " + std::to_string(d.Box_Key_Grid[i]) + ": a block carries one key";
    }
    return "";
}

// Chained blocks: real blocks with their chains; the head of the list is the block that is
// locked: without chains, or carrying a key itself, it would stay locked for ever.
std::string checkChains(const LevelData& d) {
    for (size_t i = 0; i < d.Box_Chain_Grid.size(); ++i) {
        const int block = d.Box_Chain_Grid[i];
        // Must pass before Chain_Count[block] is read below. The upper end of that table was
        // already enforced by readLevelEntry when it filled the counts.
        if (auto r = entryOutsideRange("Box_Chain_Grid", static_cast<int>(i) + 1, block, 1, d.Total_Box); !r.empty())
            return r;
        // Only the head needs a chain. The other listed blocks may have 0, which is also what they
        // hold when the file gives fewer counts than chained blocks.
        const int least = i == 0 ? 1 : 0;
        if (auto r = entryOutsideRange("Box_Chain_Count", static_cast<int>(i) + 1, d.Chain_Count[block], least,
                                       kMaxChains);
            !r.empty())
            return r + " (chains on block " + std::to_string(block) + ")";
        // The i == 0 in the condition limits this search to the head; other chained blocks may
        // carry a key.
        for (size_t k = 0; k < d.Box_Key_Grid.size() && i == 0; ++k)
            if (d.Box_Key_Grid[k] == block)
                return "\"Box_Key_Grid\" entry " + std::to_string(k + 1) + " puts a key on chained block " +
                       std::to_string(block) + ", which could then never be freed";
    }
    return "";
}

std::string checkLocks(const LevelData& d) {
    if (!d.Is_Lock_View) return "";
    // Has to come first, since front() below must not be called on an empty list.
    if (d.Box_Chain_Grid.empty()) return "Is_Lock_View is set but \"Box_Chain_Grid\" is empty";
    if (std::string r = checkKeys(d); !r.empty()) return r;
    if (std::string r = checkChains(d); !r.empty()) return r;
    const int head = d.Box_Chain_Grid.front();
    // Only the head's chains are counted against the keys. With 3 chains on it, 3 carriers pass
    // and 2 or 4 are refused. Since checkChains demands at least one chain there, a locked level
    // without keys is refused here as well.
    if (!keysMatchChains(static_cast<int>(d.Box_Key_Grid.size()), d.Chain_Count[head]))
        return std::to_string(d.Box_Key_Grid.size()) + " key carriers but block " + std::to_string(head) + " has " +
               std::to_string(d.Chain_Count[head]) + " chains";
    return "";
}

// Checks a level that was read completely; returns the first reason it cannot be played. Each
// step may index the lists the steps before it measured.
std::string checkLevel(const LevelData& d) {
    // The order matters: totals are bounded first, then the lists are measured against them, and
    // only then are entries indexed. A new step that indexes a list belongs after
    // checkListLengths.
    for (auto step : {checkTotals, checkListLengths, checkBlocksAndMachines, checkRing, checkRobots, checkLocks})
        if (std::string r = step(d); !r.empty()) return r;
    return "";
}

}  // namespace

std::string levelKey(int level) { return formatKey(kLevelKeyFormat, level); }

// Only finds the level's entry under the root; reading and checking it is left to readLevelEntry,
// so both ways in apply the same rules.
LevelReadResult readLevelData(const eng::Value& root, int level) {
    LevelReadResult result;
    const std::string name = levelKey(level);
    const eng::ValueMap* rootMap = root.mapOrNull();
    if (!rootMap) {
        result.error = std::string(kLevelFileName) + ": the root is not a dictionary";
        return result;
    }
    auto found = rootMap->find(name);
    if (found == rootMap->end()) {
        result.error = name + ": no such level in " + kLevelFileName;
        return result;
    }
    return readLevelEntry(found->second, level);
}

LevelReadResult readLevelEntry(const eng::Value& entry, int level) {
    LevelReadResult result;
    const std::string name = levelKey(level);
    const eng::ValueMap* dict = entry.mapOrNull();
    if (!dict) {
        result.error = name + ": the level entry is not a dictionary";
        return result;
    }

    // Filled locally and moved into the result only at the very end, so every early return leaves
    // `data` empty and ok() false.
    LevelData d;
    d.level = level;
    LevelReader in(*dict, name);
    // Faults are sticky in the reader, so the order of these reads decides which one is reported
    // when an entry has several.
    d.Total_Moves = in.readInt("Total_Moves");
    d.Total_Square = in.readInt("Total_Square");
    d.Total_Box = in.readInt("Total_Box");
    d.Total_Machine = in.readInt("Total_Machine");
    d.Square_Scale = in.readFloat("Square_Scale");
    d.Box_Diff = in.readInt("Box_Diff");
    d.Is_Roboat_View = in.readBool("Is_Roboat_View");
    d.Total_Roboat = in.readInt("Total_Roboat");
    d.Is_Lock_View = in.readBool("Is_Lock_View");

    // All thirteen dictionaries must be there, whatever the view flags say.
    const eng::ValueMap* boxColor = in.nested("Box_Color");
    const eng::ValueMap* boxSingle = in.nested("Box_Is_Single");
    const eng::ValueMap* boxUpDown = in.nested("Box_Up_Down");
    const eng::ValueMap* machineColor = in.nested("Machine_Color");
    const eng::ValueMap* machineColorDouble = in.nested("Machine_Color_Double");
    const eng::ValueMap* machineDouble = in.nested("Machine_Double");
    const eng::ValueMap* splitCount = in.nested("Machine_Split_Count");
    const eng::ValueMap* keyGrid = in.nested("Box_Key_Grid");
    const eng::ValueMap* chainGrid = in.nested("Box_Chain_Grid");
    const eng::ValueMap* chainCount = in.nested("Box_Chain_Count");
    const eng::ValueMap* robotValue = in.nested("Roboat_Machine_Value");
    const eng::ValueMap* robotStart = in.nested("Roboat_Machine_Pos_Start");
    const eng::ValueMap* robotEnd = in.nested("Roboat_Machine_Pos_End");

    in.appendInts("Box_Color", boxColor, "Color_%d", d.Box_Color);
    in.appendInts("Box_Is_Single", boxSingle, "Single_%d", d.Box_Is_Single);
    in.appendInts("Box_Up_Down", boxUpDown, "Up_Down_%d", d.Box_Up_Down);
    in.appendInts("Machine_Color", machineColor, "Color_%d", d.Machine_Color);
    in.appendInts("Machine_Color_Double", machineColorDouble, "Color_%d", d.Machine_Color_Double);
    // Read only so that a missing or non-scalar entry is still reported; the values are replaced
    // further down.
    in.appendEntries("Machine_Double", machineDouble, "Is_Double_%d", d.Machine_Double,
                     [](const eng::Value& v) { return v.asBool(); });
    in.appendInts("Machine_Split_Count", splitCount, "Split_Count_%d", d.Machine_Split_Count);

    if (d.Is_Lock_View) {
        in.appendInts("Box_Key_Grid", keyGrid, "Key_Grid_%d", d.Box_Key_Grid);
        in.appendInts("Box_Chain_Grid", chainGrid, "Chain_Grid_%d", d.Box_Chain_Grid);
        // Counts are matched to blocks by position: with chained blocks 7, 12 and counts 3, 1,
        // Chain_Count[7] becomes 3 and Chain_Count[12] becomes 1.
        std::vector<int> counts;
        in.appendInts("Box_Chain_Count", chainCount, "Chain_Grid_Count_%d", counts);
        // Without this test the loop below would index Box_Chain_Grid past its end. Recording the
        // fault also keeps that loop from starting.
        if (!in.failed() && counts.size() > d.Box_Chain_Grid.size())
            in.fail("\"Box_Chain_Count\" has " + std::to_string(counts.size()) +
                    " entries but \"Box_Chain_Grid\" only " + std::to_string(d.Box_Chain_Grid.size()));
        for (size_t i = 0; i < counts.size() && !in.failed(); ++i) {
            const int block = d.Box_Chain_Grid[i];
            if (block < 1 || block >= kChainTableSize)
                in.fail("chained block " + std::to_string(block) + " has no chain slot (1..99)");
            else
                d.Chain_Count[block] = counts[i];
        }
        // Chained blocks left without a count keep 0, but their numbers must fit the table all the
        // same, because checkChains uses them as an index.
        for (size_t i = counts.size(); i < d.Box_Chain_Grid.size() && !in.failed(); ++i)
            if (d.Box_Chain_Grid[i] < 1 || d.Box_Chain_Grid[i] >= kChainTableSize)
                in.fail("chained block " + std::to_string(d.Box_Chain_Grid[i]) +
                        " has no chain slot (1..99)");
    }
    if (d.Is_Roboat_View) {
        in.appendInts("Roboat_Machine_Value", robotValue, "Machine_Value_%d", d.Roboat_Machine_Value);
        in.appendInts("Roboat_Machine_Pos_Start", robotStart, "Machine_Start_%d",
                      d.Roboat_Machine_Pos_Start);
        in.appendInts("Roboat_Machine_Pos_End", robotEnd, "Machine_End_%d", d.Roboat_Machine_Pos_End);
    }
    // One test covers all the reads above. It must stand before the rebuild and checkLevel, which
    // would otherwise work on filler zeros and half-filled lists.
    if (in.failed()) {
        result.error = in.error();
        return result;
    }

    // A machine has two colours exactly when its second colour is 1 or more; the file's own
    // "Is_Double" flags are not trusted.
    d.Machine_Double.clear();
    // Second colours 0, 4, 0 give false, true, false.
    for (int second : d.Machine_Color_Double) d.Machine_Double.push_back(second >= 1);

    // The checks give bare reasons, so the level's name is added here; reasons from the reader
    // already carry it.
    if (std::string reason = checkLevel(d); !reason.empty()) {
        result.error = name + ": " + reason;
        return result;
    }
    result.data = std::move(d);
    return result;
}
