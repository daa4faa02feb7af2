/*
 * Holds a character's perk levels and turns them into multipliers, experience targets, maximum
 * health and display text. The constructor enters each type of the perk table at level 0, and
 * Upgrade ignores a type without an entry. Upgrades, random ones included, pass through Upgrade,
 * while CopyFrom writes the levels itself. AddExp takes its thresholds from targetExp, which reads
 * the mode and world from GameCore, so the same record can need a different amount in another
 * match.
 */
#include "match/PerksProgress.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/Core.h"
#include "data/GameData.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "platform/math/Mathf.h"

namespace Kelvane {

namespace {
// The returned pointer addresses the Perks member but shares ownership of the whole game data, so
// a record's table stays valid even if Core::GameData is replaced.
std::shared_ptr<const PerksData> gameTable() {
  if (Core::GameData) return std::shared_ptr<const PerksData>(Core::GameData, &Core::GameData->Perks);
  static const auto empty = std::make_shared<const PerksData>();
  return empty;
}

std::string percent(double v) { return std::to_string(eng::RoundHalfEven(v)) + "%"; }

std::string shortest(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

PerksProgress::PerksProgress(std::shared_ptr<CharConfig> config, std::shared_ptr<const PerksData> table)
    : charConfig(config ? std::move(config) : std::make_shared<CharConfig>()),
      table_(table ? std::move(table) : gameTable()) {
  for (const PerkData& p : table_->Perks) progress[p.type] = 0;
  totalLevel = 0;
  health = maxHealth = charConfig->baseHealth;
  updateCachedValues();
}

int PerksProgress::GetPerkLevel(PerkType t) const {
  auto it = progress.find(t);
  return it == progress.end() ? 0 : it->second;
}

float PerksProgress::GetPerkValue(PerkType t) const {
  auto it = progress.find(t);
  if (it == progress.end()) return 0;
  const PerkData* perk = table_->GetPerk(t);
  return perk ? perk->ValueByUpgradeFloat(it->second) : 0.0f;
}

float PerksProgress::GetPerkValueFactor(PerkType t) const {
  auto it = progress.find(t);
  if (it == progress.end()) return 0;
  const PerkData* perk = table_->GetPerk(t);
  if (!perk) return 0;
  float factor = 1;
  // Level 0 already takes entry 0. With entries 1, 1.2 and 1.5, level 2 gives 1.8, while
  // GetPerkValue gives 1.5.
  for (int i = 0; i <= it->second; ++i) factor *= perk->ValueByUpgradeFloat(i);
  return factor;
}

void PerksProgress::Upgrade(PerkType t) {
  auto it = progress.find(t);
  if (it == progress.end()) return;
  const int level = ++it->second;
  ++totalLevel;
  // Refreshed before the event, so that listeners already read the new reload value.
  updateCachedValues();
  onUpgraded.Invoke(t, level);
}

void PerksProgress::AddRandomPerk() { Upgrade(table_->GetRandomPerk(*this, {}).type); }

void PerksProgress::levelUpWithRandomPerk() {
  ++gameLevel;
  AddRandomPerk();
}

void PerksProgress::SetGameLevel(int level) {
  while (gameLevel < level) {
    ++gameLevel;
    AddRandomPerk();
  }
}

int PerksProgress::targetExp() const {
  const float level = static_cast<float>(gameLevel);
  float target;
  const WorldData* world = GameCore::MatchWorld();
  if (GameCore::TargetGameMode == Kelvane::GameMode::Arena && world) {
    if (world->expModificator <= 0) {
      static bool reported = false;
      if (!reported) eng::Log::Error("World " + std::to_string(world->id) + ": expModificator must be above 0");
      reported = true;
    }
    target = 100.0f + std::pow(level, world->expModificator) * 50.0f;
  } else if (GameCore::TargetGameMode == Kelvane::GameMode::BattleRoyale ||
             GameCore::TargetGameMode == Kelvane::GameMode::Arena) {
    // Arena also lands here while there is no match world. Level 4 gives 100 + 2 x 50 = 200.
    target = 100.0f + std::sqrt(level) * 50.0f;
  } else {
    target = 100.0f + std::pow(level, 0.8f) * 50.0f;
  }
  // A broken curve (an exponent of 0 or less) must still let the level loop end.
  if (!std::isfinite(target) || target < 1) return 1;
  return std::max(1, eng::RoundHalfEvenToInt(target));
}

int PerksProgress::AddExp(int exp, bool isBot) {
  // Only Arena matches (with their world data) give match experience.
  if (!GameCore::MatchWorld()) return 0;
  // In the tutorial, a gain that would reach the next level is dropped whole, not trimmed: at 90
  // of 100, a gain of 10 leaves 90.
  if (!isBot && GameCore::TutorialGame && gameExp + exp >= targetExp()) exp = 0;
  // The perk value is a multiplier and the product is truncated: 1.5 x 5 adds 7. A table without
  // BonusInGameExp gives 0, so nothing is added.
  gameExp += eng::TruncateToInt(GetPerkValue(PerkType::BonusInGameExp) * static_cast<float>(exp));
  int levels = 0;
  // The target is read again after each level because it depends on gameLevel. With an exponent of
  // 1, a gain of 260 from level 0 pays 100 and then 150, leaving level 2 with 10 experience.
  for (int target = targetExp(); gameExp >= target; target = targetExp()) {
    gameExp -= target;
    ++gameLevel;
    ++levels;
    // The level is already raised here, so levelUpWithRandomPerk would count it twice.
    if (isBot) AddRandomPerk();
  }
  return levels;
}

void PerksProgress::updateMaxHealth() {
  const float base = static_cast<float>(charConfig->baseHealth + 10 * static_cast<int64_t>(gameLevel));
  // With a base health of 100, match level 2 and perk level 1, this is 1.25 x 120 = 150.
  const int64_t newMax =
      eng::TruncateToward0(std::pow(1.25f, static_cast<float>(GetPerkLevel(PerkType::MaxHealth))) * base);
  if (maxHealth <= 0) {
    // No fraction to keep: full health at the new maximum.
    health = newMax;
  } else {
    // Needs the old maxHealth, so it must run before the assignment below: 60 of 120 becomes 75 of
    // 150. Health 0 stays 0, so a dead character is not revived.
    health = eng::TruncateToward0(static_cast<float>(health) / static_cast<float>(maxHealth) * static_cast<float>(newMax));
  }
  maxHealth = newMax;
}

void PerksProgress::CopyFrom(const PerksProgress& from) {
  health = from.health;
  maxHealth = from.maxHealth;
  gameExp = from.gameExp;
  gameLevel = from.gameLevel;
  adsRespawnTaken = from.adsRespawnTaken;
  hardRespawnsTaken = from.hardRespawnsTaken;
  // Types missing from the source keep their level here. The event is raised for level 0 too, so a
  // listener also hears of perks that were never upgraded.
  for (const auto& [type, level] : from.progress) {
    progress[type] = level;
    onUpgraded.Invoke(type, level);
  }
  updateCachedValues();
}

std::string PerksProgress::GetValueForUI(PerkType perk, const Character* forChar) const {
  const int p = static_cast<int>(perk);
  if (p <= 0 || p > 30) return {};
  const float value = GetPerkValue(perk);
  const int level = GetPerkLevel(perk);
  switch (perk) {
    // A smaller value shows as a higher percentage: 0.8 reads "120%".
    case PerkType::ReloadSpeed: return percent((2.0f - value) * 100.0f);
    case PerkType::MoveSpeed: {
      const float configured = forChar && forChar->charConfigs ? forChar->charConfigs->moveSpeed : 0.0f;
      return std::to_string(eng::RoundHalfEven(value * 100.0f + configured * 100.0f));
    }
    case PerkType::Removed1:
    case PerkType::BulletPlayersPenetration:
    case PerkType::BulletObstaclesPenetration:
    case PerkType::BulletPlayerRebound:
    case PerkType::BulletObstaclesRebound:
    case PerkType::BulletWithAimAssist:
    case PerkType::BulletElectric: return {};
    case PerkType::ExtraBullet: return std::to_string(level + 1);
    case PerkType::BulletPoison:
    case PerkType::Punch: return std::to_string(eng::TruncateToward0(value));
    // Repeats the 1.25 power of updateMaxHealth, so the two must change together; level 2 shows
    // "156%".
    case PerkType::MaxHealth: return percent(std::pow(1.25f, static_cast<float>(level)) * 100.0f);
    case PerkType::Damage: return percent(GetPerkValueFactor(perk) * 100.0f);
    case PerkType::RotatingWeapon1: return std::to_string(level);
    case PerkType::HealOverTime: return shortest(value);
    default: return percent(value * 100.0f);
  }
}

}  // namespace Kelvane
