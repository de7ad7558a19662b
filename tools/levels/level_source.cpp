// Parser, writer and geometry of level sources. The rules of checkLevelSource live in
// level_rules.cpp.
#include "tools/levels/level_source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "play/level_data.h"

namespace levels {

// Reads the text form of a level into a LevelSource, writes one back as text, and works out where
// its squares, blocks and machines lie. parseLevelSource hands the text to SourceParser, whose
// steps fill one shared level and one error list; the level reaches the result only when that list
// is empty. formatLevelSource produces text in the same grammar, so a change to either side must
// be matched in the other. Both rest on one numbering: columns count from the right, and machines
// count from 1 through the top, right, bottom and left sides. The offset functions at the end list
// their results in that same order.
int colourFromLetter(char c) {
    const char* p = std::strchr(kColourLetters, c);
    return (c != '\0' && p) ? static_cast<int>(p - kColourLetters) + 1 : 0;
}

// The reverse of colourFromLetter. A colour outside 1..6, such as the 0 of an unfilled machine,
// becomes '?', so formatting such a level still yields text instead of reading outside the
// letters.
char letterOfColour(int colour) {
    return (colour >= 1 && colour <= 6) ? kColourLetters[colour - 1] : '?';
}

std::string Diagnostic::text() const {
    if (line > 0) return file + ":" + std::to_string(line) + ": " + reason;
    return file + ": " + reason;
}

// Running totals: the last machine number on the top, right, bottom and left sides in turn. A 4 x
// 7 grid gives 4, 11, 15, 22, so its right side holds machines 5 to 11.
std::vector<int> LevelSource::splitCounts() const {
    return {columns, columns + rows, 2 * columns + rows, 2 * columns + 2 * rows};
}

// The first side whose last number is not below the machine wins. On a 4 x 7 grid machine 12 is
// above 4 and 11 but within 15, so the answer is 3, the bottom. Numbers below 1 or past the last
// machine give 0.
int LevelSource::sideOfMachine(int machine) const {
    const auto s = splitCounts();
    for (int side = 0; side < 4; ++side)
        if (machine >= 1 && machine <= s[side]) return side + 1;
    return 0;
}

// The 1-based number of the first block with chains, or 0 when there is none. The number depends
// on the block order that SourceParser::run sets by sorting.
int LevelSource::chainedBlock() const {
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].chains > 0) return static_cast<int>(i) + 1;
    return 0;
}

namespace {

// Any run of blanks separates words, so indentation and column padding carry no meaning. A blank
// line gives an empty list, which readLines skips and readBoardLines takes as the end of the
// picture.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool isKeyword(const std::string& w) {
    static const std::set<std::string> keywords = {"level", "size",  "anchor", "pitch", "scale",
                                                   "moves", "board", "block",  "robot"};
    return keywords.count(w) > 0;
}

// Takes an optional sign followed by digits only. The digits are checked first because std::stoi
// alone would accept "12abc" as 12; the catch then covers numbers too large for an int. On failure
// *out keeps its old value.
bool parseInt(const std::string& s, int* out) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t j = i; j < s.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(s[j]))) return false;
    try {
        *out = std::stoi(s);
    } catch (...) {
        return false;
    }
    return true;
}

bool parseReal(const std::string& s, double* out) {
    // strtod on an empty string stops at once on the terminator, which would pass the check for a
    // fully used word below, so the empty case is refused first.
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// Lower case keeps block names apart from the capital colour letters of the slots, and "." stays
// free to mean an empty square.
bool isBlockId(const std::string& w) {
    if (w.empty() || !std::islower(static_cast<unsigned char>(w[0]))) return false;
    return std::all_of(w.begin(), w.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
    });
}

// A slot token: one colour letter, or two for a two-colour machine ("RB").
bool parseSlot(const std::string& w, SourceMachine* m) {
    // The second colour is set to 0 for a one-colour machine; formatLevelSource tests it for zero
    // to decide whether to write one letter or two.
    if (w.size() == 1 && colourFromLetter(w[0])) {
        m->colour = colourFromLetter(w[0]);
        m->second = 0;
        return true;
    }
    if (w.size() == 2 && colourFromLetter(w[0]) && colourFromLetter(w[1])) {
        m->colour = colourFromLetter(w[0]);
        m->second = colourFromLetter(w[1]);
        return true;
    }
    return false;
}

