// Parser, writer and geometry of level sources. The rules of checkLevelSource live in
// level_rules.cpp.
#include "tools/levels/level_source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "play/level_data.h"

namespace levels {

int colourFromLetter(char c) {
    const char* p = std::strchr(kColourLetters, c);
    return (c != '\0' && p) ? static_cast<int>(p - kColourLetters) + 1 : 0;
}

char letterOfColour(int colour) {
    return (colour >= 1 && colour <= 6) ? kColourLetters[colour - 1] : '?';
}

std::string Diagnostic::text() const {
    if (line > 0) return file + ":" + std::to_string(line) + ": " + reason;
    return file + ": " + reason;
}

std::vector<int> LevelSource::splitCounts() const {
    return {columns, columns + rows, 2 * columns + rows, 2 * columns + 2 * rows};
}

int LevelSource::sideOfMachine(int machine) const {
    const auto s = splitCounts();
    for (int side = 0; side < 4; ++side)
        if (machine >= 1 && machine <= s[side]) return side + 1;
    return 0;
}

int LevelSource::chainedBlock() const {
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].chains > 0) return static_cast<int>(i) + 1;
    return 0;
}

namespace {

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
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

bool isBlockId(const std::string& w) {
    if (w.empty() || !std::islower(static_cast<unsigned char>(w[0]))) return false;
    return std::all_of(w.begin(), w.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
    });
}

