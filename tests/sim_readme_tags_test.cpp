// The headless runner's README lists the tags a script walks to reach a popup and its buttons;
// here its tables are held against the tags the game gives those nodes, so that a script written
// from the README reaches what it names.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/node_tags.h"

namespace {

const std::string kReadme = std::string(QUILLOR_SOURCE_DIR) + "/sim/README.md";

std::string readmeText() {
    std::ifstream in(kReadme);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The rows of the table whose header line is `header`: the tag of the first cell against the
// text of the second. A row whose first cell is not a number is kept under -1.
std::map<int, std::string> table(const std::string& text, const std::string& header) {
    std::map<int, std::string> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && line != header) {
    }
    std::getline(in, line);  // the |---| line
    while (std::getline(in, line) && !line.empty() && line[0] == '|') {
        std::vector<std::string> cells;
        std::stringstream cellsIn(line.substr(1));
        for (std::string cell; std::getline(cellsIn, cell, '|');) cells.push_back(trimmed(cell));
        if (cells.size() < 2) continue;
        int tag = -1;
        try {
            tag = std::stoi(cells[0]);
        } catch (...) {
        }
        rows[tag] = cells[1];
    }
    return rows;
}

TEST(SimReadmeTags, TablesNameTheTagsTheGameUses) {
    const std::string text = readmeText();
    ASSERT_FALSE(text.empty()) << kReadme << ": not found";
    const std::map<int, std::string> popups = {
        {kTagLevelComplete, "level complete"}, {kTagVideoError, "video error"}, {kTagFreeCoins, "free coins"},
        {kTagRateUs, "rate us"},               {kTagSettings, "settings"},      {kTagOutOfMoves, "out of moves"},
        {kTagShopPanel, "shop panel"}};
    const std::map<int, std::string> buttons = {
        {kButtonClose, "close"},
        {kButtonContinue, "continue"},
        {kButtonVideo, "video"},
        {kButtonCoins, "pay with coins"},
        {kButtonOkay, "okay"},
        {kButtonRate, "rate"},
        {kButtonMusic, "music switch"},
        {kButtonSfx, "sound-effects switch"},
        {kButtonVibrate, "vibration switch"},
        {kButtonStore, "store (opens the shop)"},
        {kButtonHome, "home"},
        {kTagCoinCounter, "the popup's coin counter (its label is child 1)"},
        {kTagPopupDimmer, "dimmer"},
        {kTagPopupPanel, "panel"}};
    EXPECT_EQ(table(text, "| Tag | Popup |"), popups) << kReadme;
    EXPECT_EQ(table(text, "| Tag | Button | In |"), buttons) << kReadme;
}

TEST(SimReadmeTags, PathsInTheTextNameTheTagsTheGameUses) {
    const std::string text = readmeText();
    ASSERT_FALSE(text.empty()) << kReadme << ": not found";
    const std::string said[] = {
        "`tap-node 1/" + std::to_string(kTagOutOfMoves) + "/" + std::to_string(kButtonCoins) +
            "` pays three moves with coins",
        "The settings button of the top panel is `tap-node 1/" + std::to_string(kTagUpperPanel) + "/" +
            std::to_string(kTagUpperSetting) + "`",
        "(tag " + std::to_string(kTagNotice) + ", on the scene"};
    for (const std::string& s : said) EXPECT_NE(text.find(s), std::string::npos) << kReadme << " lacks: " << s;
}

}  // namespace