// Returns 0 for an unknown word, which readRobot tests as failure, so none of the four side
// constants may be 0.
int sideFromWord(const std::string& w) {
    if (w == "top") return kTop;
    if (w == "right") return kRightSide;
    if (w == "bottom") return kBottom;
    if (w == "left") return kLeftSide;
    return 0;
}

const char* sideWord(int side) {
    switch (side) {
        case kTop: return "top";
        case kRightSide: return "right";
        case kBottom: return "bottom";
        case kLeftSide: return "left";
        default: return "?";
    }
}

// What a "block" line says, held apart from the squares until the picture has been read. The two
// are joined by name in buildBlocks, so a declaration may stand before or after the board.
struct BlockDecl {
    int colour = 0;
    int axis = 0;  // 0: not given
    bool key = false;
    int chains = 0;
    int line = 0;
};

struct Cell {
    int column = 0, row = 0;  // game column (from the right), row from the top
    int line = 0;
};

}  // namespace

namespace {

// One reading of a level source, in steps: the text into numbered lines, the header lines and
// block declarations, the board picture's slots and squares, then the blocks the squares make.
// Every fault is kept with its line; a step whose faults leave nothing to build on ends the
// reading.
class SourceParser {
public:
    // file_ and result_ are references, so both arguments must outlive the parser. The level gets
    // its own copy of the file name.
    SourceParser(const std::string& file, ParseResult& result) : file_(file), result_(result) { lv_.file = file; }

    // The order matters: the picture can't be measured without the size, and blocks can't be built
    // without the squares. A fault in the header or a declaration stops the reading before the
    // picture is looked at, so faults in the picture show up only once those lines are right.
    void run(const std::string& text) {
        splitLines(text);
        readLines();
        if (!headerComplete()) return;
        if (!readBoardPicture()) return;
        buildBlocks();
        // Blocks are numbered by their top-right square in the game's square order.
        const int C = lv_.columns;
        // The blocks arrive in name order from a map. With 4 columns, a block at row 1, column 2
        // sorts by 1 * 4 + 2 = 6. No two blocks share a square, so no two keys are equal and the
        // result doesn't depend on how std::sort treats ties.
        std::sort(lv_.blocks.begin(), lv_.blocks.end(), [C](const SourceBlock& x, const SourceBlock& y) {
            return x.row * C + x.column < y.row * C + y.column;
        });
        lv_.keywordLines = seen_;
        if (result_.errors.empty()) result_.level = std::move(lv_);
    }

private:
    struct Line {
        int number;
        std::vector<std::string> words;
    };

    const std::string& file_;
    ParseResult& result_;
    LevelSource lv_;
    std::vector<Line> lines_;
    // Serves three uses: finding repeated keywords, finding missing ones, and giving the level its
    // keywordLines.
    std::map<std::string, int> seen_;  // header keyword -> line
    std::vector<Line> board_;
    int boardLine_ = 0;
    std::map<std::string, BlockDecl> decls_;
    // decls_ is sorted by name; this list keeps the order of the file, so that faults about unused
    // declarations are reported in that order.
    std::vector<std::string> declOrder_;
    std::map<std::string, std::vector<Cell>> cells_;

    void error(int line, const std::string& reason) { result_.errors.push_back({file_, line, reason}); }

    // Split into lines with their numbers; comments removed, the first comment kept as the title.
    void splitLines(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            // getline leaves the carriage return of a Windows line ending in place, and it would
            // otherwise end up in the title.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            const size_t hash = raw.find('#');
            if (hash != std::string::npos) {
                // The test is for an empty title, so a bare "#" doesn't use up the chance and the
                // next comment with text supplies it. A comment at the end of a line counts too.
                if (lv_.title.empty()) {
                    std::string t = raw.substr(hash + 1);
                    const size_t b = t.find_first_not_of(' ');
                    lv_.title = b == std::string::npos ? "" : t.substr(b);
                }
                // A line holding only a comment becomes a blank line here, and therefore ends a
                // board picture that has begun.
                raw = raw.substr(0, hash);
            }
            lines_.push_back({number, words(raw)});
        }
    }

