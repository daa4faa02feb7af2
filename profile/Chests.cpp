/*
 * Picks what a chest contains and, as a separate step, gives it to the player. DrawChestItem
 * returns a fixed item for the earliest Key1 chests, and otherwise draws a quality by weight and
 * then an item from that quality's pool. GrantChestItem hands the item over and raises the
 * opened-chest count. Drawing reads that count but does not change it, so grant each chest before
 * drawing the next, or the same early entry is used again.
 */
#include "profile/Chests.h"

#include <string>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

// Chests of the first kind whose item is fixed; chests of the second kind drawn from the
// first-games table.
constexpr int64_t kFixedFirstChests1 = 3;
constexpr int64_t kFirstGamesChests2 = 4;

std::string keyName(MoneyType keyType) { return std::to_string(static_cast<int>(keyType)); }

std::optional<Quality> weightedQuality(ChestData& table, const char* what) {
  const ChestDropTypeByQuality* choice = WeightedRandomization::Choose(table.chances);
  if (!choice) {
    eng::Log::Error(std::string("the chest table ") + what + " for key " + keyName(table.keyType) +
                    " has no chances; nothing is drawn");
    return std::nullopt;
  }
  return choice->q;
}

// A key without a table gives q1, while a table without chances gives nullopt, which makes
// DrawChestItem return nothing.
std::optional<Quality> qualityFrom(std::vector<ChestData>& tables, MoneyType keyType, const char* what) {
  for (ChestData& t : tables)
    if (t.keyType == keyType) return weightedQuality(t, what);
  return Quality::q1;
}

}  // namespace

std::optional<Quality> ChestsData::GetRandomQualityForCase(MoneyType keyType) {
  // With a limit of 4, counts 0 to 3 use the first-games table, and the fifth chest is the first
  // to use the regular one.
  if (keyType == MoneyType::Key2 && Core::Player.NewBalance().Stats().Chest2Opened() < kFirstGamesChests2)
    return weightedQuality(chest2ForFirstGames, "for the first games");
  return qualityFrom(chests, keyType, "");
}

std::optional<Quality> ChestsData::GetRandomQualityForCasePreview(MoneyType keyType) {
  return qualityFrom(chestsPreviews, keyType, "preview");
}

EquipItemContainer ChestsData::GetRandomItemByQuality(Quality q) const {
  // Steps down to lower qualities when a pool is missing or empty, and never up. If no pool has
  // items, the container comes back empty.
  for (int k = static_cast<int>(q); k >= 0; --k) {
    auto it = itemsByQuality.find(static_cast<Quality>(k));
    if (it == itemsByQuality.end() || it->second.empty()) continue;
    const auto& pool = it->second;
    return pool[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(pool.size())))];
  }
  return {};
}

std::optional<EquipItemContainer> ChestsData::DrawChestItem(MoneyType keyType) {
  const int64_t opened1 = Core::Player.NewBalance().Stats().Chest1Opened();
  if (keyType == MoneyType::Key1 && opened1 >= 0 && opened1 < kFixedFirstChests1) {
    const auto index = static_cast<size_t>(opened1);
    if (index < FirstRewardsForChest1.size()) {
      const PlayerEquipmentItem& fixed = FirstRewardsForChest1[index];
      EquipItemContainer out;
      if (fixed.t == PlayerEquipmentItemType::w) {
        if (Core::WeaponsData) {
          const WeaponData& w = Core::WeaponsData->GetWeapon(fixed.c);  // logs an unknown id
          // The returned weapon is copied only if its id matches, so an unknown id leaves the
          // container empty.
          if (w.id == fixed.c) out.weapon = w;
        }
      } else if (Core::GameData) {
        if (const EquipItemData* e = Core::GameData->Equip.GetItem(fixed.c, fixed.t)) out.equipItem = *e;
        else eng::Log::Error("not found equipment item " + std::to_string(fixed.c) + " for the first chests");
      }
      // Returned even when the lookup failed: an empty container does not fall back to a random
      // draw, and GrantChestItem replaces it with another reward.
      return out;
    }
    eng::Log::Error("the fixed items of the first chests lack entry " + std::to_string(index) +
                    "; the chest is drawn at random");
  }
  auto quality = GetRandomQualityForCase(keyType);
  if (!quality) return std::nullopt;
  return GetRandomItemByQuality(*quality);
}

void ChestsData::GrantChestItem(MoneyType keyType, const EquipItemContainer& item) {
  PlayerData& p = Core::Player;
  if (!p.Equipment) p.Equipment.emplace();
  if (item.weapon) {
    p.Equipment->AddWeapon(item.weapon->id);
  } else if (item.equipItem) {
    p.Equipment->AddItem(*item.equipItem);
  } else if (Core::GameData) {
    // An empty container gives this reward instead of an item.
    Core::GameData->CaseSettings.advHardReward.Take(false, "open_case");
  }
  // Counted whichever branch ran, so an empty draw also moves the player on to the next early
  // chest.
  p.NewBalance().Stats().AddOpenedChest(keyType);
}

}  // namespace Kelvane
