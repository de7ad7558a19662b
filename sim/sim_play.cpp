// quillor-sim's view of the play scene (Play_Area_Demo's fields, read only).
#include "sim/sim_play.h"

#include <algorithm>

#include "play/Play_Area_Demo.h"
#include "play/opacity_marks.h"
#include "sim/simulator.h"

namespace sim {

namespace {

using nlohmann::json;

// Reads the play layer into JSON and gives scripts two handles on it: setting the move count and
// finding the picture of a numbered block or machine. Those two go through runningPlay, which
// yields the layer only when the running scene's first child reports the play class; playState is
// handed a layer and makes the same class test itself. Positions are given in board space, and a
// missing picture becomes null, -1 or 0 so the rest of the state can still be read. Block, machine
// and robot numbers count from 1 outside and index arrays from 0 inside.
json vec2(eng::Vec2 v) { return json::array({v.x, v.y}); }

}  // namespace

// The empty-children test has to come before front(), which needs a non-empty list. The class name
// is compared before the static_cast because that cast checks nothing at run time.
Play_Area_Demo* runningPlay() {
    if (!eng::Engine::exists()) return nullptr;
    eng::Scene* scene = eng::director().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    eng::Node* layer = scene->getChildren().front();
    return layer->className() == "Play_Area_Demo" ? static_cast<Play_Area_Demo*>(layer) : nullptr;
}

// A null layer or one of another class gives JSON null, so a script can test `play` itself. The
// cast below relies on this test.
json playState(const eng::Node* mainLayer) {
    if (!mainLayer || mainLayer->className() != "Play_Area_Demo") return nullptr;
    const auto* p = static_cast<const Play_Area_Demo*>(mainLayer);
    const eng::Node* board = p->Stage.Board_Layer;
    // A position is relative to the node's parent, which need not be the board, so it goes through
    // world space first. Without a parent the position is taken as a world one; without a board
    // the world position is returned.
    auto inBoard = [board](const eng::Node* n) -> json {
        if (!n) return nullptr;
        eng::Vec2 world = n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
        return vec2(board ? board->convertToNodeSpace(world) : world);
    };
    auto label = [](const eng::Label* l) -> json { return l ? json(l->getString()) : json(nullptr); };
    // The level's lists may be shorter than its object count. With 5 blocks and 3 colors, blocks 4
    // and 5 report null instead of reading past the end.
    auto at = [](const auto& list, size_t k) -> json { return k < list.size() ? json(list[k]) : json(nullptr); };

    json blocks = json::array();
    // Capped at kMaxObjects so that a larger level count never becomes an index; a total of 0
    // gives an empty list.
    for (int k = 0; k < std::min(p->Level.Total_Box, kMaxObjects); ++k) {
        const eng::Node* s = p->Board.Box_Sprite[k];
        // Chains still drawn on the block (chain sprites are kept by block number), and its key.
        int chains = 0;
        // Block k + 1 owns the chain row, so k = 0 reads row 1; the test keeps that row number
        // below kMaxObjects. Each sprite that exists and is visible adds 1.
        if (k + 1 < kMaxObjects)
            for (const eng::Sprite* c : p->Board.Chain_Sprite[k + 1]) chains += c && c->isVisible();
        // A tag of -1 marks a block without a picture. The color, length and axis come from the
        // level's lists, so they are still reported then.
        blocks.push_back({{"n", k + 1}, {"tag", s ? s->getTag() : -1}, {"color", at(p->Level.Box_Color, k)},
                          {"length", at(p->Level.Box_Is_Single, k)}, {"axis", at(p->Level.Box_Up_Down, k)},
                          {"opacity", s ? s->getOpacity() : 0}, {"pos", inBoard(s)}, {"dummy", inBoard(p->Board.Box_Dummy[k])},
                          {"z", s ? s->getLocalZOrder() : 0}, {"chains", chains},
                          {"key", p->Board.Key_Icon_Sprite[k] && p->Board.Key_Icon_Sprite[k]->isVisible()}});
    }
    json machines = json::array();
    for (int k = 0; k < std::min(p->Level.Total_Machine, kMaxObjects); ++k) {
        const eng::Node* s = p->Board.Machine_Sprite[k];
        // Machine_Side takes the machine's number, hence k + 1, while the arrays take k. The
        // second color is null where its list is too short.
        machines.push_back({{"n", k + 1}, {"tag", s ? s->getTag() : -1}, {"name", s ? json(s->getName()) : json(nullptr)},
                            {"side", p->Machine_Side(k + 1)},
                            {"colors", json::array({at(p->Level.Machine_Color, k), at(p->Level.Machine_Color_Double, k)})},
                            {"pos", inBoard(s)}, {"z", s ? s->getLocalZOrder() : 0}});
    }
    json robots = json::array();
    for (int k = 0; k < std::min(p->Level.Total_Roboat, kMaxObjects); ++k) {
        // A robot's machine value is the board side it walks on.
        json side = at(p->Level.Roboat_Machine_Value, k);
        robots.push_back({{"n", k + 1}, {"side", side}, {"pos", inBoard(p->Board.Roboat_Sprite[k])},
                          {"dummy", inBoard(p->Board.Roboat_Dummy[k])}});
    }
    json boosters = json::array();
    for (int k = 0; k < 2; ++k) {
        const eng::Sprite* b = p->Boosters.Booster_Button[k];
        boosters.push_back({{"opacity", b ? b->getOpacity() : 0}, {"picture", b ? json(b->getTextureFile()) : json(nullptr)},
                            {"lock_label_visible", p->Boosters.Booster_Lock_Label[k] && p->Boosters.Booster_Lock_Label[k]->isVisible()},
                            {"price_label_visible", p->Boosters.Booster_Price_Label[k] && p->Boosters.Booster_Price_Label[k]->isVisible()}});
    }
    // Booster_Armed is derived: true only while the first info popup's opacity equals
    // kArmedBooster exactly, so a change to that opacity also changes this answer. Tutorial says
    // "bomb" when both focus fields are set, because that one is tested first.
    return {
        {"Total_Moves", p->Level.Total_Moves}, {"Total_Box", p->Level.Total_Box}, {"Total_Machine", p->Level.Total_Machine},
        {"Total_Roboat", p->Level.Total_Roboat}, {"Selected_Box", p->Rules.Selected_Box}, {"Hint_State", p->Hints.Hint_State},
        {"Keys_Collected", p->Rules.Keys_Collected}, {"Is_Flipped", p->Board.Is_Flipped}, {"Jelly_Bomb_Mode", p->Boosters.Jelly_Bomb_Mode},
        {"Box_Eater_Mode", p->Boosters.Box_Eater_Mode}, {"Raw_Sweep_Active", p->Boosters.Raw_Sweep_Active},
        {"Booster_Armed", p->Boosters.Booster_Info_Popup[0] && p->Boosters.Booster_Info_Popup[0]->getOpacity() == opacity::kArmedBooster},
        {"Tutorial", p->Hints.Bomb_Tutorial_Focus   ? json("bomb")
                     : p->Hints.Eater_Tutorial_Focus ? json("eater")
                                                     : json(nullptr)},
        {"Hint_Hand_Visible", p->Hints.Hint_Hand && p->Hints.Hint_Hand->isVisible()},
        {"Board_Ready", p->Board.Board_Ready}, {"Level_Usable", p->Level.Level_Is_Usable},
        {"Swipe_Direction", p->Rules.Swipe_Direction}, {"Slide_Duration", p->Rules.Slide_Duration},
        {"Roboat_Step", json::array({p->Rules.Roboat_Step[0], p->Rules.Roboat_Step[1], p->Rules.Roboat_Step[2], p->Rules.Roboat_Step[3]})},
        {"Level_End_Pending", p->Level_End_Pending()},
        {"labels", {{"coin", label(p->Hud.Coin_Label)}, {"level", label(p->Hud.Level_Label)}, {"moves", label(p->Hud.Move_Label)}}},
        {"blocks", blocks}, {"machines", machines}, {"robots", robots}, {"boosters", boosters},
    };
}

bool setPlayMoves(long long moves, std::string& why) {
    Play_Area_Demo* play = runningPlay();
    if (!play) {
        why = "`moves` needs the play scene running";
        return false;
    }
    // The budget is stored as an int while the label prints the long long, so the caller must pass
    // a number that fits an int for the two to agree. A missing label does not make the call fail.
    play->Level.Total_Moves = static_cast<int>(moves);
    if (play->Hud.Move_Label) play->Hud.Move_Label->setString(std::to_string(moves));
    return true;
}

const eng::Node* playObjectNode(bool machine, long long n, std::string& why) {
    Play_Area_Demo* play = runningPlay();
    if (!play) {
        why = std::string("`") + (machine ? "tap-machine" : "tap-block / swipe-block") + "` needs the play scene running";
        return nullptr;
    }
    int total = machine ? play->Level.Total_Machine : play->Level.Total_Box;
    // Only the upper end is tested here, so n must already be at least 1, as Kind::Count demands.
    // Asking for block 9 of 7 gives "the level has 7 blocks, not 9".
    if (n > total || n > kMaxObjects) {
        why = "the level has " + std::to_string(total) + (machine ? " machines" : " blocks") + ", not " + std::to_string(n);
        return nullptr;
    }
    const eng::Node* node = machine ? static_cast<const eng::Node*>(play->Board.Machine_Sprite[n - 1])
                                    : static_cast<const eng::Node*>(play->Board.Box_Sprite[n - 1]);
    // A number within range can still have no sprite, so null comes with its own reason; on
    // success `why` is left untouched.
    if (!node) why = std::string(machine ? "machine " : "block ") + std::to_string(n) + " has no picture";
    return node;
}

eng::Scene* createPlayScene() { return Play_Area_Demo::createScene(); }

}  // namespace sim