    void readLines() {
        for (size_t i = 0; i < lines_.size(); ++i) {
            const Line& ln = lines_[i];
            if (ln.words.empty()) continue;
            const std::string& kw = ln.words[0];
            // readBoardLines returns the last line it used, and the loop's own ++i moves on to the
            // keyword or blank line that ended the picture.
            if (kw == "board") i = readBoardLines(i);
            else if (kw == "block") readBlockDecl(ln);
            else if (kw == "robot") readRobot(ln);
            else if (kw == "size") readSize(ln);
            else if (!readHeader(ln)) error(ln.number, "unknown line \"" + kw + "\"");
        }
    }

    // A header keyword seen once, with `args` values.
    bool header(const Line& ln, size_t args) {
        const std::string& kw = ln.words[0];
        if (seen_.count(kw)) {
            error(ln.number, "\"" + kw + "\" given twice (first on line " + std::to_string(seen_[kw]) + ")");
            return false;
        }
        // Recorded before the values are counted, so a keyword with bad values is reported once
        // for them and not again as missing by headerComplete.
        seen_[kw] = ln.number;
        if (ln.words.size() != args + 1) {
            error(ln.number, "\"" + kw + "\" takes " + std::to_string(args) + (args == 1 ? " value" : " values"));
            return false;
        }
        return true;
    }

    // The header lines of one value or two; false for any other keyword.
    bool readHeader(const Line& ln) {
        const std::string& kw = ln.words[0];
        const auto& w = ln.words;
        if (kw == "level") {
            if (header(ln, 1) && (!parseInt(w[1], &lv_.level) || lv_.level < 1))
                error(ln.number, "level number \"" + w[1] + "\" is not a positive whole number");
        } else if (kw == "anchor") {
            if (header(ln, 2) && (!parseReal(w[1], &lv_.anchorX) || !parseReal(w[2], &lv_.anchorY)))
                error(ln.number, "\"anchor\" takes two numbers (design x and y)");
        } else if (kw == "pitch") {
            if (header(ln, 1) && !parseInt(w[1], &lv_.pitch))
                error(ln.number, "\"pitch\" takes a whole number of design units");
        } else if (kw == "scale") {
            if (header(ln, 1) && !parseReal(w[1], &lv_.scale)) error(ln.number, "\"scale\" takes a number");
        } else if (kw == "moves") {
            if (header(ln, 1) && !parseInt(w[1], &lv_.moves)) error(ln.number, "\"moves\" takes a whole number");
        } else {
            return false;
        }
        return true;
    }

    // "size 4 x 7" or "size 4x7"
    void readSize(const Line& ln) {
        const auto& w = ln.words;
        std::vector<std::string> parts;
        for (size_t j = 1; j < w.size(); ++j) {
            std::string s = w[j];
            size_t x;
            while ((x = s.find('x')) != std::string::npos) {
                if (x > 0) parts.push_back(s.substr(0, x));
                s = s.substr(x + 1);
            }
            if (!s.empty()) parts.push_back(s);
        }
        seen_["size"] = ln.number;
        if (parts.size() != 2 || !parseInt(parts[0], &lv_.columns) || !parseInt(parts[1], &lv_.rows))
            error(ln.number, "\"size\" takes columns x rows, for example \"size 4 x 7\"");
    }

    // At the "board" line `i`: the picture is every following line up to a blank line or the
    // next keyword. The index of its last line.
    size_t readBoardLines(size_t i) {
        const Line& ln = lines_[i];
        if (seen_.count("board")) {
            error(ln.number, "\"board\" given twice (first on line " + std::to_string(seen_["board"]) + ")");
            return i;
        }
        seen_["board"] = ln.number;
        boardLine_ = ln.number;
        if (ln.words.size() != 1) error(ln.number, "\"board\" stands alone; its rows follow it");
        size_t j = i + 1;
        for (; j < lines_.size(); ++j) {
            // Blank lines between "board" and its first row are skipped; once a row has been
            // taken, the next blank line ends the picture.
            if (lines_[j].words.empty()) {
                if (!board_.empty()) break;
                continue;
            }
            // Testing only the first word is enough, since a well-formed row opens with a slot,
            // whose letters are capitals, while the keywords are lower case.
            if (isKeyword(lines_[j].words[0])) break;
            board_.push_back(lines_[j]);
        }
        return j - 1;
    }

