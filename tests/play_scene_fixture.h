// A play scene on the headless engine with the real pictures and the shipped level file, and
// small levels a test writes into its own level file (found before the shipped one).
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "play/Play_Area_Demo.h"
#include "play/level_data.h"

namespace fs = std::filesystem;

namespace {

// A level written by the test into its own level file. Defaults: a 2 x 2 grid of level 1's
// geometry with three single blocks and one-colour machines.
struct TestLevel {
    // The totals are stored apart from the lists, so a test that changes one must resize the
    // other: `boxes` matches the block lists and `machines` the two colour lists.
    int moves = 10, squares = 4, boxes = 3, machines = 8, diff = 100;
    float scale = 1.0f;
    std::vector<int> boxColor = {1, 2, 3}, boxSingle = {1, 1, 1}, boxUpDown = {1, 2, 1};
    std::vector<int> machineColor = {1, 2, 3, 4, 5, 6, 1, 2}, machineColor2 = {0, 0, 0, 0, 0, 0, 0, 0};
    // Running totals rather than sizes: {2, 4, 6, 8} puts two machines in each of four groups, and
    // the last entry equals `machines`.
    std::vector<int> split = {2, 4, 6, 8};
    bool locks = false;
    std::vector<int> keys, chains, chainCounts;
    bool robots = false;
    std::vector<int> robotSide, robotStart, robotEnd;
};

// Keys count from 1 while the vector counts from 0: {5, 6} with "Color_%d" gives Color_1 = 5 and
// Color_2 = 6. An empty vector gives an empty map.
eng::ValueMap numbered(const char* format, const std::vector<int>& values) {
    eng::ValueMap m;
    for (size_t i = 0; i < values.size(); ++i) m[eng::format(format, static_cast<int>(i) + 1)] = values[i];
    return m;
}

// Nothing is checked here. Totals go out as the test set them, so a mismatch with the lists
// reaches the level reader unchanged.
eng::Value levelValue(const TestLevel& l) {
    eng::ValueMap d;
    d["Total_Moves"] = l.moves;
    d["Total_Square"] = l.squares;
    d["Total_Box"] = l.boxes;
    d["Total_Machine"] = l.machines;
    d["Square_Scale"] = static_cast<double>(l.scale);
    d["Box_Diff"] = l.diff;
    d["Is_Roboat_View"] = l.robots;
    // The one total taken from a list: `robotStart` and `robotEnd` need as many entries as
    // `robotSide`.
    d["Total_Roboat"] = static_cast<int>(l.robotSide.size());
    d["Is_Lock_View"] = l.locks;
    d["Box_Color"] = numbered("Color_%d", l.boxColor);
    d["Box_Is_Single"] = numbered("Single_%d", l.boxSingle);
    d["Box_Up_Down"] = numbered("Up_Down_%d", l.boxUpDown);
    d["Machine_Color"] = numbered("Color_%d", l.machineColor);
    d["Machine_Color_Double"] = numbered("Color_%d", l.machineColor2);
    // The double flags are derived from the second colours, so the two cannot disagree: {0, 3}
    // gives false, true.
    eng::ValueMap doubles;
    for (size_t i = 0; i < l.machineColor2.size(); ++i)
        doubles[eng::format("Is_Double_%d", static_cast<int>(i) + 1)] = l.machineColor2[i] >= 1;
    d["Machine_Double"] = doubles;
    d["Machine_Split_Count"] = numbered("Split_Count_%d", l.split);
    d["Box_Key_Grid"] = numbered("Key_Grid_%d", l.keys);
    d["Box_Chain_Grid"] = numbered("Chain_Grid_%d", l.chains);
    d["Box_Chain_Count"] = numbered("Chain_Grid_Count_%d", l.chainCounts);
    d["Roboat_Machine_Value"] = numbered("Machine_Value_%d", l.robotSide);
    d["Roboat_Machine_Pos_Start"] = numbered("Machine_Start_%d", l.robotStart);
    d["Roboat_Machine_Pos_End"] = numbered("Machine_End_%d", l.robotEnd);
    return d;
}

// A 4 x 7 level with 17 blocks (level 9's shape), for keys, chains and robots.
[[maybe_unused]] TestLevel largeLevel() {
    TestLevel l;
    l.squares = 28;
    l.boxes = 17;
    l.machines = 22;
    // Groups of 4, 7, 4 and 7 machines, which add up to the 22 above.
    l.split = {4, 11, 15, 22};
    // Each list is resized to its new total. Blocks get colour 1 and machines colour 2, so no
    // colours match until a test changes some.
    l.boxColor.assign(17, 1);
    l.boxSingle.assign(17, 1);
    l.boxUpDown.assign(17, 1);
    l.machineColor.assign(22, 2);
    l.machineColor2.assign(22, 0);
    return l;
}

inline int g_fileSerial = 0;

class PlaySceneTest : public ::testing::Test {
protected:
    // The engine has to exist before the file and store accessors are used, and its memory store
    // keeps one test's values out of the next.
    void SetUp() override {
        resetGlobals();
        screenSize = {640, 1136};
        engine_ = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(),
                                                std::make_unique<eng::MemoryStore>());
        eng::files().addSearchPath(QUILLOR_ASSETS_DIR);
        eng::store().setIntegerForKey(store_key::Coin_Count, 500);
    }
    // The game is ended while the engine is still alive. The level directory goes last, and only
    // if writeLevels() made one.
    void TearDown() override {
        End_Game_Process();
        engine_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Levels written here are found before the shipped file.
    void writeLevels(const std::vector<std::pair<int, TestLevel>>& levels) {
        // The directory is made on the first call and later calls rewrite the same file. Because
        // parsed files are kept per path, write all levels in one call before open().
        if (dir_.empty()) {
            dir_ = fs::temp_directory_path() / eng::format("quillor-board-%d-%d", static_cast<int>(::getpid()), ++g_fileSerial);
            fs::create_directories(dir_);
            eng::files().addSearchPath(dir_.string(), true);
        }
        eng::ValueMap root;
        // If a level number is listed twice, the later entry replaces the earlier one.
        for (const auto& [n, l] : levels) root[levelKey(n)] = levelValue(l);
        // One directory per test: the level reader keeps a parsed file per path.
        fs::path file = dir_ / kLevelFileName;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a scene can read it.
        std::ofstream(file) << eng::writePlistXml(eng::Value(root));
    }

    // Both level numbers are stored before the scene is created. Returns the play layer found
    // among the scene's direct children, or null; the pointer is good only while that scene lives.
    Play_Area_Demo* open(int countLevel, int displayLevel) {
        eng::store().setIntegerForKey(store_key::Count_Level, countLevel);
        eng::store().setIntegerForKey(store_key::Display_Level, displayLevel);
        eng::Scene* scene = Play_Area_Demo::createScene();
        if (eng::director().getRunningScene())
            eng::director().replaceScene(scene);
        else
            eng::director().runWithScene(scene);
        eng::director().stepFrame();
        for (eng::Node* child : scene->getChildren())
            if (auto* play = dynamic_cast<Play_Area_Demo*>(child)) return play;
        return nullptr;
    }

    // Rounds to the nearest whole frame at 60 per second, so 0.35 s is 21 frames even if the
    // product lands just below 21.
    void advance(double seconds) {
        for (int f = 0, n = static_cast<int>(seconds * 60 + 0.5); f < n; ++f) eng::director().stepFrame();
    }

    std::unique_ptr<eng::Engine> engine_;
    // Empty until writeLevels() is called, which TearDown() relies on.
    fs::path dir_;
};

// Every sprite below `node` shows a real picture.
[[maybe_unused]] void expectPictures(const eng::Node* node, const std::string& where, int* missing) {
    if (auto* s = dynamic_cast<const eng::Sprite*>(node)) {
        if (!s->hasTexture()) {
            ++*missing;
            ADD_FAILURE() << where << ": sprite \"" << s->getTextureFile() << "\" has no picture";
        }
    }
    // A progress bar's picture is reached through getSprite(), so it is checked here in addition
    // to the bar's children.
    if (auto* bar = dynamic_cast<const eng::ProgressBar*>(node)) expectPictures(bar->getSprite(), where, missing);
    for (const eng::Node* child : node->getChildren()) expectPictures(child, where, missing);
}

}  // namespace

