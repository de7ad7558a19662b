// A level loan as a property list: the game reads it with the plist reader it has anyway.
#include <utility>

#include "engine/files.h"
#include "tools/replay/lent_level.h"

namespace replay {

namespace {

// Writes a level loan as property-list XML and reads it back, checking the presence and type of
// each entry before using it. This table pairs each offset list's key with its LevelLoan member,
// and both directions walk it, so a list added here is written and read alike.
constexpr std::pair<const char*, std::vector<LevelOffset> LevelLoan::*> kOffsets[] = {
    {"squares", &LevelLoan::squares}, {"boxes", &LevelLoan::boxes}, {"machines", &LevelLoan::machines}};

}  // namespace

// Each offset becomes a two-element array, a before b, inside its list's array. A list without
// offsets is still written, because the reader insists on the key.
std::string loanText(const LevelLoan& loan) {
    eng::ValueMap m{{"level", eng::Value(loan.level)},     {"anchorX", eng::Value(loan.anchorX)},
                    {"anchorY", eng::Value(loan.anchorY)}, {"columns", eng::Value(loan.columns)},
                    {"rows", eng::Value(loan.rows)},       {"levelFile", eng::Value(loan.levelFile)}};
    for (const auto& [key, field] : kOffsets) {
        eng::ValueVector list;
        for (const LevelOffset& o : loan.*field) {
            eng::ValueVector ab;
            ab.emplace_back(o.a);
            ab.emplace_back(o.b);
            list.emplace_back(std::move(ab));
        }
        m[key] = eng::Value(std::move(list));
    }
    return eng::writePlistXml(eng::Value(std::move(m)));
}

// Returns nothing on the first problem and puts the reason in why, which is left untouched on
// success.
std::optional<LevelLoan> loanFromText(const std::string& text, std::string& why) {
    eng::PlistResult read = eng::parsePlist(text, "the level");
    if (!read.ok()) {
        why = read.error;
        return std::nullopt;
    }
    const eng::ValueMap& m = read.root.asValueMap();
    // Returns true when the entry is unusable, having set why. A wrong type counts as absent and
    // no conversion is tried, so an integer under anchorX is refused.
    auto missing = [&](const char* key, eng::Value::Type type) {
        auto it = m.find(key);
        if (it != m.end() && it->second.getType() == type) return false;
        why = std::string("the level has no ") + key;
        return true;
    };
    using T = eng::Value::Type;
    for (const char* key : {"level", "columns", "rows"})
        if (missing(key, T::Integer)) return std::nullopt;
    for (const char* key : {"anchorX", "anchorY"})
        if (missing(key, T::Real)) return std::nullopt;
    if (missing("levelFile", T::String)) return std::nullopt;
    // The checks above guarantee these keys, so at() cannot throw here.
    LevelLoan loan;
    loan.level = m.at("level").asInt();
    loan.columns = m.at("columns").asInt();
    loan.rows = m.at("rows").asInt();
    loan.anchorX = m.at("anchorX").asDouble();
    loan.anchorY = m.at("anchorY").asDouble();
    loan.levelFile = m.at("levelFile").asString();
    for (const auto& [key, field] : kOffsets) {
        if (missing(key, T::Vector)) return std::nullopt;
        for (const eng::Value& o : m.at(key).asValueVector()) {
            const eng::ValueVector& ab = o.asValueVector();
            // The size is tested first, so both elements exist when their types are read.
            if (ab.size() != 2 || ab[0].getType() != T::Real || ab[1].getType() != T::Real) {
                why = std::string("the level's ") + key + " are not pairs of numbers";
                return std::nullopt;
            }
            (loan.*field).push_back({ab[0].asDouble(), ab[1].asDouble()});
        }
    }
    // Zero and negative values have the right type and pass the earlier checks, so they are
    // refused here. The anchors may take any value.
    if (loan.level < 1 || loan.columns < 1 || loan.rows < 1) {
        why = "the level has no level number or board size";
        return std::nullopt;
    }
    return loan;
}

}  // namespace replay