    void readBlockDecl(const Line& ln) {
        const auto& w = ln.words;
        if (w.size() < 3) {
            error(ln.number, "\"block\" takes a name and a colour, for example \"block a R\"");
            return;
        }
        if (!isBlockId(w[1])) {
            error(ln.number, "block name \"" + w[1] + "\" must be lower-case letters and digits");
            return;
        }
        if (decls_.count(w[1])) {
            error(ln.number, "block \"" + w[1] + "\" declared twice (first on line " + std::to_string(decls_[w[1]].line) + ")");
            return;
        }
        BlockDecl d;
        d.line = ln.number;
        if (w[2].size() != 1 || !colourFromLetter(w[2][0])) {
            error(ln.number, "colour \"" + w[2] + "\" is not one of R B P G H Y (colours 1..6)");
            return;
        }
        d.colour = colourFromLetter(w[2][0]);
        for (size_t j = 3; j < w.size(); ++j) {
            // The extra words may come in any order, and "chains" also takes the word after it,
            // hence the second ++j below. A "chains" with nothing after it falls through to the
            // unknown-word error.
            if (w[j] == "vertical") d.axis = kVertical;
            else if (w[j] == "horizontal") d.axis = kHorizontal;
            else if (w[j] == "key") d.key = true;
            else if (w[j] == "chains" && j + 1 < w.size()) {
                if (!parseInt(w[j + 1], &d.chains)) {
                    error(ln.number, "\"chains\" takes a whole number");
                    return;
                }
                ++j;
            } else {
                error(ln.number, "unknown word \"" + w[j] + "\" (vertical, horizontal, key, chains N)");
                return;
            }
        }
        // Stored only after the whole line has been read without fault, so decls_ holds complete
        // declarations with a valid colour.
        decls_[w[1]] = d;
        declOrder_.push_back(w[1]);
    }

    void readRobot(const Line& ln) {
        const auto& w = ln.words;
        SourceRobot r;
        r.line = ln.number;
        // The word count is tested first, so w[1] to w[3] are read only when they exist. The
        // condition also fills r as it goes. Whether the two numbers lie on the named side is not
        // checked here.
        if (w.size() != 4 || !(r.side = sideFromWord(w[1])) || !parseInt(w[2], &r.start) || !parseInt(w[3], &r.end)) {
            error(ln.number, "\"robot\" takes a side and two machine numbers, for example \"robot bottom 14 12\"");
            return;
        }
        lv_.robots.push_back(r);
    }

    // Every header line there, and a size the picture can be read for.
    bool headerComplete() {
        for (const char* kw : {"level", "size", "anchor", "pitch", "scale", "moves", "board"})
            if (!seen_.count(kw)) error(0, std::string("missing \"") + kw + "\"");
        if (!result_.errors.empty()) return false;
        // The upper bound of 20 keeps the board small enough for the starting values 99 and -1 in
        // blockOf to lie outside every real column and row.
        if (lv_.columns < 1 || lv_.rows < 1 || lv_.columns > 20 || lv_.rows > 20) {
            error(seen_["size"], "size " + std::to_string(lv_.columns) + " x " + std::to_string(lv_.rows) + " is not a grid");
            return false;
        }
        return true;
    }

    // Machine numbers start at 1 and the vector at 0, hence the -1. The vector must already have
    // its full size, which readBoardPicture gives it before any row is read.
    void readSlot(const std::string& token, int line, int machine) {
        SourceMachine m;
        if (!parseSlot(token, &m)) {
            error(line, "slot \"" + token + "\" is not a colour (R B P G H Y) or two colours");
            return;
        }
        m.line = line;
        lv_.machines[machine - 1] = m;
    }

