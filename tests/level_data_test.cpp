// The level reader over small property-list trees: what it keeps, what it derives, and every
// kind of unusable level with the reason it gives.
#include <gtest/gtest.h>

#include <functional>

#include "play/level_data.h"

namespace {

using eng::Value;
using eng::ValueMap;

// Builds a list the way the level file stores one, as a dictionary with numbered keys.
// numbered("Color_%d", {1, 4, 2}) gives Color_1 = 1, Color_2 = 4, Color_3 = 2. The format must
// contain exactly one %d, and an empty list gives an empty dictionary.
ValueMap numbered(const char* format, std::vector<Value> values) {
    ValueMap m;
    char key[64];
    for (size_t i = 0; i < values.size(); ++i) {
        // Keys count from 1 while the vector counts from 0.
        std::snprintf(key, sizeof key, format, static_cast<int>(i) + 1);
        m[key] = values[i];
    }
    return m;
}

// A sound 2 x 2 level: three blocks, eight machines, no keys, no robots.
ValueMap goodLevel() {
    // The numbers depend on each other: 2 x 2 squares make 4, two machines on each of four sides
    // make 8, and the three block lists have Total_Box entries. Each test changes its own copy, so
    // a changed total usually needs its lists changed too.
    ValueMap d;
    d["Total_Moves"] = 5;
    d["Total_Square"] = 4;
    d["Total_Box"] = 3;
    d["Total_Machine"] = 8;
    d["Square_Scale"] = 1.0;
    d["Box_Diff"] = 100;
    d["Is_Roboat_View"] = false;
    d["Total_Roboat"] = 0;
    d["Is_Lock_View"] = false;
    d["Box_Color"] = numbered("Color_%d", {1, 4, 2});
    d["Box_Is_Single"] = numbered("Single_%d", {1, 1, 1});
    d["Box_Up_Down"] = numbered("Up_Down_%d", {1, 1, 2});
    d["Machine_Color"] = numbered("Color_%d", {1, 4, 2, 2, 1, 4, 2, 2});
    // 0 means that the machine has no second colour, so all eight are plain one-colour machines.
    d["Machine_Color_Double"] = numbered("Color_%d", {0, 0, 0, 0, 0, 0, 0, 0});
    d["Machine_Double"] = numbered("Is_Double_%d", {false, false, false, false, false, false, false, false});
    // Running totals around the ring, not the size of each side: the sides end at machines 2, 4, 6
    // and 8, and the last one equals Total_Machine.
    d["Machine_Split_Count"] = numbered("Split_Count_%d", {2, 4, 6, 8});
    // These dictionaries are empty but present. The reader asks for the keys even when a level has
    // no robots or chains, so leaving one out would make this level unusable.
    for (const char* k : {"Box_Key_Grid", "Box_Chain_Grid", "Box_Chain_Count", "Roboat_Machine_Value",
                          "Roboat_Machine_Pos_Start", "Roboat_Machine_Pos_End"})
        d[k] = ValueMap{};
    return d;
}

// Wraps a level into a file root under the key the reader looks up, for example Main_Level_3. The
// default 3 matches the number that the parameterised tests ask for.
Value fileWith(const ValueMap& level, int number = 3) {
    ValueMap root;
    root["Main_Level_" + std::to_string(number)] = level;
    return root;
}

// Gives a reference into the level, so an assignment through it changes the level itself. The key
// must already hold a dictionary, because the pointer is dereferenced at once.
ValueMap& dict(ValueMap& d, const char* key) { return *d[key].mapOrNull(); }

TEST(LevelDataRead, ReadsEverythingOfASoundLevel) {
    LevelReadResult r = readLevelData(fileWith(goodLevel()), 3);
    // The ASSERT has to come before r.data is dereferenced, since a refused level brings a reason
    // and no data to look at.
    ASSERT_TRUE(r.ok()) << r.error;
    const LevelData& d = *r.data;
    EXPECT_EQ(d.level, 3);
    EXPECT_EQ(d.Total_Moves, 5);
    EXPECT_EQ(d.Total_Square, 4);
    EXPECT_EQ(d.Box_Diff, 100);
    EXPECT_FLOAT_EQ(d.Square_Scale, 1.0f);
    // Entry Color_1 lands at index 0, and the values keep the order of their key numbers.
    EXPECT_EQ(d.Box_Color, (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(d.Box_Up_Down, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(d.Machine_Split_Count, (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(d.Machine_Double, std::vector<bool>(8, false));
    EXPECT_TRUE(d.Box_Key_Grid.empty());
}

// The edge cases of reading: what ends up in the lists.
struct KeptCase {
    const char* name;
    // Edits a fresh copy of the sound level before it is read; `expect` then checks the data that
    // came out. The level must still be accepted after the change.
    std::function<void(ValueMap&)> change;
    std::function<void(const LevelData&)> expect;
};

class LevelDataKept : public testing::TestWithParam<KeptCase> {};

// The level number 3 here must agree with the default in fileWith.
TEST_P(LevelDataKept, Case) {
    ValueMap level = goodLevel();
    GetParam().change(level);
    LevelReadResult r = readLevelData(fileWith(level), 3);
    ASSERT_TRUE(r.ok()) << r.error;
    GetParam().expect(*r.data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelDataKept,
    testing::Values(
        KeptCase{"KeysIgnoredWithoutLockView",
                 [](ValueMap& d) {
                     // The lists are filled in while Is_Lock_View stays false from goodLevel, so
                     // empty results show that the flag decides and not the contents. The chain
                     // count must stay 0 as well.
                     d["Box_Key_Grid"] = numbered("Key_Grid_%d", {1});
                     d["Box_Chain_Grid"] = numbered("Chain_Grid_%d", {2});
                     d["Box_Chain_Count"] = numbered("Chain_Grid_Count_%d", {1});
                 },
                 [](const LevelData& d) {
                     EXPECT_TRUE(d.Box_Key_Grid.empty());
                     EXPECT_TRUE(d.Box_Chain_Grid.empty());
                     EXPECT_EQ(d.Chain_Count[2], 0);
                 }},
        KeptCase{"RobotsIgnoredWithoutRobotView",
                 [](ValueMap& d) {
                     // The same for robots: the entries are there, but Is_Roboat_View is still
                     // false, so none of the three lists is taken over.
                     d["Roboat_Machine_Value"] = numbered("Machine_Value_%d", {3});
                     d["Roboat_Machine_Pos_Start"] = numbered("Machine_Start_%d", {5});
                     d["Roboat_Machine_Pos_End"] = numbered("Machine_End_%d", {6});
                 },
                 [](const LevelData& d) {
                     EXPECT_TRUE(d.Roboat_Machine_Value.empty());
                     EXPECT_TRUE(d.Roboat_Machine_Pos_Start.empty());
                     EXPECT_TRUE(d.Roboat_Machine_Pos_End.empty());
                 }},
        KeptCase{"SecondColourDecidesTwoColours",
                 [](ValueMap& d) {
                     // The flag and the second colour contradict each other on purpose. Machine 1
                     // is flagged but has second colour 0 and reads as single; machine 2 is not
                     // flagged but has second colour 3 and reads as double.
                     dict(d, "Machine_Double")["Is_Double_1"] = true;   // second colour 0
                     dict(d, "Machine_Color_Double")["Color_2"] = 3;    // flag false
                 },
                 [](const LevelData& d) {
                     EXPECT_FALSE(d.Machine_Double[0]);
                     EXPECT_TRUE(d.Machine_Double[1]);
                     EXPECT_EQ(d.Machine_Double.size(), 8u);
                 }},
        KeptCase{"ListLongerThanItsTotalIsKeptWhole",
                 [](ValueMap& d) {
                     // Total_Box stays 3 while the list grows to five entries. Reading goes on
                     // past the total and drops nothing; only a list that is too short is refused.
                     dict(d, "Box_Color")["Color_4"] = 6;
                     dict(d, "Box_Color")["Color_5"] = 5;
                 },
                 [](const LevelData& d) { EXPECT_EQ(d.Box_Color, (std::vector<int>{1, 4, 2, 6, 5})); }},
        KeptCase{"ChainCountStoredAtTheChainedBlockNumber",
                 [](ValueMap& d) {
                     // Chained block 7 must exist, so the level gets eight blocks. The three block
                     // lists have to grow with the total, or the level would be refused for short
                     // lists before the chains matter.
                     d["Total_Box"] = 8;
                     d["Box_Color"] = numbered("Color_%d", {1, 1, 1, 1, 1, 1, 1, 1});
                     d["Box_Is_Single"] = numbered("Single_%d", {1, 1, 1, 1, 1, 1, 1, 1});
                     d["Box_Up_Down"] = numbered("Up_Down_%d", {1, 1, 1, 1, 1, 1, 1, 1});
                     d["Is_Lock_View"] = true;
                     d["Box_Key_Grid"] = numbered("Key_Grid_%d", {1, 3});
                     d["Box_Chain_Grid"] = numbered("Chain_Grid_%d", {2, 7});
                     d["Box_Chain_Count"] = numbered("Chain_Grid_Count_%d", {2, 3});
                 },
                 [](const LevelData& d) {
                     EXPECT_EQ(d.Box_Key_Grid, (std::vector<int>{1, 3}));
                     EXPECT_EQ(d.Box_Chain_Grid, (std::vector<int>{2, 7}));
                     // Chain_Count is indexed by the block number itself, not by the position in
                     // the list. Block 7 is the second entry of Box_Chain_Grid, but its 3 chains
                     // are found in slot 7, and unnamed blocks keep 0.
                     EXPECT_EQ(d.Chain_Count[2], 2);
                     EXPECT_EQ(d.Chain_Count[7], 3);
                     EXPECT_EQ(d.Chain_Count[3], 0);
                 }},
        KeptCase{"RobotsReadWithRobotView",
                 [](ValueMap& d) {
                     // The flag, the total and one entry in each of the three lists go together; a
                     // total of 1 with empty lists is refused further down. Machines 5 and 6 both
                     // exist in this ring of eight.
                     d["Is_Roboat_View"] = true;
                     d["Total_Roboat"] = 1;
                     d["Roboat_Machine_Value"] = numbered("Machine_Value_%d", {3});
                     d["Roboat_Machine_Pos_Start"] = numbered("Machine_Start_%d", {6});
                     d["Roboat_Machine_Pos_End"] = numbered("Machine_End_%d", {5});
                 },
                 [](const LevelData& d) {
                     EXPECT_EQ(d.Roboat_Machine_Value, std::vector<int>{3});
                     EXPECT_EQ(d.Roboat_Machine_Pos_Start, std::vector<int>{6});
                     EXPECT_EQ(d.Roboat_Machine_Pos_End, std::vector<int>{5});
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every kind of unusable level, with the words its reason must contain.
struct RefusedCase {
    const char* name;
    std::function<void(ValueMap&)> change;
    // Only a part of the message, matched as a substring. Where the case gives an entry number and
    // value, it also pins which entry is blamed.
    const char* reason;
};

class LevelDataRefused : public testing::TestWithParam<RefusedCase> {};

// Both parts of the message are checked: the level's key, so that the reason can be traced to one
// level of a file with many, and the words for the rule that was broken.
TEST_P(LevelDataRefused, Case) {
    ValueMap level = goodLevel();
    GetParam().change(level);
    LevelReadResult r = readLevelData(fileWith(level), 3);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("Main_Level_3"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(GetParam().reason), std::string::npos) << r.error;
}

// Turns the lock view on along with its lists, since the reader ignores them while the flag is
// false and a bad entry would then go unnoticed. chained[i] and counts[i] belong together: {2}
// with {1} puts one chain on block 2.
void lockView(ValueMap& d, std::vector<Value> keys, std::vector<Value> chained, std::vector<Value> counts) {
    d["Is_Lock_View"] = true;
    d["Box_Key_Grid"] = numbered("Key_Grid_%d", std::move(keys));
    d["Box_Chain_Grid"] = numbered("Chain_Grid_%d", std::move(chained));
    d["Box_Chain_Count"] = numbered("Chain_Grid_Count_%d", std::move(counts));
}

// The lock cases are variations on one key on block 1 and one chain on block 2: {1}, {2}, {2} has
// one key for two chains, and {2}, {2}, {1} puts the key on the chained block itself. In the ring
// cases, totals 2, 4, 5, 8 mean sides of 2, 2, 1 and 3, so opposite sides differ. Sides of 2 and 2
// enclose 4 squares, so a total of 6 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelDataRefused,
    testing::Values(
        RefusedCase{"MissingScalar", [](ValueMap& d) { d.erase("Total_Moves"); }, "\"Total_Moves\""},
        RefusedCase{"FirstMissingKeyIsNamed",
                    [](ValueMap& d) {
                        // Two keys are missing and the message must name Is_Lock_View, which fixes
                        // the order in which missing keys are reported.
                        d.erase("Is_Lock_View");
                        d.erase("Box_Color");
                    },
                    "missing key \"Is_Lock_View\""},
        RefusedCase{"MissingDictionaryEvenWithoutRobots",
                    [](ValueMap& d) { d.erase("Roboat_Machine_Pos_End"); }, "\"Roboat_Machine_Pos_End\""},
        RefusedCase{"MissingEntryKey",
                    [](ValueMap& d) {
                        // One key goes and another comes, so the dictionary still has three
                        // entries. The size alone looks right, and the gap is found only by asking
                        // for Color_2 by name.
                        ValueMap& c = dict(d, "Box_Color");
                        c.erase("Color_2");
                        c["Color_7"] = 1;
                    },
                    "\"Color_2\""},
        RefusedCase{"ScalarThatIsADictionary", [](ValueMap& d) { d["Box_Diff"] = ValueMap{}; }, "\"Box_Diff\""},
        RefusedCase{"NestedThatIsANumber", [](ValueMap& d) { d["Box_Up_Down"] = 3; }, "not a dictionary"},
        RefusedCase{"ChainCountsLongerThanChainedBlocks",
                    [](ValueMap& d) { lockView(d, {1}, {2}, {1, 1}); }, "\"Box_Chain_Count\""},
        RefusedCase{"ChainedBlockWithoutChainSlot",
                    [](ValueMap& d) { lockView(d, {1}, {100}, {1}); }, "1..99"},
        RefusedCase{"ChainedBlockThatDoesNotExist",
                    [](ValueMap& d) { lockView(d, {1}, {9}, {1}); }, "\"Box_Chain_Grid\" entry 1 is 9"},
        RefusedCase{"KeyCarrierThatDoesNotExist",
                    [](ValueMap& d) { lockView(d, {4}, {2}, {1}); }, "\"Box_Key_Grid\" entry 1 is 4"},
        RefusedCase{"MoreKeysThanChains", [](ValueMap& d) { lockView(d, {1, 3}, {2}, {1}); }, "2 key carriers"},
        RefusedCase{"FewerKeysThanChains", [](ValueMap& d) { lockView(d, {1}, {2}, {2}); },
                    "1 key carriers but block 2 has 2 chains"},
        RefusedCase{"ChainedBlockWithoutChains", [](ValueMap& d) { lockView(d, {}, {2}, {0}); },
                    "\"Box_Chain_Count\" entry 1 is 0, must be 1..10 (chains on block 2)"},
        RefusedCase{"KeyOnTheChainedBlock", [](ValueMap& d) { lockView(d, {2}, {2}, {1}); },
                    "\"Box_Key_Grid\" entry 1 puts a key on chained block 2"},
        RefusedCase{"TwoKeysOnOneBlock", [](ValueMap& d) { lockView(d, {1, 1}, {2}, {2}); },
                    "\"Box_Key_Grid\" entries 1 and 2 both name block 1"},
        RefusedCase{"KeyOnAFarBlock", [](ValueMap& d) { lockView(d, {999}, {2}, {1}); },
                    "\"Box_Key_Grid\" entry 1 is 999, must be 1..3"},
        RefusedCase{"LockViewWithoutChainedBlock", [](ValueMap& d) { lockView(d, {}, {}, {}); },
                    "\"Box_Chain_Grid\" is empty"},
        RefusedCase{"ListShorterThanTotal",
                    [](ValueMap& d) { dict(d, "Box_Up_Down").erase("Up_Down_3"); },
                    "\"Box_Up_Down\" has 2 entries, Total_Box is 3"},
        RefusedCase{"MachineListShorterThanTotal",
                    [](ValueMap& d) { dict(d, "Machine_Color_Double").erase("Color_8"); },
                    "\"Machine_Color_Double\" has 7 entries"},
        RefusedCase{"RobotListsShorterThanTotal", [](ValueMap& d) { d["Total_Roboat"] = 1; },
                    "\"Roboat_Machine_Value\" has 0 entries"},
        RefusedCase{"ColourOutOfRange", [](ValueMap& d) { dict(d, "Box_Color")["Color_2"] = 7; },
                    "\"Box_Color\" entry 2 is 7"},
        RefusedCase{"LengthOutOfRange", [](ValueMap& d) { dict(d, "Box_Is_Single")["Single_1"] = 4; },
                    "\"Box_Is_Single\" entry 1 is 4"},
        RefusedCase{"AxisOutOfRange", [](ValueMap& d) { dict(d, "Box_Up_Down")["Up_Down_3"] = 0; },
                    "\"Box_Up_Down\" entry 3 is 0"},
        RefusedCase{"MachineColourOutOfRange", [](ValueMap& d) { dict(d, "Machine_Color")["Color_8"] = 0; },
                    "\"Machine_Color\" entry 8 is 0"},
        RefusedCase{"SplitCountsNotARing",
                    [](ValueMap& d) { d["Machine_Split_Count"] = numbered("Split_Count_%d", {2, 4, 5, 8}); },
                    "not the ring"},
        RefusedCase{"SplitCountsShort",
                    [](ValueMap& d) { d["Machine_Split_Count"] = numbered("Split_Count_%d", {2, 4, 6}); },
                    "must have 4"},
        RefusedCase{"SplitCountsPastTheMachines", [](ValueMap& d) { d["Total_Machine"] = 7; },
                    "ends at 8, Total_Machine is 7"},
        RefusedCase{"SquaresDoNotFillTheRingsGrid", [](ValueMap& d) { d["Total_Square"] = 6; },
                    "Total_Square is 6"},
        RefusedCase{"PitchTooSmallForRobots", [](ValueMap& d) { d["Box_Diff"] = 50; }, "Box_Diff is 50"},
        RefusedCase{"NoMoves", [](ValueMap& d) { d["Total_Moves"] = 0; }, "Total_Moves is 0"},
        RefusedCase{"MoreBlocksThanTheSceneHolds", [](ValueMap& d) { d["Total_Box"] = 101; },
                    "Total_Box is 101"},
        RefusedCase{"RobotMachineOutsideTheRing",
                    [](ValueMap& d) {
                        // The flag must be on and the total must match the lists, or the reader
                        // would ignore the robot or stop at a different rule. Start 6 lies within
                        // the eight machines; only end 9 is outside.
                        d["Is_Roboat_View"] = true;
                        d["Total_Roboat"] = 1;
                        d["Roboat_Machine_Value"] = numbered("Machine_Value_%d", {3});
                        d["Roboat_Machine_Pos_Start"] = numbered("Machine_Start_%d", {6});
                        d["Roboat_Machine_Pos_End"] = numbered("Machine_End_%d", {9});
                    },
                    "\"Roboat_Machine_Pos_End\" entry 1 is 9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelDataRead, RefusesAMissingLevelAndABadRoot) {
    // The file holds level 3 but level 4 is asked for, and the message must name the level that
    // was wanted, not the one that is there.
    EXPECT_NE(readLevelData(fileWith(goodLevel(), 3), 4).error.find("Main_Level_4"), std::string::npos);
    // A root that is a plain number has no entries to look up; the reader must report failure.
    EXPECT_FALSE(readLevelData(Value(3), 1).ok());
    ValueMap root;
    // Here the key exists but holds text, so the reason must be about the kind of value and not
    // about a missing level.
    root["Main_Level_1"] = Value("not a level");
    EXPECT_NE(readLevelData(root, 1).error.find("not a dictionary"), std::string::npos);
}

}  // namespace
