// Board construction of the play scene: squares, blocks as bar progress timers, machines with
// their animations, overlays and second colours, robots, left-right mirroring, the machine pulse.
// Positions come from the anchor tables the geometry layer fills; layout rules from board_layout.
#include <algorithm>
#include <string>

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "engine/engine.h"
#include "play/FPLevels1.h"
#include "play/Play_Area_Demo.h"
#include "play/board_layout.h"
#include "play/opacity_marks.h"
#include "play/rules.h"

namespace {

constexpr unsigned kMachineAnimationRepeats = 9999;

// Entry i of a list, or `fallback` (with a log line naming the list) when the list is too short.
template <typename T>
T entry(const std::vector<T>& list, int i, const char* name, T fallback = T{}) {
    if (i >= 0 && static_cast<size_t>(i) < list.size()) return list[static_cast<size_t>(i)];
    eng::log("board: %s has no entry %d (%zu entries)", name, i, list.size());
    return fallback;
}

// Anchor table entry k (1-based), or the origin outside the table.
eng::Vec2 anchor(const eng::Vec2* table, int k) {
    if (k < 1 || k >= kAnchorTableSize) return {};
    return table[k];
}

// Robots stand over the cutters they guard and drew over their colour symbol. The symbol is
// also a picture of its own, the cutter's emblem, drawn in front of the robots: every frame it
// takes its cutter's place, size, visibility and opacity, so the pulses, the Box Eater taking
// the cutter's place and the tutorials' dimmers treat it as part of the cutter.
class CutterEmblem : public eng::Sprite {
public:
    static CutterEmblem* create(const std::string& file, eng::Sprite* cutter, int floorZ) {
        CutterEmblem* e = new CutterEmblem(cutter, floorZ);
        e->initWithFile(file);
        e->follow();
        e->scheduleUpdate();
        return eng::autoreleased(e);
    }
    void update(float) override { follow(); }
    std::string className() const override { return "CutterEmblem"; }

private:
    CutterEmblem(eng::Sprite* cutter, int floorZ) : cutter_(cutter), floorZ_(floorZ) { cutter_->retain(); }
    ~CutterEmblem() override { cutter_->release(); }
    void follow() {
        setPosition(cutter_->getPosition());
        setFlippedX(cutter_->isFlippedX());
        setScale(cutter_->getScaleX(), cutter_->getScaleY());
        setVisible(cutter_->isVisible() && cutter_->getParent() != nullptr);
        setOpacity(cutter_->getOpacity());
        // Never below its cutter (a cutter raised over a dimmer takes its emblem along).
        setLocalZOrder(std::max(floorZ_, cutter_->getLocalZOrder()));
    }
    eng::Sprite* cutter_;
    int floorZ_;
};

// Above the robots (3), below the collision dummies and the particles.
constexpr int kEmblemZ = 4;

}  // namespace

eng::Vec2 Play_Area_Demo::Parking_Point() {
    const uint32_t r1 = eng::randomU32();  // x first: the draws stay in the order replays expect
    return rules::farPoint(r1, eng::randomU32());
}

int Play_Area_Demo::Machine_Side(int m) const { return rules::machineSide(m, Level.Machine_Split_Count); }

std::string Play_Area_Demo::Get_Machine_Name(int colour1, int colour2) { return machineName(colour1, colour2); }

void Play_Area_Demo::Create_Play_Area() {
    const int displayLevel = eng::store().getIntegerForKey(store_key::Display_Level);

    // 1. The booster tutorials exist before the machines, whose z-orders depend on them.
    if (displayLevel == 6)
        Hint_Jelly_Bomb();
    else if (displayLevel == 10)
        Hint_Eatter();

    // 2. The geometry layer fills the anchor tables for Which_Level.
    if (FPLevels1* geometry = FPLevels1::create()) addChild(geometry);

    // 3. Mirroring.
    if (boardIsMirrored(displayLevel)) Flix_Code();

    // 4. The pieces, in the order their z-orders and tags rely on.
    Create_Squares();
    Create_Blocks();
    Create_Machines();
    if (Level.Is_Lock_View) Lock_Chained_Block();
    if (Level.Is_Roboat_View) Create_Robots();
}

