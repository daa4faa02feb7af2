/*
 * Spends the player's money on skins and item upgrades by editing balance and inventory directly
 * and notifying at the end. The upgrade does not call AddItemUpgradePoints or RemoveItem, because
 * each of them notifies at once, while the purchase is still half done.
 */
#include "profile/Purchases.h"

#include <algorithm>
#include <limits>

#include "profile/PlayerData.h"

namespace Kelvane::Purchases {
namespace {

// The balance field that holds money of that type (soft or hard only).
int64_t* walletOf(PlayerBalanceNew& b, MoneyType type) {
  switch (type) {
    case MoneyType::Soft: return &b.sm;
    case MoneyType::Hard: return &b.hm;
    default: return nullptr;
  }
}

}  // namespace

Result BuySkin(PlayerData& player, const Price& price, int skinId) {
  PlayerBalanceNew& b = player.NewBalance();
  int64_t* wallet = walletOf(b, price.priceType);
  // The wallet test must come before the balance is read, since other money types give a null
  // pointer. Even a free skin needs a soft or hard price type.
  if (!wallet || price.priceValue < 0 || player.HasSkin(skinId)) return Result::Refused;
  if (*wallet < price.priceValue) return Result::NotEnoughMoney;
  *wallet -= price.priceValue;
  b.Skins().push_back(skinId);
  b.SetCurrentSkin(skinId);
  player.CallOnChanged(PlayerDataField::Balance);
  return Result::Done;
}

Result BuyUpgrade(PlayerData& player, int64_t softPrice, int targetId, int points,
                  const std::vector<int>& consumedIds) {
  if (!player.Equipment || softPrice < 0 || points < 0) return Result::Refused;
  PlayerEquipment& eq = *player.Equipment;
  const int target = eq.GetItemIndex(targetId);
  if (target < 0) return Result::Refused;
  for (size_t k = 0; k < consumedIds.size(); ++k) {
    const int id = consumedIds[k];
    if (id == targetId || eq.IsEquipped(id) || eq.GetItemIndex(id) < 0) return Result::Refused;
    // Looks only at the ids before position k: for 4, 6, 4 the repeat is found at k = 2.
    if (std::find(consumedIds.begin(), consumedIds.begin() + static_cast<std::ptrdiff_t>(k), id) !=
        consumedIds.begin() + static_cast<std::ptrdiff_t>(k))
      return Result::Refused;
  }
  PlayerBalanceNew& b = player.NewBalance();
  if (b.sm < softPrice) return Result::NotEnoughMoney;

  b.sm -= softPrice;
  auto& entry = (*eq.itemsData)[static_cast<size_t>(target)];
  if (entry.size() < 4) entry.resize(4, 0);
  const int64_t sum = static_cast<int64_t>(entry[3]) + points;
  // Only the upper limit is needed, as negative points were refused above.
  entry[3] = static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
  // Each erase shifts the entries behind it, so the index is looked up again for every id. The
  // points are written before this loop because erasing can leave the entry reference pointing at
  // another item.
  for (int id : consumedIds) eq.itemsData->erase(eq.itemsData->begin() + eq.GetItemIndex(id));
  player.CallOnChanged(PlayerDataField::Balance);
  player.CallOnChanged(PlayerDataField::Equip);
  return Result::Done;
}

}  // namespace Kelvane::Purchases
