/*
 * Answers questions about the perk table: which value a level gives, which record belongs to an id
 * or type, and which perk a match offers next. Init turns the loaded Perks list into two lookup
 * maps, so GetPerk finds nothing until it has run. GetRandomPerk reads the list itself, splits the
 * eligible perks into fresh and already drawn ones, and makes one weighted draw.
 */
#include "data/PerksData.h"

#include <algorithm>

#include "core/Utils.h"
#include "match/PerksProgress.h"
#include "platform/engine/Log.h"

namespace Kelvane {

float NeutralPerkValue(PerkType type) {
  switch (type) {
    case PerkType::ThrowDistance:
    case PerkType::BulletSpeed:
    case PerkType::ReloadSpeed:
    case PerkType::BulletSize:
    case PerkType::MaxHealth:
    case PerkType::Damage:
    case PerkType::Explosion:
    case PerkType::BonusGold:
    case PerkType::BonusExp:
    case PerkType::BonusInGameExp:
    case PerkType::LowerDamageFromWeapons:
    case PerkType::LowerDamageFromPunches:
    case PerkType::LowerDamageFromTraps:
    case PerkType::LowerDamageFromPoison:
      return 1.0f;
    default:
      return 0.0f;
  }
}

// With four entries, index 7 reads entry 3 and index -1 reads entry 0. The empty test must come
// first: an empty table would make `last` -1, and std::clamp requires an upper bound that is not
// below the lower one.
float PerkData::ValueByUpgradeFloat(int upgradeIndex) const {
  if (upgrades.empty()) return 0.0f;
  int last = static_cast<int>(upgrades.size()) - 1;
  return upgrades[static_cast<size_t>(std::clamp(upgradeIndex, 0, last))];
}

// The maps hold copies, so a later change to Perks shows up in GetPerk only after another Init,
// which also invalidates the pointers GetPerk gave out before.
void PerksData::Init() {
  std::map<PerkType, PerkData> byType;
  std::map<int, PerkData> byId;
  for (const PerkData& perk : Perks) {
    if (!byType.emplace(perk.type, perk).second)
      eng::Log::Fatal("PerksData: perk type " + std::to_string(static_cast<int>(perk.type)) + " occurs twice");
    if (!byId.emplace(perk.id, perk).second)
      eng::Log::Fatal("PerksData: perk id " + std::to_string(perk.id) + " occurs twice");
  }
  PerksDic = std::move(byType);
  PerksIdsDic = std::move(byId);
  availablePerks.clear();
  exceptedPerks.clear();
}

const PerkData* PerksData::GetPerk(int id) const {
  auto it = PerksIdsDic.find(id);
  return it == PerksIdsDic.end() ? nullptr : &it->second;
}

const PerkData* PerksData::GetPerk(PerkType type) const {
  auto it = PerksDic.find(type);
  return it == PerksDic.end() ? nullptr : &it->second;
}

bool PerksData::exceptPerksOkay(const PerkData& perk, const std::vector<const PerkData*>& exceptPerks) {
  for (const PerkData* e : exceptPerks)
    if (e && e->type == perk.type) return false;
  return true;
}

// Both lists are scratch space overwritten by every call, while the result is a copy and stays
// valid afterwards.
PerkData PerksData::GetRandomPerk(const PerksProgress& progress, const std::vector<const PerkData*>& exceptPerks) const {
  availablePerks.clear();
  exceptedPerks.clear();
  auto has = [&](PerkType t) { return progress.GetPerkLevel(t) > 0; };
  for (const PerkData& perk : Perks) {
    if (!perk.availableInGame || progress.gameLevel < perk.minLevel) continue;
    if (progress.GetPerkLevel(perk.type) >= static_cast<int>(perk.upgrades.size())) continue;  // fully upgraded
    // Exclusive pairs: penetration or rebound, never both.
    if (perk.type == PerkType::BulletObstaclesPenetration && has(PerkType::BulletObstaclesRebound)) continue;
    if (perk.type == PerkType::BulletObstaclesRebound && has(PerkType::BulletObstaclesPenetration)) continue;
    if (perk.type == PerkType::BulletPlayersPenetration && has(PerkType::BulletPlayerRebound)) continue;
    if (perk.type == PerkType::BulletPlayerRebound && has(PerkType::BulletPlayersPenetration)) continue;
    (exceptPerksOkay(perk, exceptPerks) ? availablePerks : exceptedPerks).push_back(perk);
  }
  // Everything offerable was drawn already: one of those may come again.
  if (availablePerks.empty()) availablePerks.swap(exceptedPerks);
  const PerkData* chosen = WeightedRandomization::Choose(availablePerks);
  return chosen ? *chosen : DefaultPerk;
}

}  // namespace Kelvane