// Squares and their (hidden) number labels.
void Play_Area_Demo::Create_Squares() {
    for (int i = 0; i < Level.Total_Square && i < kMaxObjects; ++i) {
        eng::Vec2 p = anchor(Square_Point, i + 1);
        Board.Square_Sprite[i] = eng::Sprite::create("PA_Box_1.png");
        Board.Square_Sprite[i]->setScale(Level.Square_Scale);
        Board.Square_Sprite[i]->setPosition(p);
        Stage.Board_Layer->addChild(Board.Square_Sprite[i], 0);

        Board.Square_Number_Label[i] = eng::Label::createWithTTF(eng::format("%d", i + 1), "POETSENONE.ttf", 45);
        Board.Square_Number_Label[i]->enableOutline({0, 55, 117, 255}, 3);
        Board.Square_Number_Label[i]->setVisible(false);
        Board.Square_Number_Label[i]->setScale(Level.Square_Scale);
        Board.Square_Number_Label[i]->setPosition(p);
        Stage.Board_Layer->addChild(Board.Square_Number_Label[i], 12);
    }
}

// Blocks: a bar progress timer over the block picture, and the hidden collision dummy.
void Play_Area_Demo::Create_Blocks() {
    for (int i = 0; i < Level.Total_Box && i < kMaxObjects; ++i) {
        const int length = entry(Level.Box_Is_Single, i, "Box_Is_Single");
        const int upDown = entry(Level.Box_Up_Down, i, "Box_Up_Down");
        const int colour = entry(Level.Box_Color, i, "Box_Color");
        const eng::Vec2 p = anchor(Box_Point, i + 1);

        std::string picture = blockPictureName(length, upDown, colour);
        eng::Sprite* art = picture.empty() ? eng::Sprite::create() : eng::Sprite::create(picture);
        Board.Box_Sprite[i] = eng::ProgressBar::create(art);
        Board.Box_Sprite[i]->setPercentage(100);
        Board.Box_Sprite[i]->setScale(Level.Square_Scale);
        Board.Box_Sprite[i]->setPosition(p);
        Stage.Board_Layer->addChild(Board.Box_Sprite[i], 2);
        Board.Box_Sprite[i]->setVisible(true);

        if (upDown == 1) {
            Board.Box_Sprite[i]->setMidpoint({0.5f, 0});
            Board.Box_Sprite[i]->setBarChangeRate({0, 1});
        } else if (upDown == 2) {
            Board.Box_Sprite[i]->setMidpoint({0, 0});
            Board.Box_Sprite[i]->setBarChangeRate({1, 0});
        }
        std::string dummy = blockDummyName(upDown);
        if (!dummy.empty()) {
            Board.Box_Dummy[i] = eng::Sprite::create(dummy);
            Board.Box_Dummy[i]->setPosition(p);
            Board.Box_Dummy[i]->setVisible(false);
            Stage.Board_Layer->addChild(Board.Box_Dummy[i], 10);
        }

        if (colour >= 1 && colour <= 6) Board.Box_Sprite[i]->setTag(Board.Box_Tag_Counter[colour - 1]++);
    }
}

