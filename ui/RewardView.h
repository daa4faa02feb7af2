#pragma once
// How a reward looks on screen: its big icon and the number it shows.
#include <cstdint>
#include <string>

#include "data/DataCommon.h"

namespace Kelvane {

// The sprite of a reward: the icon set's big coin for soft money (also by level), big gem for
// hard money, the skin's icon, the weapon look's icon, the big medkit, the key icons, the
// energy icon, the catalogue item's icon; "" for every other kind (and before the static data
// are loaded).
std::string RewardIcon(const Reward& reward);
// The amount a reward pays: for soft money by level, number x (min(level / 2, 9) + 1) with
// integer division (x1 at levels 0 and 1, x10 from level 18); `number` for every other kind.
int64_t RewardFinalNumber(const Reward& reward, int playerLevel);
// The same with the player's current level.
int64_t RewardFinalNumber(const Reward& reward);

}  // namespace Kelvane
