// Keys, chains and padlocks drawn on the blocks of a locked level, and the key's flight to the
// head chained block when a key is collected. Placement fractions come from board_layout.
#include "app/globals.h"
#include "engine/engine.h"
#include "play/Play_Area_Demo.h"
#include "play/board_layout.h"

// Builds the key, chain and padlock sprites as children of the block sprites, and later animates a
// separate key sprite on the board layer. Block numbers from the level data are checked before
// use, and bad ones are logged and skipped. Board.Box_Sprite must be filled first, since positions
// are fractions of each block's size. The sprite pointers are kept in Board so that other methods
// can reach them, as the sweep does when it hides keys.
void Play_Area_Demo::Create_Key_Chain() {
    // Keys ride on their blocks, so they travel and vanish with them.
    for (int n : Level.Box_Key_Grid) {
        if (n < 1 || n > Level.Total_Box || n > kMaxObjects || !Board.Box_Sprite[n - 1]) {
            eng::log("keys: level %d lists key carrier %d outside blocks 1..%d", Which_Level, n, Level.Total_Box);
            continue;
        }
        eng::Node* block = Board.Box_Sprite[n - 1];
        eng::Sprite* key = eng::Sprite::create("PA_Key.png");
        const eng::Size size = block->getContentSize();
        key->setPosition(0.5f * size.width, 0.55f * size.height);
        block->addChild(key);
        Board.Key_Icon_Sprite[n - 1] = key;
    }

    for (int n : Level.Box_Chain_Grid) {
        // Chain_Sprite and Chain_Count are indexed by block number, so 99 is the last one.
        if (n < 1 || n > Level.Total_Box || n >= kMaxObjects || !Board.Box_Sprite[n - 1]) {
            eng::log("chains: level %d lists chained block %d outside blocks 1..%d", Which_Level, n,
                     std::min(Level.Total_Box, kMaxObjects - 1));
            continue;
        }
        // The cap keeps j below kMaxChains, whatever count the level data gives.
        const int count = std::min(Level.Chain_Count[n], kMaxChains);
        // A list too short to cover block n gives 0 instead of reading past its end.
        const int upDown = n - 1 < static_cast<int>(Level.Box_Up_Down.size()) ? Level.Box_Up_Down[n - 1] : 0;
        const std::string picture = chainPictureName(upDown);
        // A block with no chains, or a direction without a picture, gets neither chains nor locks.
        if (count < 1 || picture.empty()) continue;

        eng::Node* block = Board.Box_Sprite[n - 1];
        const eng::Size blockSize = block->getContentSize();
        for (int j = 0; j < count; ++j) {
            eng::Sprite* chain = eng::Sprite::create(picture);
            block->addChild(chain);
            Board.Chain_Sprite[n][j] = chain;
            // The place depends on the count as well as on j, so changing a block's number of
            // chains can shift all of them.
            const eng::Vec2 at = chainFraction(upDown, count, j);
            chain->setPosition(at.x * blockSize.width, at.y * blockSize.height);

            eng::Sprite* lock = eng::Sprite::create("PA_Lock.png");
            // The lock is a child of its chain, so its fractions are taken of the chain's size,
            // not the block's.
            chain->addChild(lock);
            Board.Lock_Sprite[n][j] = lock;
            const eng::Size chainSize = chain->getContentSize();
            const eng::Vec2 l = lockFraction(upDown, j);
            lock->setPosition(l.x * chainSize.width, l.y * chainSize.height);
        }
    }
}

// Source selects what the number in from means: 2 is a block and 1 is a machine. The flying key is
// a new sprite, so the icon riding on the block is left as it is.
void Play_Area_Demo::Key_Move_Effets(int from, int to, float delay, int source) {
    if (to < 1 || to > Level.Total_Box || to > kMaxObjects || !Board.Box_Sprite[to - 1]) {
        eng::log("keys: no chained block %d for a key flight", to);
        return;
    }
    eng::Vec2 start;
    if (source == 2) {
        if (from >= 1 && from <= Level.Total_Box && from <= kMaxObjects && Board.Box_Sprite[from - 1])
            start = Board.Box_Sprite[from - 1]->getPosition();
    } else if (source == 1) {
        if (from >= 1 && from <= Level.Total_Machine && from <= kMaxObjects && Board.Machine_Sprite[from - 1])
            start = Board.Machine_Sprite[from - 1]->getPosition();
    }

    eng::Sprite* key = eng::Sprite::create("PA_Key.png");
    key->setPosition(start);
    key->setScale(0);
    Stage.Board_Layer->addChild(key, 10);

    // The wait is 0.1 s shorter than the delay but not below zero. The sweep passes 0.05, so its
    // key starts growing at once and arrives after 0.25 + 0.5 = 0.75 s.
    const float wait = std::max(0.0f, delay - 0.1f);
    // The target is read now, not on arrival, so the key flies to where the block stands at the
    // time of the call.
    const eng::Vec2 target = Board.Box_Sprite[to - 1]->getPosition();
    key->runAction(eng::sequence({eng::delay(wait), eng::easeBackInOut(eng::scaleTo(0.25f, 1.0f)),
                                  eng::moveTo(0.5f, target), eng::place(Parking_Point())}));
}