    // The picture: a row of top slots, R rows of (left slot, C squares, right slot), a row of
    // bottom slots. Screen order left to right; the game numbers columns from the right.
    bool readBoardPicture() {
        const int C = lv_.columns, R = lv_.rows;
        if (static_cast<int>(board_.size()) != R + 2) {
            error(boardLine_, "the board has " + std::to_string(board_.size()) + " rows, a " + std::to_string(C) + " x " +
                                  std::to_string(R) + " grid needs " + std::to_string(R + 2) + " (top slots, " +
                                  std::to_string(R) + " rows, bottom slots)");
            return false;
        }
        lv_.machines.assign(lv_.machineCount(), SourceMachine{});
        for (int r = 0; r < R + 2; ++r) {
            if (r == 0 || r == R + 1) readSlotRow(board_[r], r == 0);
            else readSquareRow(board_[r], r - 1);
        }
        // A fault in any row stops the reading here: a skipped row or square would leave blocks
        // short and cause misleading errors about their shape.
        return result_.errors.empty();
    }

    void readSlotRow(const Line& ln, bool top) {
        const int C = lv_.columns, R = lv_.rows;
        const auto& w = ln.words;
        if (static_cast<int>(w.size()) != C) {
            error(ln.number, std::string("the ") + (top ? "top" : "bottom") + " row has " + std::to_string(w.size()) +
                                 " slots, the grid is " + std::to_string(C) + " wide");
            return;
        }
        for (int p = 0; p < C; ++p) {
            // Turns a place on the screen into a game column. On a 4 x 7 grid the leftmost slot
            // has p = 0 and c = 3, which is machine 4 on top and 4 + 7 + 3 + 1 = 15 at the bottom;
            // the rightmost slots are 1 and 12.
            const int c = C - 1 - p;
            readSlot(w[p], ln.number, top ? c + 1 : C + R + c + 1);
        }
    }

    void readSquareRow(const Line& ln, int row) {
        const int C = lv_.columns, R = lv_.rows;
        const auto& w = ln.words;
        if (static_cast<int>(w.size()) != C + 2) {
            error(ln.number, "row " + std::to_string(row + 1) + " has " + std::to_string(w.size()) +
                                 " entries, needs a left slot, " + std::to_string(C) + " squares and a right slot");
            return;
        }
        // Both sides count downwards. In the first row of a 4 x 7 grid the left slot is machine 2
        // * 4 + 7 + 0 + 1 = 16 and the right slot is 4 + 0 + 1 = 5.
        readSlot(w.front(), ln.number, 2 * C + R + row + 1);
        readSlot(w.back(), ln.number, C + row + 1);
        for (int p = 0; p < C; ++p) {
            const std::string& t = w[p + 1];
            if (t == ".") continue;
            if (!isBlockId(t)) {
                error(ln.number, "square \"" + t + "\" is neither \".\" nor a block name");
                continue;
            }
            cells_[t].push_back({C - 1 - p, row, ln.number});
        }
    }

    // Each declared block from the squares that carry its name.
    void buildBlocks() {
        // Names are checked both ways, squares without a declaration and declarations without
        // squares, and only names with both go on to blockOf. The count() tests also keep
        // decls_[id] from adding an empty declaration.
        for (const auto& [id, list] : cells_)
            if (!decls_.count(id)) error(list.front().line, "block \"" + id + "\" is on the board but never declared");
        for (const std::string& id : declOrder_)
            if (!cells_.count(id)) error(decls_[id].line, "block \"" + id + "\" is declared but not on the board");
        for (const auto& [id, list] : cells_)
            if (decls_.count(id))
                if (std::optional<SourceBlock> b = blockOf(id, decls_[id], list)) lv_.blocks.push_back(*b);
    }

