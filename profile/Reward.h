#pragma once
// Applying rewards to the player record: Reward::Take (declared with the record in
// data/DataCommon.h) is the one place that grants a reward of any type.
//
// What each type does:
// - MoneySoft, MoneyHard, MoneySoftByLevel (FinalNumber), Key1, Key2: AddMoney; popup.
// - SkinUnlock: the skin becomes current, then it is unlocked (notified only when new); popup.
// - WeaponUnlock: a new weapon item, worn at once; popup.
// - RandomWeapon / RandomHero: the fixed choice, or one drawn now among the first five cheap
//   low-quality candidates; a weapon item (not worn) / an unlocked and chosen skin; the popup
//   shows the concrete weapon or skin. An owned skin or no candidate grants nothing.
// - NoAds: the no-ads flag; always the popup of the "noads" product's second reward.
// - Offer: once the record is initialised, each reward of that offer, without popups.
// - Energy: only while energy is switched on.
// - EquipItem: a new catalogue item (number = kind, valueInt = record id), not worn; popup.
// - Miner: a new miner run from now; Vip: the VIP flag. Neither shows a popup.
// - Every other type does nothing.
// Data that break the rules (an item or product that does not exist) are logged as errors and
// grant nothing.
#include "data/DataCommon.h"

namespace Kelvane {

// Weapons a random weapon reward may give: table order, never ids 41 and 42, at most five.
inline constexpr int kRandomRewardCandidates = 5;
// Offers inside offers are taken to this depth; deeper ones (a cycle in the data) are refused.
inline constexpr int kMaxOfferNesting = 4;

}  // namespace Kelvane