// A slot token: one colour letter, or two for a two-colour machine ("RB").
bool parseSlot(const std::string& w, SourceMachine* m) {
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

ParseResult parseLevelSource(const std::string& text, const std::string& file) {
    ParseResult result;
    LevelSource lv;
    lv.file = file;
    auto error = [&](int line, const std::string& reason) {
        result.errors.push_back({file, line, reason});
    };

    // Split into lines with their numbers; comments removed, the first comment kept as the title.
    struct Line {
        int number;
        std::vector<std::string> words;
    };
    std::vector<Line> lines;
    {
        std::istringstream in(text);
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            const size_t hash = raw.find('#');
            if (hash != std::string::npos) {
                if (lv.title.empty()) {
                    std::string t = raw.substr(hash + 1);
                    const size_t b = t.find_first_not_of(' ');
                    lv.title = b == std::string::npos ? "" : t.substr(b);
                }
                raw = raw.substr(0, hash);
            }
            lines.push_back({number, words(raw)});
        }
    }

    std::map<std::string, int> seen;  // header keyword -> line
    std::vector<Line> board;
    int boardLine = 0;
    std::map<std::string, BlockDecl> decls;
    std::vector<std::string> declOrder;

    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& ln = lines[i];
        if (ln.words.empty()) continue;
        const std::string& kw = ln.words[0];
        const auto& w = ln.words;
        auto header = [&](size_t args) {
            if (seen.count(kw)) {
                error(ln.number, "\"" + kw + "\" given twice (first on line " +
                                     std::to_string(seen[kw]) + ")");
                return false;
            }
            seen[kw] = ln.number;
            if (w.size() != args + 1) {
                error(ln.number, "\"" + kw + "\" takes " + std::to_string(args) +
                                     (args == 1 ? " value" : " values"));
                return false;
            }
            return true;
        };
        if (kw == "level") {
            if (header(1) && (!parseInt(w[1], &lv.level) || lv.level < 1))
                error(ln.number, "level number \"" + w[1] + "\" is not a positive whole number");
        } else if (kw == "size") {
            // "size 4 x 7" or "size 4x7"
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
            seen[kw] = ln.number;
            if (parts.size() != 2 || !parseInt(parts[0], &lv.columns) || !parseInt(parts[1], &lv.rows))
                error(ln.number, "\"size\" takes columns x rows, for example \"size 4 x 7\"");
        } else if (kw == "anchor") {
            if (header(2) && (!parseReal(w[1], &lv.anchorX) || !parseReal(w[2], &lv.anchorY)))
                error(ln.number, "\"anchor\" takes two numbers (design x and y)");
        } else if (kw == "pitch") {
            if (header(1) && !parseInt(w[1], &lv.pitch))
                error(ln.number, "\"pitch\" takes a whole number of design units");
        } else if (kw == "scale") {
            if (header(1) && !parseReal(w[1], &lv.scale))
                error(ln.number, "\"scale\" takes a number");
        } else if (kw == "moves") {
            if (header(1) && !parseInt(w[1], &lv.moves))
                error(ln.number, "\"moves\" takes a whole number");
        } else if (kw == "board") {
            if (seen.count("board")) {
                error(ln.number, "\"board\" given twice (first on line " +
                                     std::to_string(seen["board"]) + ")");
                continue;
            }
            seen["board"] = ln.number;
            boardLine = ln.number;
            if (w.size() != 1) error(ln.number, "\"board\" stands alone; its rows follow it");
            // The picture: every following line up to a blank line or the next keyword.
            size_t j = i + 1;
            for (; j < lines.size(); ++j) {
                if (lines[j].words.empty()) {
                    if (!board.empty()) break;
                    continue;
                }
                if (isKeyword(lines[j].words[0])) break;
                board.push_back(lines[j]);
            }
            i = j - 1;
        } else if (kw == "block") {
            if (w.size() < 3) {
                error(ln.number, "\"block\" takes a name and a colour, for example \"block a R\"");
                continue;
            }
            if (!isBlockId(w[1])) {
                error(ln.number, "block name \"" + w[1] + "\" must be lower-case letters and digits");
                continue;
            }
            if (decls.count(w[1])) {
                error(ln.number, "block \"" + w[1] + "\" declared twice (first on line " +
                                     std::to_string(decls[w[1]].line) + ")");
                continue;
            }
            BlockDecl d;
            d.line = ln.number;
            if (w[2].size() != 1 || !colourFromLetter(w[2][0])) {
                error(ln.number, "colour \"" + w[2] + "\" is not one of R B P G H Y (colours 1..6)");
                continue;
            }
            d.colour = colourFromLetter(w[2][0]);
            bool ok = true;
            for (size_t j = 3; j < w.size() && ok; ++j) {
                if (w[j] == "vertical") d.axis = kVertical;
                else if (w[j] == "horizontal") d.axis = kHorizontal;
                else if (w[j] == "key") d.key = true;
                else if (w[j] == "chains" && j + 1 < w.size()) {
                    if (!parseInt(w[j + 1], &d.chains)) {
                        error(ln.number, "\"chains\" takes a whole number");
                        ok = false;
                    }
                    ++j;
                } else {
                    error(ln.number, "unknown word \"" + w[j] +
                                         "\" (vertical, horizontal, key, chains N)");
                    ok = false;
                }
            }
            if (!ok) continue;
            decls[w[1]] = d;
            declOrder.push_back(w[1]);
        } else if (kw == "robot") {
            SourceRobot r;
            r.line = ln.number;
            if (w.size() != 4 || !(r.side = sideFromWord(w[1])) || !parseInt(w[2], &r.start) ||
                !parseInt(w[3], &r.end)) {
                error(ln.number, "\"robot\" takes a side and two machine numbers, for example "
                                 "\"robot bottom 14 12\"");
                continue;
            }
            lv.robots.push_back(r);
        } else {
            error(ln.number, "unknown line \"" + kw + "\"");
        }
    }

    for (const char* kw : {"level", "size", "anchor", "pitch", "scale", "moves", "board"})
        if (!seen.count(kw)) error(0, std::string("missing \"") + kw + "\"");
    if (!result.errors.empty()) return result;
    if (lv.columns < 1 || lv.rows < 1 || lv.columns > 20 || lv.rows > 20) {
        error(seen["size"], "size " + std::to_string(lv.columns) + " x " + std::to_string(lv.rows) +
                                " is not a grid");
        return result;
    }

    // The picture: a row of top slots, R rows of (left slot, C squares, right slot), a row of
    // bottom slots. Screen order left to right; the game numbers columns from the right.
    const int C = lv.columns, R = lv.rows;
    if (static_cast<int>(board.size()) != R + 2) {
        error(boardLine, "the board has " + std::to_string(board.size()) + " rows, a " +
                             std::to_string(C) + " x " + std::to_string(R) +
                             " grid needs " + std::to_string(R + 2) +
                             " (top slots, " + std::to_string(R) + " rows, bottom slots)");
        return result;
    }
    lv.machines.assign(lv.machineCount(), SourceMachine{});
    auto slot = [&](const std::string& token, int line, int machine) {
        SourceMachine m;
        if (!parseSlot(token, &m)) {
            error(line, "slot \"" + token + "\" is not a colour (R B P G H Y) or two colours");
            return;
        }
        m.line = line;
        lv.machines[machine - 1] = m;
    };
    std::map<std::string, std::vector<Cell>> cells;
    for (int r = 0; r < R + 2; ++r) {
        const Line& ln = board[r];
        const auto& w = ln.words;
        if (r == 0 || r == R + 1) {
            if (static_cast<int>(w.size()) != C) {
                error(ln.number, std::string("the ") + (r == 0 ? "top" : "bottom") + " row has " +
                                     std::to_string(w.size()) + " slots, the grid is " +
                                     std::to_string(C) + " wide");
                continue;
            }
            for (int p = 0; p < C; ++p) {
                const int c = C - 1 - p;
                slot(w[p], ln.number, r == 0 ? c + 1 : C + R + c + 1);
            }
            continue;
        }
        const int row = r - 1;
        if (static_cast<int>(w.size()) != C + 2) {
            error(ln.number, "row " + std::to_string(row + 1) + " has " + std::to_string(w.size()) +
                                 " entries, needs a left slot, " + std::to_string(C) +
                                 " squares and a right slot");
            continue;
        }
        slot(w.front(), ln.number, 2 * C + R + row + 1);
        slot(w.back(), ln.number, C + row + 1);
        for (int p = 0; p < C; ++p) {
            const std::string& t = w[p + 1];
            if (t == ".") continue;
            if (!isBlockId(t)) {
                error(ln.number, "square \"" + t + "\" is neither \".\" nor a block name");
                continue;
            }
            cells[t].push_back({C - 1 - p, row, ln.number});
        }
    }
    if (!result.errors.empty()) return result;

    for (const auto& [id, list] : cells)
        if (!decls.count(id))
            error(list.front().line, "block \"" + id + "\" is on the board but never declared");
    for (const std::string& id : declOrder)
        if (!cells.count(id)) error(decls[id].line, "block \"" + id + "\" is declared but not on the board");

    for (const auto& [id, list] : cells) {
        if (!decls.count(id)) continue;
        const BlockDecl& d = decls[id];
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
        const bool straight = (minC == maxC && maxR - minR + 1 == b.length) ||
                              (minR == maxR && maxC - minC + 1 == b.length);
        if (!straight) {
            error(list.front().line, "block \"" + id + "\" does not cover one straight run of squares");
            continue;
        }
        if (b.length > kLongestBlock) {
            error(list.front().line, "block \"" + id + "\" covers " + std::to_string(b.length) +
                                         " squares, at most " + std::to_string(kLongestBlock));
            continue;
        }
        if (b.length == 1) {
            if (d.axis == 0) {
                error(d.line, "single block \"" + id + "\" needs \"vertical\" or \"horizontal\"");
                continue;
            }
            b.axis = d.axis;
        } else {
            b.axis = (minC == maxC) ? kVertical : kHorizontal;
            if (d.axis != 0 && d.axis != b.axis) {
                error(d.line, "block \"" + id + "\" is declared " +
                                  (d.axis == kVertical ? "vertical" : "horizontal") +
                                  " but lies " + (b.axis == kVertical ? "vertical" : "horizontal"));
                continue;
            }
        }
        b.column = minC;
        b.row = minR;
        lv.blocks.push_back(b);
    }
    // Blocks are numbered by their top-right square in the game's square order.
    std::sort(lv.blocks.begin(), lv.blocks.end(), [C](const SourceBlock& x, const SourceBlock& y) {
        return x.row * C + x.column < y.row * C + y.column;
    });
    lv.keywordLines = seen;
    if (result.errors.empty()) result.level = std::move(lv);
    return result;
}