// Machines: one six-frame animation each, at its own random pace; the base picture, the animated
// front and the overlay inside the front; for a second colour, the left half on the base picture
// and its overlay in the front.
void Play_Area_Demo::Create_Machines() {
    for (int j = 0; j < Level.Total_Machine && j < kMaxObjects; ++j) {
        if (Board.Machine_Animation[j]) Board.Machine_Animation[j]->release();
        Board.Machine_Animation[j] = eng::Animation::create(0.07f + 0.08f * eng::randomUnit());
        Board.Machine_Animation[j]->retain();
        const int side = Machine_Side(j + 1);
        if (side == 0) continue;
        for (int f = 1; f <= 6; ++f) Board.Machine_Animation[j]->addFrame(machineFrameName(side, f));
    }

    const bool bombTutorial = Stage.Board_Layer->getChildByTag(kTagBombDimmer) != nullptr;
    const bool eaterTutorial = Stage.Board_Layer->getChildByTag(kTagEaterDimmer) != nullptr;
    for (int j = 0; j < Level.Total_Machine && j < kMaxObjects; ++j) {
        const int side = Machine_Side(j + 1);
        if (side == 0) {
            eng::log("board: machine %d lies beyond the ring of %d", j + 1,
                     entry(Level.Machine_Split_Count, 3, "Machine_Split_Count"));
            continue;
        }
        const bool twoColour = entry(Level.Machine_Double, j, "Machine_Double");
        const int colour = entry(Level.Machine_Color, j, "Machine_Color");
        const MachinePictures pics = machinePictures(side, colour, twoColour);

        eng::Sprite* base = eng::Sprite::create(pics.base);
        eng::Sprite* top = eng::Sprite::create(pics.overlay);
        eng::Sprite* front = eng::Sprite::create(pics.front);
        Board.Machine_Sprite[j] = base;
        Board.Machine_Top_Sprite[j] = top;
        Board.Machine_Anim_Sprite[j] = front;

        const OverlayPlacement place = overlayPlacement(side, Board.Is_Flipped);
        const eng::Size baseSize = base->getContentSize();
        top->setPosition(baseSize.width * place.fraction.x, baseSize.height * place.fraction.y);
        top->setFlippedX(place.flipped);
        const int topZ = (side == 2 || side == 4) ? 2 : 0;

        // Bottom machines cover the blocks (z 2) that slide into them, except on the level-6
        // tutorial, whose dimmer must cover them; the level-10 tutorial keeps every machine
        // above its dimmer, since a machine tap is what it teaches.
        int z = 0;
        if (side == 3 && !bombTutorial) z = 3;
        if (eaterTutorial) z = 3;

        const eng::Vec2 p = anchor(Machine_Point, j + 1);
        base->setPosition(p);
        base->setScale(Level.Square_Scale);
        Stage.Board_Layer->addChild(base, z);
        base->setVisible(true);
        front->setPosition(p);
        front->setScale(Level.Square_Scale);
        Stage.Board_Layer->addChild(front, z);
        front->addChild(top, topZ);
        // On a mirrored board the side cutters stand on the other side: their pictures turn
        // with them, so the vent grille stays on the outer side instead of under the jaw.
        const bool turned = Board.Is_Flipped && (side == 2 || side == 4);
        base->setFlippedX(turned);
        front->setFlippedX(turned);

        const int tag = colour >= 1 && colour <= 6
                            ? std::stoi(entry(Board.Machine_Tag_Base, colour - 1, "Machine_Tag_Base",
                                              std::to_string(rules::machineTagFor(colour))))
                            : rules::kNoTag;
        if (tag >= 0) base->setTag(tag);

        // The emblem sits over the robots, except under the level-6 dimmer, which must cover
        // the cutters as it covers the blocks.
        if (colour >= 1 && colour <= 6) {
            const char* family = twoColour ? "PA_MH_R_%d_Emblem_%d.png" : "PA_MF_%d_Emblem_%d.png";
            Stage.Board_Layer->addChild(CutterEmblem::create(eng::format(family, colour, side), base, bombTutorial ? z : kEmblemZ),
                                        bombTutorial ? z : kEmblemZ);
        }

        eng::Animation* anim = Board.Machine_Animation[j];
        front->runAction(eng::repeat(eng::sequence({eng::animate(anim), eng::animateReverse(anim)}),
                                     kMachineAnimationRepeats));
    }

    for (int j = 0; j < Level.Total_Machine && j < kMaxObjects; ++j) {
        if (!entry(Level.Machine_Double, j, "Machine_Double") || !Board.Machine_Sprite[j]) continue;
        const int side = Machine_Side(j + 1);
        const int colour = entry(Level.Machine_Color, j, "Machine_Color");
        const int colour2 = entry(Level.Machine_Color_Double, j, "Machine_Color_Double");

        eng::Sprite* half = eng::Sprite::create(machineSecondHalfName(side, colour2));
        const eng::Size baseSize = Board.Machine_Sprite[j]->getContentSize();
        half->setPosition(baseSize.width * 0.5f, baseSize.height * 0.5f);
        half->setFlippedX(Board.Machine_Sprite[j]->isFlippedX());
        Board.Machine_Sprite[j]->addChild(half, 0);

        eng::Sprite* overlay = eng::Sprite::create(machineSecondOverlayName(side, colour2));
        overlay->setTag(kTagSecondOverlay);
        const OverlayPlacement place = overlayPlacement(side, Board.Is_Flipped);
        const eng::Size halfSize = half->getContentSize();
        overlay->setPosition(halfSize.width * place.fraction.x, halfSize.height * place.fraction.y);
        overlay->setFlippedX(place.flipped);
        Board.Machine_Anim_Sprite[j]->addChild(overlay, 0);

        Board.Machine_Sprite[j]->setName(Get_Machine_Name(colour, colour2));
        if (colour2 >= 1 && colour2 <= 6) {
            const int emblemZ = bombTutorial ? Board.Machine_Sprite[j]->getLocalZOrder() : kEmblemZ;
            Stage.Board_Layer->addChild(CutterEmblem::create(eng::format("PA_MH_L_%d_Emblem_%d.png", colour2, side),
                                                             Board.Machine_Sprite[j], emblemZ),
                                        emblemZ);
        }
    }
}

