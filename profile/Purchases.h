#pragma once
// Purchases that are one change of the player record: the money leaves the balance and what it
// buys arrives before anything is told, so no listener and no save ever sees a payment without
// its goods (or goods without their payment). Only then is each part of the record that changed
// notified (CallOnChanged), Balance first, then Equip.
//
// Each purchase checks everything first and changes nothing when it is refused.
#include <cstdint>
#include <vector>

#include "data/DataCommon.h"

namespace Kelvane {

class PlayerData;

namespace Purchases {

// The outcome of a purchase.
enum class Result {
  Done,
  NotEnoughMoney,  // the balance is below the price (nothing changed)
  Refused,         // the purchase does not apply (nothing changed; see each purchase)
};

// Buys skin `skinId` for `price` (soft or hard money; a price of 0 is a free unlock): the skin
// joins the owned skins and becomes the current skin. Refused when the skin is owned already or
// the price is of another money type or negative.
Result BuySkin(PlayerData& player, const Price& price, int skinId);

// The forge: pays `softPrice` soft money, adds `points` upgrade points to the inventory entry
// `targetId` and removes the entries `consumedIds` (the items melted down). Refused when the
// target is missing, a consumed entry is missing, worn, the target itself or listed twice, or
// when the price or the points are negative.
Result BuyUpgrade(PlayerData& player, int64_t softPrice, int targetId, int points,
                  const std::vector<int>& consumedIds);

}  // namespace Purchases
}  // namespace Kelvane
