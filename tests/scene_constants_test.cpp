// The game's fixed node tags, store keys and opacity marks each have one home (app/node_tags.h,
// app/store_keys.h, play/opacity_marks.h). These cases catch what the compiler cannot: two tags
// meant for one parent that collide, a key whose saved text changed, a mark that became
// visible or equal to its partner, and a number or key text written out again in the game's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/node_tags.h"
#include "app/store_keys.h"
#include "play/Play_Area_Demo.h"
#include "play/opacity_marks.h"
#include "tests/source_tree.h"

namespace {

namespace fs = std::filesystem;
using source_tree::kSource;
using source_tree::readAll;
// Where the game's code and the headless runner live (tests and level tools do not count).
const char* const kGameDirs[] = {"app", "play", "screens", "effects", "bridge", "host", "sim", "platform/desktop"};

// The source with its comments blanked, so that a comment naming a number or a key is no copy.
std::string withoutComments(const std::string& s) { return source_tree::codeOnly(s, true); }

struct SourceFile {
    std::string path;  // relative to the source tree
    std::string code;  // without comments
};

std::vector<SourceFile> gameSources() {
    std::vector<SourceFile> files;
    for (const char* dir : kGameDirs) {
        // A folder that moved must move here too, or its sources would go unread.
        if (!fs::is_directory(kSource / dir)) {
            ADD_FAILURE() << dir << " is not a folder of " << kSource;
            continue;
        }
        for (const auto& e : fs::recursive_directory_iterator(kSource / dir)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            files.push_back({fs::relative(e.path(), kSource).string(), withoutComments(readAll(e.path()))});
        }
    }
    EXPECT_GT(files.size(), 50u) << "the game's sources were not found under " << kSource;
    return files;
}

// --- tags -------------------------------------------------------------------------------------

// Children of one parent are found by tag, so among them every tag must be distinct.
struct Siblings {
    const char* parent;
    std::vector<int> tags;
};

std::vector<Siblings> siblingGroups() {
    std::vector<int> coinSpend;  // the coin-spend flight's coins are tagged by their index
    for (int k = 0; k < Play_Area_Demo::kCoinFlight; ++k) coinSpend.push_back(k);
    auto with = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    namespace h = home_tag;
    const std::vector<int> onEveryScreen = {kBannerStripTag, kTagShopPanel, kTagNotice};
    return {
        {"a scene", {kScreenLayerTag, kTagNotice}},
        {"the home screen's layer",
         with({h::kTagPlay, h::kTagCoinPanel, h::kTagMore, h::kTagRate, h::kTagShop, h::kTagSound, h::kTagMusic,
               h::kTagCoinLabel, h::kTagTitle, h::kTagBackground},
              onEveryScreen)},
        {"the shop panel", {shop_tag::kTagBackground, shop_tag::kTagPanel, shop_tag::kTagCoinLabel, shop_tag::kTagClose}},
        {"the play scene's layer",
         with({kTagUpperPanel, kTagUpperPanelBackdrop, kTagUpperPanelAbove, kTagLevelComplete, kTagVideoError,
               kTagFreeCoins, kTagRateUs, kTagSettings, kTagOutOfMoves},
              onEveryScreen)},
        {"a popup layer",
         with({kButtonClose, kButtonContinue, kButtonVideo, kButtonCoins, kButtonOkay, kButtonRate, kButtonMusic,
               kButtonSfx, kButtonVibrate, kButtonStore, kButtonHome, kTagCoinCounter, kTagPopupDimmer, kTagPopupPanel,
               kRewardLabel, kCoinPanel, kMessageLabel},
              coinSpend)},
        {"the board layer", {kTagBombDimmer, kTagEaterDimmer, kTagBombFocus, kTagEaterFocus}},
    };
}

TEST(NodeTags, NoTwoSiblingsShareATag) {
    for (const Siblings& g : siblingGroups()) {
        std::set<int> seen;
        for (int tag : g.tags) EXPECT_TRUE(seen.insert(tag).second) << "tag " << tag << " twice under " << g.parent;
    }
}

TEST(NodeTags, BoardLayerTagsStayClearOfBlockAndMachineTags) {
    // Blocks and machines share the board layer and are tagged by colour: a fixed tag in their
    // range would make a lookup find a block instead (or the other way round).
    const int lowest = kMachineTagBase, highest = kMachineTagBase + 6 * kColourTagStep;
    const std::vector<Siblings> groups = siblingGroups();
    for (int tag : groups.back().tags)
        EXPECT_TRUE(tag < lowest || tag > highest) << "board-layer tag " << tag << " lies in the colour tags";
    // Every block of a colour keeps below the next colour's machine tag.
    EXPECT_GE(kColourTagStep, kMaxObjects + 1);
}

TEST(NodeTags, EachFixedTagIsWrittenOnlyInItsHeader) {
    // Every tag of four digits or more, read from the header, so a new one is covered too.
    const std::string header = withoutComments(readAll(kSource / "app/node_tags.h"));
    std::set<std::string> values;
    const std::regex defined(R"(=\s*(\d{4,}))");
    for (std::sregex_iterator it(header.begin(), header.end(), defined), end; it != end; ++it) values.insert((*it)[1]);
    ASSERT_GE(values.size(), 10u) << "the header's tags were not found";
    values.erase(std::to_string(kMachineTagBase));  // also a colour-tag arithmetic base, not a node's tag

    for (const SourceFile& f : gameSources()) {
        if (f.path == "app/node_tags.h") continue;
        for (const std::string& v : values) {
            const std::regex bare("(^|[^\\w.])" + v + "([^\\w.]|$)");
            EXPECT_FALSE(std::regex_search(f.code, bare)) << f.path << " writes tag " << v << " out again";
        }
    }
}

// --- store keys -------------------------------------------------------------------------------

// The texts saved games were written with; a constant that drifts from its text loses them.
struct SavedKey {
    const char* constant;
    const char* text;
};
const SavedKey kSavedKeys[] = {
    {store_key::isGameLaunchFirstTime, "isGameLaunchFirstTime"},
    {store_key::Count_Level, "Count_Level"},
    {store_key::Display_Level, "Display_Level"},
    {store_key::Coin_Count, "Coin_Count"},
    {store_key::isMUSIC, "isMUSIC"},
    {store_key::isSFX, "isSFX"},
    {store_key::isVIBRATE, "isVIBRATE"},
    {store_key::FirstTimeRateUs, "FirstTimeRateUs"},
    {store_key::Is_Review_Done, "Is_Review_Done"},
    {store_key::Check_Theam, "Check_Theam"},
    {store_key::Is_Demo_Game, "Is_Demo_Game"},
    {store_key::Count_Bg, "Count_Bg"},
    {store_key::AdScale, "AdScale"},
    {store_key::SECOND_AFTER_AD, "SECOND_AFTER_AD"},
    {store_key::BannerAdUserDefalt, "BannerAdUserDefalt"},
    {store_key::bannerAd_N, "bannerAd_%d"},
    {store_key::FullAdUserDefalt, "FullAdUserDefalt"},
    {store_key::FullAd_N, "FullAd_%d"},
    {store_key::RewardAdUserDefalt, "RewardAdUserDefalt"},
    {store_key::RewardAd_N, "RewardAd_%d"},
};

TEST(StoreKeys, KeepTheSavedGamesTextsAndAreDistinct) {
    std::set<std::string> seen;
    for (const SavedKey& k : kSavedKeys) {
        EXPECT_STREQ(k.constant, k.text);
        EXPECT_TRUE(seen.insert(k.constant).second) << "two keys are \"" << k.constant << "\"";
    }
    // The header declares no key this table misses.
    const std::string header = withoutComments(readAll(kSource / "app/store_keys.h"));
    const std::regex declared(R"(constexpr char \w+\[\] = ")");
    const auto count = std::distance(std::sregex_iterator(header.begin(), header.end(), declared), std::sregex_iterator());
    EXPECT_EQ(count, static_cast<long>(std::size(kSavedKeys)));
}

TEST(StoreKeys, TheGameSpellsNoKeyOutAgain) {
    for (const SourceFile& f : gameSources()) {
        if (f.path == "app/store_keys.h") continue;
        for (const SavedKey& k : kSavedKeys) {
            const std::string quoted = std::string("\"") + k.text + "\"";
            // The simulator's dump names the ad-spacing global after the key; that is not a key.
            if (f.path == "sim/sim_state.cpp" && std::strcmp(k.text, "SECOND_AFTER_AD") == 0) continue;
            EXPECT_EQ(f.code.find(quoted), std::string::npos) << f.path << " spells out " << quoted;
        }
    }
}

// --- opacity marks ----------------------------------------------------------------------------

struct MarkPair {
    const char* what;
    uint8_t marked, plain;
};

TEST(OpacityMarks, EachMarkLooksPlainButReadsApart) {
    const MarkPair pairs[] = {
        {"chained block", opacity::kChainedBlock, opacity::kFreeBlock},
        {"eaten dummy", opacity::kEatenDummy, opacity::kUneatenDummy},
        {"locked booster", opacity::kLockedBooster, opacity::kOpenBooster},
        {"armed booster", opacity::kArmedBooster, opacity::kIdleBooster},
        {"second hand step", opacity::kHandSecondStep, opacity::kHandFirstStep},
    };
    for (const MarkPair& p : pairs) {
        EXPECT_NE(p.marked, p.plain) << p.what;
        EXPECT_EQ(p.plain, 255) << p.what << ": the plain state is fully opaque";
        EXPECT_LE(p.plain - p.marked, 1) << p.what << ": a mark must not show on screen";
    }
    EXPECT_NE(opacity::kConsumedBlock, opacity::kChainedBlock);
    EXPECT_NE(opacity::kConsumedBlock, opacity::kFreeBlock);
}

TEST(OpacityMarks, TheGameWritesNoMarkAsABareNumber) {
    const std::regex bare(R"((setOpacity\(\s*254\s*\))|(getOpacity\(\)\s*[!=]=\s*254\b))");
    for (const SourceFile& f : gameSources())
        EXPECT_FALSE(std::regex_search(f.code, bare)) << f.path << " writes an opacity mark as 254";
}

}  // namespace