// Keys and chains: the head chained block is locked until its chains break.
void Play_Area_Demo::Lock_Chained_Block() {
    const int head = entry(Level.Box_Chain_Grid, 0, "Box_Chain_Grid");
    if (head >= 1 && head <= Level.Total_Box && head <= kMaxObjects && Board.Box_Sprite[head - 1])
        Board.Box_Sprite[head - 1]->setOpacity(opacity::kChainedBlock);
    else
        eng::log("board: level %d has no chained block to lock", Which_Level);
    Create_Key_Chain();
}

// Robots beside their start machines, with their collision dummies on the machine points.
void Play_Area_Demo::Create_Robots() {
    for (int i = 0; i < Level.Total_Roboat && i < kMaxObjects; ++i) {
        const int side = entry(Level.Roboat_Machine_Value, i, "Roboat_Machine_Value");
        const int start = entry(Level.Roboat_Machine_Pos_Start, i, "Roboat_Machine_Pos_Start");
        const eng::Vec2 m = anchor(Machine_Point, start);

        Board.Roboat_Sprite[i] = eng::Sprite::create(eng::format("PA_Robot_%d.png", side));
        Board.Roboat_Sprite[i]->setScale(Level.Square_Scale);
        Stage.Board_Layer->addChild(Board.Roboat_Sprite[i], 3);

        Board.Roboat_Dummy[i] = eng::Sprite::create("PA_Roboat_Dummy.png");
        Board.Roboat_Dummy[i]->setVisible(false);
        Board.Roboat_Dummy[i]->setScale(Level.Square_Scale);
        Board.Roboat_Dummy[i]->setPosition(m);
        Stage.Board_Layer->addChild(Board.Roboat_Dummy[i], 5);

        // Robot i measures machine i; every machine base picture has the same size, so a
        // level with more robots than machines measures its start machine instead.
        eng::Sprite* measured = i < Level.Total_Machine ? Board.Machine_Sprite[i] : nullptr;
        if (!measured && start >= 1 && start <= Level.Total_Machine && start <= kMaxObjects)
            measured = Board.Machine_Sprite[start - 1];
        const eng::Size size = measured ? measured->getContentSize() : eng::Size{};
        const RobotPlacement place = robotPlacement(side, m, size, Level.Square_Scale, Board.Is_Flipped);
        Board.Roboat_Sprite[i]->setPosition(place.position);
        Board.Roboat_Sprite[i]->setFlippedX(place.flipped);
    }
    Board.Board_Ready = true;
}

void Play_Area_Demo::Flix_Code() {
    Board.Is_Flipped = true;
    struct Table {
        eng::Vec2* points;
        int count;
        float* flipped;
    };
    const Table tables[3] = {{Square_Point, Level.Total_Square, Board.Flipped_Square_X},
                             {Box_Point, Level.Total_Box, Board.Flipped_Box_X},
                             {Machine_Point, Level.Total_Machine, Board.Flipped_Machine_X}};
    for (int t = 0; t < 3; ++t) {
        const int count = std::min(tables[t].count, kMaxObjects);
        const XRange range = xRangeOf(tables[t].points, count);
        Board.Flip_Min_Max[2 * t] = range.min;
        Board.Flip_Min_Max[2 * t + 1] = range.max;
        for (int k = 1; k <= count; ++k) {
            float x = mirrorX(tables[t].points[k].x, range);
            tables[t].points[k].x = x;
            tables[t].flipped[k - 1] = x;
        }
    }
}

void Play_Area_Demo::Machine_Scale_Effetcs() {
    for (int j = 0; j < Level.Total_Machine && j < kMaxObjects; ++j) {
        const float wait = 0.1f * static_cast<float>(j);
        auto pulse = [&] {
            return eng::sequence({eng::delay(wait), eng::scaleTo(0.05f, Level.Square_Scale - 0.2f),
                                  eng::scaleTo(0.05f, Level.Square_Scale)});
        };
        if (Board.Machine_Sprite[j]) {
            Board.Machine_Sprite[j]->stopAllActions();
            Board.Machine_Sprite[j]->runAction(pulse());
        }
        // The front keeps its animation; the pulse runs alongside it.
        if (Board.Machine_Anim_Sprite[j]) Board.Machine_Anim_Sprite[j]->runAction(pulse());
    }
}
