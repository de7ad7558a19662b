// A level lent to the game page as text: what the editor's core writes is what the game reads
// back, to the last bit of every offset, and a damaged text is refused with its reason.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/levels/level_source.h"
#include "tools/replay/level_loan.h"

namespace {

// Checks that a level survives the trip to text and back, and that broken text is turned away with
// a fitting reason. Level sources are read from the source tree, parsed, made into a loan by
// loanOf, written by loanText and read again by loanFromText. A source that doesn't parse records
// a failure and yields an empty level, so callers have to notice that themselves. The damage cases
// all start from the good text of level 1.
levels::LevelSource shipped(int level) {
    std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/levels/" + levels::sourceFileName(level));
    std::stringstream text;
    text << in.rdbuf();
    levels::ParseResult parsed = levels::parseLevelSource(text.str(), levels::sourceFileName(level));
    EXPECT_TRUE(parsed.level) << level;
    return parsed.level ? *parsed.level : levels::LevelSource{};
}

// Exact comparison, with no tolerance, so a text that dropped digits of a double would fail. Zero
// and minus zero count as equal here.
void expectSameOffsets(const std::vector<LevelOffset>& got, const std::vector<LevelOffset>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].a, want[i].a) << what << " " << i;
        EXPECT_EQ(got[i].b, want[i].b) << what << " " << i;
    }
}

// A robot level, a large late one, and the first.
TEST(LevelLoan, TextReadsBackAsTheSameLoan) {
    for (int level : {1, 36, 137}) {
        SCOPED_TRACE(level);
        const replay::LevelLoan want = replay::loanOf(shipped(level));
        // Stops on an empty level, whose loan would match itself and prove nothing.
        ASSERT_FALSE(want.squares.empty());
        std::string why;
        const auto got = replay::loanFromText(replay::loanText(want), why);
        // Must be fatal, since got is dereferenced from here on.
        ASSERT_TRUE(got) << why;
        EXPECT_EQ(got->level, want.level);
        EXPECT_EQ(got->anchorX, want.anchorX);
        EXPECT_EQ(got->anchorY, want.anchorY);
        EXPECT_EQ(got->columns, want.columns);
        EXPECT_EQ(got->rows, want.rows);
        EXPECT_EQ(got->levelFile, want.levelFile);
        expectSameOffsets(got->squares, want.squares, "squares");
        expectSameOffsets(got->boxes, want.boxes, "boxes");
        expectSameOffsets(got->machines, want.machines, "machines");
    }
}

TEST(LevelLoan, DamagedTextIsRefusedWithItsReason) {
    const std::string good = replay::loanText(replay::loanOf(shipped(1)));
    // Edits the first match in a fresh copy, so cases don't build on each other. If the writer's
    // layout changes and nothing matches, the failure names the missing text instead of letting an
    // undamaged loan through unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // Each reason is only a fragment of the expected message. Columns given as a string counts as
    // missing, so the type matters as well as the key, and level 0 is refused although its text is
    // well formed.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not a property list", "level 1", "the level"},
        {"cut short", good.substr(0, good.size() / 2), "the level"},
        {"no level file", replaced("<key>levelFile</key>", "<key>levelText</key>"), "has no levelFile"},
        {"a count as text", replaced("<key>columns</key>\n\t<integer>2</integer>", "<key>columns</key>\n\t<string>2</string>"),
         "has no columns"},
        {"an offset that is not a pair", replaced("\t\t\t<real>-0</real>\n\t\t\t<real>-0</real>\n", "\t\t\t<real>-0</real>\n"),
         "boxes are not pairs of numbers"},
        {"level 0", replaced("<key>level</key>\n\t<integer>1</integer>", "<key>level</key>\n\t<integer>0</integer>"),
         "no level number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a reason left by the previous one can't satisfy the check.
        std::string why;
        EXPECT_FALSE(replay::loanFromText(c.text, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
