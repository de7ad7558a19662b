// Swipes on cells: the slide scan, cutting, keys and chains.
#include "tools/levels/board.h"

#include <algorithm>

namespace levels {

// Turns a level into fixed blocks, lanes and machines plus a small State of one position byte per
// block, and computes what each swipe makes of a State. A swipe passes the lock test, scans cell
// by cell over a bit mask of occupied squares, then asks the machine at the lane's end whether it
// cuts the block. Listing the useful swipes builds that mask once and shares it between the tries.
// States are never changed in place, so a search can store them; this hash mixes all position
// bytes in FNV-1a style and folds the high bits down.
size_t StateHash::operator()(const State& s) const noexcept {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t v : s.pos) h = (h ^ v) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

Board::Board(const LevelSource& level) : columns_(level.columns), rows_(level.rows), machines_(level.machines) {
    // Slots past the last block stay kGone for good. Equality and hashing cover the whole array,
    // so these slots must hold the same value in every state.
    initial_.pos.fill(kGone);
    for (size_t i = 0; i < level.blocks.size() && i < kMaxBlocks; ++i) {
        const SourceBlock& s = level.blocks[i];
        Block b;
        b.colour = s.colour;
        b.length = s.length;
        b.axis = s.axis;
        b.lane = s.axis == kVertical ? s.column : s.row;
        b.key = s.key;
        b.chains = s.chains;
        // Only the first block with chains is remembered, and isLocked tests that one alone.
        if (s.chains > 0 && chained_ < 0) chained_ = static_cast<int>(i);
        blocks_.push_back(b);
        initial_.pos[i] = static_cast<uint8_t>(s.axis == kVertical ? s.row : s.column);
    }
    // Columns take the first indices and rows follow: with 5 columns, a vertical block in column 2
    // is in lane 2 and a horizontal one in row 2 is in lane 7.
    lanes_.assign(columns_ + rows_, {});
    for (size_t i = 0; i < blocks_.size(); ++i)
        lanes_[blocks_[i].axis == kVertical ? blocks_[i].lane : columns_ + blocks_[i].lane].push_back(static_cast<int>(i));
}

// Slots are numbered top, right, bottom, left, starting at 1. On 5 columns by 6 rows, lane 2 ends
// at 3 going up, 8 going right, 14 going down and 19 going left. A direction across the axis gives
// 0, which accepts() turns down.
int Board::laneEnd(int i, int direction) const {
    const Block& b = blocks_[i];
    const int C = columns_, R = rows_;
    if (b.axis == kVertical) {
        if (direction == kUp) return b.lane + 1;
        if (direction == kDown) return C + R + b.lane + 1;
    } else {
        if (direction == kRight) return C + b.lane + 1;
        if (direction == kLeft) return 2 * C + R + b.lane + 1;
    }
    return 0;
}

bool Board::accepts(int machine, int colour) const {
    if (machine < 1 || machine > static_cast<int>(machines_.size())) return false;
    const SourceMachine& m = machines_[machine - 1];
    if (m.second >= 1) {
        // A two-colour machine whose colours are equal has no name the game can match.
        return m.second != m.colour && (m.colour == colour || m.second == colour);
    }
    return m.colour == colour;
}

bool Board::isLocked(const State& s, int i) const {
    if (i != chained_) return false;
    // Broken chains are not stored but counted from the key carriers already gone. With 2 chains,
    // one carrier gone still locks the block and two free it.
    int keys = 0;
    for (size_t k = 0; k < blocks_.size(); ++k)
        if (blocks_[k].key && s.pos[k] == kGone) ++keys;
    return keys < blocks_[i].chains;
}

int Board::blocksLeft(const State& s) const {
    int n = 0;
    for (size_t k = 0; k < blocks_.size(); ++k) n += s.pos[k] != kGone;
    return n;
}

uint64_t Board::occupancy(const State& s) const {
    uint64_t occ = 0;
    for (size_t k = 0; k < blocks_.size(); ++k) {
        if (s.pos[k] == kGone) continue;
        const Block& b = blocks_[k];
        for (int j = 0; j < b.length; ++j) {
            const int r = b.axis == kVertical ? s.pos[k] + j : b.lane;
            const int c = b.axis == kVertical ? b.lane : s.pos[k] + j;
            // One bit per square, so columns times rows must not exceed 64.
            occ |= uint64_t{1} << (r * columns_ + c);
        }
    }
    return occ;
}

std::optional<Board::Result> Board::apply(const State& s, Move m) const { return apply(s, m, occupancy(s)); }

// The mask must be the occupancy of this same state; it is not checked, and a stale one would stop
// the block in the wrong place.
std::optional<Board::Result> Board::apply(const State& s, Move m, uint64_t occ) const {
    const int i = m.block - 1;
    if (i < 0 || i >= blockCount() || s.pos[i] == kGone || isLocked(s, i)) return std::nullopt;
    const Block& b = blocks_[i];
    const bool vertical = b.axis == kVertical;
    if (vertical ? (m.direction != kUp && m.direction != kDown)
                 : (m.direction != kRight && m.direction != kLeft))
        return std::nullopt;

    const int extent = vertical ? rows_ : columns_;
    const int p = s.pos[i];
    // Stepping towards smaller coordinates: up (rows) and right (columns count from the right).
    const bool towardZero = m.direction == kUp || m.direction == kRight;
    auto occupied = [&](int q) {
        const int r = vertical ? q : b.lane, c = vertical ? b.lane : q;
        return (occ >> (r * columns_ + c)) & 1;
    };
    Result out;
    out.state = s;
    // The scan starts just outside the block, so its own bits in the mask never stop it. A block
    // of length 2 at 3 starts at 2 or at 5.
    int q = towardZero ? p - 1 : p + b.length;
    int cells = 0;
    for (; q >= 0 && q < extent; q += towardZero ? -1 : 1, ++cells) {
        if (occupied(q)) {
            // Rests against the blocker: moving away from zero with length 2 and a blocker at 6,
            // the new position is 4, covering 4 and 5.
            out.state.pos[i] = static_cast<uint8_t>(towardZero ? q + 1 : q - b.length);
            out.cells = cells;
            return out;
        }
    }
    out.cells = cells;
    out.machine = laneEnd(i, m.direction);
    if (accepts(out.machine, b.colour)) {
        out.consumed = true;
        out.state.pos[i] = kGone;
    } else {
        out.state.pos[i] = static_cast<uint8_t>(towardZero ? 0 : extent - b.length);
    }
    return out;
}

std::vector<Move> Board::usefulMoves(const State& s) const {
    std::vector<Move> cutting, sliding;
    const uint64_t occ = occupancy(s);
    for (int i = 0; i < blockCount(); ++i) {
        if (s.pos[i] == kGone) continue;
        const int dirs[2] = {blocks_[i].axis == kVertical ? kUp : kRight,
                             blocks_[i].axis == kVertical ? kDown : kLeft};
        for (int d : dirs) {
            auto r = apply(s, {i + 1, d}, occ);
            // A block already resting against its stop gives back the same state; dropping it
            // keeps a search from spending swipes on nothing.
            if (!r || r->state == s) continue;
            (r->consumed ? cutting : sliding).push_back({i + 1, d});
        }
    }
    cutting.insert(cutting.end(), sliding.begin(), sliding.end());
    return cutting;
}

bool Board::isDeadEnd(const State& s) const {
    for (size_t laneIndex = 0; laneIndex < lanes_.size(); ++laneIndex) {
        // The parallel blocks still in the lane, in order from its zero end (top / right).
        std::array<std::pair<int, int>, kMaxBlocks> inLane;
        int n = 0;
        for (int k : lanes_[laneIndex])
            if (s.pos[k] != kGone) inLane[n++] = {s.pos[k], k};
        if (n == 0) continue;
        std::sort(inLane.begin(), inLane.begin() + n);
        const bool vertical = static_cast<int>(laneIndex) < columns_;
        const int zeroDir = vertical ? kUp : kRight, farDir = vertical ? kDown : kLeft;
        // Some split: the first `split` leave by the zero end, the rest by the far end.
        bool possible = false;
        // Blocks of a lane keep their order, so n blocks have only n + 1 ways to share the two
        // ends. With three blocks, split 1 sends the first by the zero end and the other two by
        // the far end. Crossing blocks and chains are ignored, so passing this test does not prove
        // the board winnable.
        for (int split = 0; split <= n && !possible; ++split) {
            bool ok = true;
            for (int j = 0; j < n && ok; ++j) {
                const int k = inLane[j].second;
                ok = accepts(laneEnd(k, j < split ? zeroDir : farDir), blocks_[k].colour);
            }
            possible = ok;
        }
        if (!possible) return true;
    }
    return false;
}

bool Board::holdEachOther(const State& s) const {
    // A set of blocks, each with the stretch of its lane it can reach while the others stay
    // within theirs: a block's stretch ends where a cell stays covered whichever place of its
    // stretch another block of the set takes. Start with every block held where it is, and let
    // go of any block whose stretch reaches a cutter of its colour, until nothing changes; the
    // blocks left can never be cut. Blocks outside the set are left out, as they can only stop
    // the others sooner. This is the greatest such set, so a swipe never makes one: a block
    // slides within its stretch, and a cut takes out a block the set can do without.
    const int n = blockCount();
    std::array<int, kMaxBlocks> lo{}, hi{};
    uint32_t held = 0;
    for (int k = 0; k < n; ++k)
        if (s.pos[k] != kGone) held |= uint32_t{1} << k, lo[k] = hi[k] = s.pos[k];
    auto cellBit = [&](const Block& b, int q) {
        const int r = b.axis == kVertical ? q : b.lane, c = b.axis == kVertical ? b.lane : q;
        return uint64_t{1} << (r * columns_ + c);
    };
    std::array<uint64_t, kMaxBlocks> core{};
    for (bool changed = true; changed && held;) {
        changed = false;
        uint64_t all = 0;
        for (int k = 0; k < n; ++k) {
            core[k] = 0;
            if (!((held >> k) & 1)) continue;
            const Block& b = blocks_[k];
            // The cells covered from every place between lo and hi.
            for (int q = hi[k]; q < lo[k] + b.length; ++q) core[k] |= cellBit(b, q);
            all |= core[k];
        }
        for (int k = 0; k < n; ++k) {
            if (!((held >> k) & 1)) continue;
            const Block& b = blocks_[k];
            const uint64_t others = all & ~core[k];
            const int extent = b.axis == kVertical ? rows_ : columns_;
            int a = s.pos[k], z = s.pos[k];
            while (a > 0 && !(others & cellBit(b, a - 1))) --a;
            while (z + b.length < extent && !(others & cellBit(b, z + b.length))) ++z;
            const bool out = (a == 0 && accepts(laneEnd(k, b.axis == kVertical ? kUp : kRight), b.colour)) ||
                             (z + b.length == extent && accepts(laneEnd(k, b.axis == kVertical ? kDown : kLeft), b.colour));
            if (out) {
                held &= ~(uint32_t{1} << k);
                changed = true;
            } else if (a != lo[k] || z != hi[k]) {
                lo[k] = a, hi[k] = z;
                changed = true;
            }
        }
    }
    return held != 0;
}

}  // namespace levels
