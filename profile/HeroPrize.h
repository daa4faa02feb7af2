#pragma once
// Hero prizes that always pay: the lucky wheel's hero and the level gifts' heroes. A hero the
// player cannot be given (owned, an offer's or the store's hero, missing from the catalogue, or,
// where the level lock applies, above the player's level) is replaced by the next hero of the
// prize's line that the player can be given, going round the line, and when there is none by
// the first hero's gem worth in hard money. What the prize shows is what it pays.
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/DataCommon.h"
#include "data/GameData.h"

namespace Kelvane {

struct HeroPrize {
  int skinId = 0;    // the hero given; 0 when gems are given instead
  int64_t gems = 0;  // hard money given instead of a hero
  // What is given, as a reward (SkinUnlock of the hero, or MoneyHard of the gems): its picture
  // and amount are the prize's.
  Reward reward() const;
  // The hero unlocked and made current, or the gems added; one change of the player record.
  void Give() const;
};

// A hero's worth in hard money: its price when it is sold for hard money, else the hard price of
// its quality (the shop's price for skipping its level lock).
int64_t HeroGemWorth(const SkinData& skin);
// Whether the player can be given `skinId` now (see above).
bool HeroGivable(int skinId, bool levelLockApplies);
// The prize for the hero `line[start]` (see above); nothing (a zero prize) for an empty line.
HeroPrize ResolveHeroPrize(const std::vector<int>& line, size_t start, bool levelLockApplies);

}  // namespace Kelvane
