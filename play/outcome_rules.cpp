// Plain decisions of the level outcome, boosters, popups and coin flights (see the header).
#include "app/node_tags.h"
#include "play/outcome_rules.h"

#include <algorithm>
#include <climits>

namespace outcome {

int firstOpen(std::span<const int> order, const std::function<bool(int)>& isOpen) {
    // Position in the list is priority: with kTouchOrder, an open video error wins over the
    // out-of-moves popup beneath it.
    for (int tag : order)
        if (isOpen(tag)) return tag;
    return 0;
}

int levelRewardCoins(int level, uint32_t r) {
    int base = level < 50 ? 4 : 7;
    // The remainder is taken while r is still unsigned, so the bonus is 0 to 2; level 49 with r =
    // 5 pays 4 + 2 = 6.
    return base + static_cast<int>(r % 3u);
}

AfterLevel afterLevelComplete(int level, bool rateUsAnswered) {
    // These levels are odd and below 15, so once the prompt is answered they yield Nothing, not an
    // interstitial.
    if ((level == 5 || level == 9 || level == 13) && !rateUsAnswered) return AfterLevel::RateUs;
    if ((level >= 1 && level <= 14 && level % 2 == 0) || level >= 15) return AfterLevel::Interstitial;
    return AfterLevel::Nothing;
}

float afterLevelDelay(AfterLevel what) {
    switch (what) {
    case AfterLevel::RateUs: return 0.35f;
    case AfterLevel::Interstitial: return 0.3f;
    case AfterLevel::Nothing: break;
    }
    return 0;
}

int addToCounter(int value, int gain) {
    // Summed in 64 bits so that a gain near INT_MAX cannot overflow before the clamp; a stored -5
    // counts as 0, so a gain of 100 gives 100.
    long long sum = static_cast<long long>(std::max(value, 0)) + gain;
    return static_cast<int>(std::clamp(sum, 0LL, static_cast<long long>(INT_MAX)));
}

std::optional<int> spendCoins(int balance, int price) {
    // A negative price is refused because subtracting it would add coins. Paying 150 from 150
    // succeeds with 0, which differs from an empty result.
    if (price < 0 || balance < price) return std::nullopt;
    return balance - price;
}

// The levels in these texts repeat kBoosterUnlockLevel and must change with it.
const char* boosterLockedText(int k) { return k == 0 ? "Open At Level 6" : "Open At Level 10"; }

BoosterPress boosterPress(bool locked, int coins, int price) {
    if (locked) return BoosterPress::Locked;
    if (coins < price) return BoosterPress::TooFewCoins;
    return BoosterPress::Arm;
}

eng::Vec2 eaterStep(int side, bool flipped, float pitchX, float pitchY) {
    float mirror = flipped ? -1.0f : 1.0f;
    switch (side) {
    case 1: return {0, -pitchY};
    case 3: return {0, pitchY};
    case 2: return {-pitchX * mirror, 0};
    case 4: return {pitchX * mirror, 0};
    default: return {};
    }
}

std::vector<int> firstOccurrences(std::span<const int> numbers) {
    std::vector<int> out;
    for (int n : numbers)
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return out;
}

bool scatterOverlaps(eng::Vec2 p, std::span<const eng::Vec2> earlier, float cellW, float cellH) {
    // Each cell extends only right and up from its coin: with a 40 by 40 cell at (100, 100), (120,
    // 120) overlaps but (90, 90) is clear.
    for (eng::Vec2 q : earlier)
        if (eng::Rect(q.x, q.y, cellW, cellH).containsPoint(p)) return true;
    return false;
}

eng::Vec2 scatterPoint(const ScatterArea& area, std::span<const eng::Vec2> earlier,
                       const std::function<float()>& unit) {
    for (;;) {
        float x = area.x0 + (area.x1 - area.x0) * unit();
        float y = area.y0 + (area.y1 - area.y0) * unit();
        eng::Vec2 p{x, y};
        if (!scatterOverlaps(p, earlier, area.cellW, area.cellH)) return p;
    }
}

BackKeyStep backKeyStep(const std::function<bool(int)>& isOpen) {
    if (isOpen(kTagShopPanel)) return {BackKey::CloseShop, kTagShopPanel, {0.25f, 0.25f}, 0.3f};
    struct Row { int tag; CloseTiming close; };
    // Out of moves and level complete are not listed, so with only those open the back key leaves
    // the level.
    static constexpr Row rows[] = {{kTagVideoError, kCloseSmall}, {kTagFreeCoins, kCloseSmall},
                                   {kTagRateUs, kCloseRateUs},    {kTagSettings, kCloseSmall}};
    for (const Row& r : rows)
        if (isOpen(r.tag)) return {BackKey::ClosePopup, r.tag, r.close, r.close.shrink};
    return {BackKey::LeaveLevel, 0, {0.2f, 0.2f}, 0.18f};
}

VideoPoll videoPoll(int status, bool askerOpen) {
    // Tested before the status, so even a watched video is dropped once its popup has closed.
    if (!askerOpen) return VideoPoll::Drop;
    if (status == 1) return VideoPoll::Pay;
    if (status == 2) return VideoPoll::Fail;
    return VideoPoll::Wait;
}

}  // namespace outcome