    std::optional<SourceBlock> blockOf(const std::string& id, const BlockDecl& d, const std::vector<Cell>& list) {
        SourceBlock b;
        b.id = id;
        b.colour = d.colour;
        b.key = d.key;
        b.chains = d.chains;
        b.line = d.line;
        b.length = static_cast<int>(list.size());
        int minC = 99, maxC = -1, minR = 99, maxR = -1;
        for (const Cell& cell : list) {
            minC = std::min(minC, cell.column);
            maxC = std::max(maxC, cell.column);
            minR = std::min(minR, cell.row);
            maxR = std::max(maxR, cell.row);
        }
        // The squares of a list are all different, so a run without gaps has a span equal to their
        // number. Rows 1 and 3 of one column span 3 with 2 squares and are refused, as is an L
        // shape, which varies in both directions.
        const bool straight = (minC == maxC && maxR - minR + 1 == b.length) || (minR == maxR && maxC - minC + 1 == b.length);
        if (!straight) {
            error(list.front().line, "block \"" + id + "\" does not cover one straight run of squares");
            return std::nullopt;
        }
        if (b.length > kLongestBlock) {
            error(list.front().line, "block \"" + id + "\" covers " + std::to_string(b.length) + " squares, at most " +
                                         std::to_string(kLongestBlock));
            return std::nullopt;
        }
        // One square looks the same both ways, so its direction must be declared. For longer
        // blocks the picture decides, and a declared direction only has to agree with it.
        if (b.length == 1) {
            if (d.axis == 0) {
                error(d.line, "single block \"" + id + "\" needs \"vertical\" or \"horizontal\"");
                return std::nullopt;
            }
            b.axis = d.axis;
        } else {
            b.axis = (minC == maxC) ? kVertical : kHorizontal;
            if (d.axis != 0 && d.axis != b.axis) {
                error(d.line, "block \"" + id + "\" is declared " + (d.axis == kVertical ? "vertical" : "horizontal") +
                                  " but lies " + (b.axis == kVertical ? "vertical" : "horizontal"));
                return std::nullopt;
            }
        }
        // The smallest column is the rightmost one, so a block's position is its top-right square,
        // and it extends from there to the left or downwards.
        b.column = minC;
        b.row = minR;
        return b;
    }
};

}  // namespace

ParseResult parseLevelSource(const std::string& text, const std::string& file) {
    ParseResult result;
    // The parser is a temporary that writes into result through its reference, so result is
    // complete when this statement ends.
    SourceParser(file, result).run(text);
    return result;
}

