/*
 * Maps a reward to the sprite and the number that stand for it. Both are worked out from the
 * reward's type on each call and nothing is cached, so results follow the static data and the
 * player level of that moment.
 */
#include "ui/RewardView.h"

#include <algorithm>

#include "core/Core.h"
#include "data/Equipment.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "profile/PlayerData.h"

namespace Kelvane {

std::string RewardIcon(const Reward& reward) {
  const GameSettings* settings = Core::GameSettings.get();
  const GameData* game = Core::GameData.get();
  const WeaponsData* weapons = Core::WeaponsData.get();
  // Each case checks only the data source it reads, so a missing source blanks just the kinds that
  // depend on it.
  switch (reward.type) {
    case RewardType::MoneySoft:
    case RewardType::MoneySoftByLevel: return settings ? settings->Icons.SoftMoneyBig : std::string();
    case RewardType::MoneyHard: return settings ? settings->Icons.HardMoneyBig : std::string();
    case RewardType::SkinUnlock: return game ? game->GetIconBySkin(reward.valueInt) : std::string();
    case RewardType::WeaponUnlock: return weapons ? weapons->GetView(reward.valueInt).icon : std::string();
    case RewardType::MedKit: return settings ? settings->Icons.MedkitBig : std::string();
    case RewardType::Key1: return settings ? settings->Icons.Key1Icon : std::string();
    case RewardType::Key2: return settings ? settings->Icons.Key2Icon : std::string();
    case RewardType::Energy: return settings ? settings->Icons.Energy : std::string();
    case RewardType::EquipItem: {
      if (!game) return {};
      // For this kind `number` selects the item type and is not an amount; the lookup needs it
      // together with the id in `valueInt`.
      const EquipItemData* item =
          game->Equip.GetItem(reward.valueInt, static_cast<PlayerEquipmentItemType>(reward.number));
      return item ? item->icon : std::string();
    }
    default: return {};
  }
}

int64_t RewardFinalNumber(const Reward& reward, int playerLevel) {
  if (reward.type != RewardType::MoneySoftByLevel) return reward.number;
  // Level 7 gives 7 / 2 = 3, plus 1 = 4, so a number of 100 becomes 400. A negative level counts
  // as 0. The number is widened before the multiplication so the product cannot overflow an int.
  int64_t factor = std::min(std::max(playerLevel, 0) / 2, 9) + 1;
  return static_cast<int64_t>(reward.number) * factor;
}

int64_t RewardFinalNumber(const Reward& reward) {
  return RewardFinalNumber(reward, Core::Player.NewBalance().Level());
}

}  // namespace Kelvane