std::string formatLevelSource(const LevelSource& lv) {
    std::ostringstream out;
    const int C = lv.columns, R = lv.rows;
    if (!lv.title.empty()) out << "# " << lv.title << "\n";
    out << "level " << lv.level << "\n";
    out << "size " << C << " x " << R << "\n";
    char buf[64];
    std::snprintf(buf, sizeof buf, "anchor %g %g\n", lv.anchorX, lv.anchorY);
    out << buf;
    out << "pitch " << lv.pitch << "\n";
    std::snprintf(buf, sizeof buf, "scale %g\n", lv.scale);
    out << buf;
    out << "moves " << lv.moves << "\n\n";

    // Block names by number: a, b, ..., z, then a1, b1, ...
    std::vector<std::string> names;
    for (size_t i = 0; i < lv.blocks.size(); ++i) {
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
        std::string t = s;
        while (t.size() < 3) t += ' ';
        return t;
    };
    out << "board\n";
    out << "     ";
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

std::vector<Offset> squareOffsets(const LevelSource& lv) {
    std::vector<Offset> out;
    for (int r = 0; r < lv.rows; ++r)
        for (int c = 0; c < lv.columns; ++c) out.push_back({-double(c), -double(r)});
    return out;
}

std::vector<Offset> blockOffsets(const LevelSource& lv) {
    std::vector<Offset> out;
    for (const SourceBlock& b : lv.blocks) {
        const double half = (b.length - 1) / 2.0;
        if (b.axis == kVertical) out.push_back({-double(b.column), -(b.row + half)});
        else out.push_back({-(b.column + half), -double(b.row)});
    }
    return out;
}

std::vector<Offset> machineOffsets(const LevelSource& lv) {
    const int C = lv.columns, R = lv.rows;
    std::vector<Offset> out;
    for (int c = 0; c < C; ++c) out.push_back({-double(c), 1});
    for (int r = 0; r < R; ++r) out.push_back({1, -double(r)});
    for (int c = 0; c < C; ++c) out.push_back({-double(c), -double(R)});
    for (int r = 0; r < R; ++r) out.push_back({-double(C), -double(r)});
    return out;
}

bool levelIsMirrored(int level) { return level >= 50 && level <= 137; }

}  // namespace levels