// Writes text for the parser to read back. Blocks are renamed by their position in the list, so
// their own ids are not kept, and of the comments only the title is written. lv.machines must hold
// an entry for every slot, because slotText reads it by number without a check.
std::string formatLevelSource(const LevelSource& lv) {
    std::ostringstream out;
    const int C = lv.columns, R = lv.rows;
    if (!lv.title.empty()) out << "# " << lv.title << "\n";
    out << "level " << lv.level << "\n";
    out << "size " << C << " x " << R << "\n";
    char buf[64];
    // %g keeps six significant digits and drops trailing zeros, so 123.4567 is written as 123.457
    // and 1.50 as 1.5.
    std::snprintf(buf, sizeof buf, "anchor %g %g\n", lv.anchorX, lv.anchorY);
    out << buf;
    out << "pitch " << lv.pitch << "\n";
    std::snprintf(buf, sizeof buf, "scale %g\n", lv.scale);
    out << buf;
    out << "moves " << lv.moves << "\n\n";

    // Block names by number: a, b, ..., z, then a1, b1, ...
    std::vector<std::string> names;
    for (size_t i = 0; i < lv.blocks.size(); ++i) {
        // Block 0 is a, block 25 is z, block 26 is a1 and block 52 is a2. These names all pass
        // isBlockId.
        std::string n(1, static_cast<char>('a' + i % 26));
        if (i >= 26) n += std::to_string(i / 26);
        names.push_back(n);
    }
    std::vector<std::vector<std::string>> grid(R, std::vector<std::string>(C, "."));
    for (size_t i = 0; i < lv.blocks.size(); ++i) {
        const SourceBlock& b = lv.blocks[i];
        for (int k = 0; k < b.length; ++k) {
            const int c = b.axis == kHorizontal ? b.column + k : b.column;
            const int r = b.axis == kVertical ? b.row + k : b.row;
            // Squares outside the grid are left out instead of written past its edge. The column
            // is turned back into screen order, the reverse of the step in readSquareRow.
            if (r >= 0 && r < R && c >= 0 && c < C) grid[r][C - 1 - c] = names[i];
        }
    }
    auto slotText = [&](int machine) {
        const SourceMachine& m = lv.machines[machine - 1];
        std::string s(1, letterOfColour(m.colour));
        if (m.second) s += letterOfColour(m.second);
        return s;
    };
    auto cellText = [](const std::string& s) {
        // A width of three leaves at least one space after an entry of one or two characters,
        // which the parser needs to tell neighbouring entries apart.
        std::string t = s;
        while (t.size() < 3) t += ' ';
        return t;
    };
    out << "board\n";
    // Five spaces match the two-space indent and three-wide left slot of the rows below, so the
    // top slots stand over their columns.
    out << "     ";
    // C - p runs from C down to 1, the same machine numbers that readSlotRow gives to the top
    // slots from left to right.
    for (int p = 0; p < C; ++p) out << cellText(slotText(C - p));
    out << "\n";
    for (int r = 0; r < R; ++r) {
        out << "  " << cellText(slotText(2 * C + R + r + 1));
        for (int p = 0; p < C; ++p) out << cellText(grid[r][p]);
        out << slotText(C + r + 1) << "\n";
    }
    out << "     ";
    for (int p = 0; p < C; ++p) out << cellText(slotText(C + R + (C - 1 - p) + 1));
    out << "\n\n";
    for (size_t i = 0; i < lv.blocks.size(); ++i) {
        const SourceBlock& b = lv.blocks[i];
        out << "block " << names[i] << " " << letterOfColour(b.colour);
        // Only single blocks get a direction, because blockOf demands one there and finds it from
        // the squares for longer blocks.
        if (b.length == 1) out << (b.axis == kVertical ? " vertical" : " horizontal");
        if (b.key) out << " key";
        if (b.chains) out << " chains " << b.chains;
        out << "\n";
    }
    for (const SourceRobot& r : lv.robots)
        out << "robot " << sideWord(r.side) << " " << r.start << " " << r.end << "\n";
    // Trailing spaces from the padded columns are not wanted in the file.
    std::string text = out.str(), clean;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        clean += line + "\n";
    }
    return clean;
}

// Offsets are counted in squares from the centre of the top-right square: x falls to the left and
// y falls downwards. The order is row by row from the right, the same as the block sort in
// SourceParser::run.
std::vector<Offset> squareOffsets(const LevelSource& lv) {
    std::vector<Offset> out;
    for (int r = 0; r < lv.rows; ++r)
        for (int c = 0; c < lv.columns; ++c) out.push_back({-double(c), -double(r)});
    return out;
}

std::vector<Offset> blockOffsets(const LevelSource& lv) {
    std::vector<Offset> out;
    for (const SourceBlock& b : lv.blocks) {
        // The distance from a block's first square to its middle. A vertical block of length 2 at
        // column 1, row 3 has half = 0.5 and its centre at (-1, -3.5); dividing by 2.0 instead of
        // 2 keeps that half.
        const double half = (b.length - 1) / 2.0;
        if (b.axis == kVertical) out.push_back({-double(b.column), -(b.row + half)});
        else out.push_back({-(b.column + half), -double(b.row)});
    }
    return out;
}

// Machine n is entry n - 1, so the four loops must keep the order of splitCounts. Each machine
// lies one square outside the grid: on a 4 x 7 grid machine 1 is at (0, 1), machine 5 at (1, 0),
// machine 12 at (0, -7) and machine 16 at (-4, 0).
std::vector<Offset> machineOffsets(const LevelSource& lv) {
    const int C = lv.columns, R = lv.rows;
    std::vector<Offset> out;
    for (int c = 0; c < C; ++c) out.push_back({-double(c), 1});
    for (int r = 0; r < R; ++r) out.push_back({1, -double(r)});
    for (int c = 0; c < C; ++c) out.push_back({-double(c), -double(R)});
    for (int r = 0; r < R; ++r) out.push_back({-double(C), -double(r)});
    return out;
}

// Both ends belong to the range: 50 and 137 are mirrored, 49 and 138 are not.
bool levelIsMirrored(int level) { return level >= 50 && level <= 137; }

}  // namespace levels
