// The rules of a swipe on plain cells, for the solver, the generator and the compiler's checks:
// a block slides along its own axis until a block stops it (it rests against it), or it reaches
// the ring, where a machine that accepts its colour cuts it away and any other machine stops it
// at the edge. Key carriers cut free the chained block once all its chains are broken; a chained
// block cannot move but stops others. Robots only guard slots for a while and are waited out by
// the player, so they never change which swipes win (the replay times swipes around them).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/levels/level_source.h"

namespace levels {

constexpr int kUp = 1, kRight = 2, kDown = 3, kLeft = 4;  // slide directions

constexpr int kMaxBlocks = 32;
constexpr uint8_t kGone = 0xFF;

struct Move {
    int block = 0;      // 1-based
    int direction = 0;  // kUp .. kLeft
    bool operator==(const Move&) const = default;
};

// Where every block is: its row (vertical blocks) or game column (horizontal blocks, counted
// from the right) of its top-right cell, or kGone once cut away.
struct State {
    std::array<uint8_t, kMaxBlocks> pos{};
    bool operator==(const State&) const = default;
};

struct StateHash {
    size_t operator()(const State& s) const noexcept;
};

// The fixed part of a level, prepared for fast moves.
class Board {
public:
    explicit Board(const LevelSource& level);

    struct Block {
        int colour = 0, length = 1, axis = kVertical;
        int lane = 0;  // the column of a vertical block, the row of a horizontal one
        bool key = false;
        int chains = 0;
    };

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int blockCount() const { return static_cast<int>(blocks_.size()); }
    const Block& block(int index0) const { return blocks_[index0]; }
    const State& initial() const { return initial_; }
    int chainedIndex() const { return chained_; }  // 0-based, -1 when none

    // The machine (1-based) at the end of a block's lane in a direction along its axis.
    int laneEnd(int index0, int direction) const;
    bool accepts(int machine, int colour) const;
    // A chained block moves only after all its chains are broken.
    bool isLocked(const State& s, int index0) const;
    int blocksLeft(const State& s) const;
    bool isWon(const State& s) const { return blocksLeft(s) == 0; }

    struct Result {
        State state;
        bool consumed = false;
        int machine = 0;  // the machine that cut it or stopped it at the edge; 0 for a block stop
        int cells = 0;    // cells travelled before resting (or before reaching the ring)
    };
    // The swipe of one block. Empty when it cannot be made: the block is gone or chained, or the
    // direction is not along its axis. A swipe that leaves the board unchanged is a result too
    // (the game refunds its move).
    std::optional<Result> apply(const State& s, Move m) const;
    // Every swipe that changes the board, cutting moves first.
    std::vector<Move> usefulMoves(const State& s) const;
    // True when some lane holds parallel blocks that can never all leave it: each must leave by
    // an end that accepts its colour, and blocks of one lane cannot pass each other.
    bool isDeadEnd(const State& s) const;
    // True when some blocks hold each other for good: a pinwheel of long blocks, each across the
    // only way out of the next and kept there wherever it slides. No swipe or cut ever closes
    // such a hold on a position that lacked one, so a board whose start is free of it never
    // meets one: the solver asks at the start only.
    bool holdEachOther(const State& s) const;

    // The same with the board's occupied squares already known (bit r * columns + c).
    std::optional<Result> apply(const State& s, Move m, uint64_t occupied) const;
    uint64_t occupancy(const State& s) const;

private:
    int columns_ = 0, rows_ = 0;
    std::vector<Block> blocks_;
    std::vector<SourceMachine> machines_;
    State initial_;
    int chained_ = -1;
    // The blocks of each lane that lies along their axis: lanes never change, so the dead-end
    // test only sorts the ones still in play. Vertical lanes first, then horizontal ones.
    std::vector<std::vector<int>> lanes_;
};

}  // namespace levels
