/*
 * Turns the loaded weapon asset into lookup tables and answers queries from them.
 * WeaponsData::Init sorts and checks a copy of the weapons, builds the tables by id and by
 * quality, installs them and then requests the prefab pools. The getters read those tables alone,
 * so they find nothing until Init has run. A failed lookup logs an error and returns a reference
 * to a static empty record, so callers never receive null. The sprite tables for bullet types and
 * abilities follow the same pattern, except that a missing sprite is an unlogged empty string.
 */
#include "data/WeaponsData.h"

#include <algorithm>
#include <cctype>

#include "data/DataAssets.h"
#include "platform/engine/Log.h"

namespace Kelvane {

// Works from quality alone and ignores the price field. A q4 or q5 weapon therefore gets a Hard
// price of 0, not a missing price.
Price WeaponData::GetHardPrice() const {
  int value = 0;
  switch (quality) {
    case Quality::q1: value = 5; break;
    case Quality::q2: value = 25; break;
    case Quality::q3: value = 100; break;
    default: break;
  }
  return Price{MoneyType::Hard, value};
}

// The lookup tables are not among the serialised fields, so the result needs Init before any
// getter is used.
std::shared_ptr<WeaponsData> WeaponsData::Load() { return LoadDataAsset<WeaponsData>("Data/WeaponsData"); }

void WeaponsData::Init(const PerksData* perks) {
  // Everything is built aside first: broken content stops start-up before anything changes.
  std::vector<WeaponData> sorted = Weapons;
  // Equal unlock levels keep their asset order, so every run sorts alike.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WeaponData& a, const WeaponData& b) { return a.levelLock < b.levelLock; });
  std::map<int, WeaponData> byId;
  std::map<Quality, std::vector<WeaponData>> byQuality;
  // Gives each quality value from 0 to q5 an entry, so a quality without weapons has an empty
  // list.
  for (int q = 0; q <= static_cast<int>(Quality::q5); ++q) byQuality[static_cast<Quality>(q)];
  for (WeaponData& w : sorted) {
    // Must come before byQuality is indexed below, since operator[] would silently add a key for a
    // quality outside the range.
    if (!QualityInRange(w.quality, Quality::q5))
      eng::Log::Fatal("WeaponsData: weapon " + std::to_string(w.id) + " has quality " + QualityName(w.quality) +
                      " outside q1..q5");
    // Resolved before the record is copied into byId and byQuality. The sorted list and the two
    // tables hold separate copies, so a later change to one does not reach the others.
    if (perks) ResolveStatsPerks(w.bonusStats, *perks, "Weapon " + std::to_string(w.id));
    if (!byId.emplace(w.id, w).second) eng::Log::Fatal("WeaponsData: weapon id " + std::to_string(w.id) + " occurs twice");
    byQuality[w.quality].push_back(w);
  }
  std::map<int, WeaponView> viewsById;
  for (const WeaponView& v : Views)
    if (!viewsById.emplace(v.id, v).second)
      eng::Log::Fatal("WeaponsData: weapon view id " + std::to_string(v.id) + " occurs twice");

  // The checks are done, so the new tables can replace the old ones. References handed out earlier
  // by the getters do not survive this.
  Weapons = std::move(sorted);
  weapons = std::move(byId);
  views = std::move(viewsById);
  itemsByQuality = std::move(byQuality);
  for (const WeaponView& v : Views) {
    DataPools::Make(v.prefab, 3);
    if (!v.bulletPrefab.empty()) DataPools::Make(v.bulletPrefab, 20);
  }
}

const WeaponData& WeaponsData::GetWeapon(int id) const {
  static const WeaponData empty{};
  auto it = weapons.find(id);
  if (it != weapons.end()) return it->second;
  eng::Log::Error("not found weapon data" + std::to_string(id));
  return empty;
}

const WeaponView& WeaponsData::GetView(int id) const {
  static const WeaponView empty{};
  auto it = views.find(id);
  if (it != views.end()) return it->second;
  eng::Log::Error("not found weapon view" + std::to_string(id));
  return empty;
}

const WeaponData& WeaponsData::GetRandomWeaponByQuality(Quality q, const RandomIndex& random) const {
  static const WeaponData empty{};
  auto it = itemsByQuality.find(q);
  if (it == itemsByQuality.end() || it->second.empty()) {
    eng::Log::Error("no weapons of quality " + QualityName(q));
    return empty;
  }
  const auto& list = it->second;
  int n = static_cast<int>(list.size());
  // The clamp keeps a faulty generator inside the list: with n = 4, a result of 4 becomes 3 and -1
  // becomes 0. Without a generator the first entry is taken, which has the lowest levelLock of its
  // quality.
  int i = random ? std::clamp(random(n), 0, n - 1) : 0;
  return list[static_cast<size_t>(i)];
}

namespace {
std::string lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// These spellings end up in localization keys, so TrippleCone gives "bullet_type_tripplecone";
// changing one changes the key.
const char* bulletTypeName(BulletType t) {
  switch (t) {
    case BulletType::None: return "None";
    case BulletType::DoubleTogether: return "DoubleTogether";
    case BulletType::DoubleOneByOne: return "DoubleOneByOne";
    case BulletType::TrippleCone: return "TrippleCone";
    case BulletType::TrippleRightLeft: return "TrippleRightLeft";
  }
  return "";
}

const char* abilityName(WeaponAbilityType t) {
  switch (t) {
    case WeaponAbilityType::BonusReward: return "BonusReward";
    case WeaponAbilityType::GoesThroughTheEnemies: return "GoesThroughTheEnemies";
    case WeaponAbilityType::SpeedBonus: return "SpeedBonus";
    case WeaponAbilityType::DistanceBonus: return "DistanceBonus";
    case WeaponAbilityType::PoisonAttack: return "PoisonAttack";
    case WeaponAbilityType::LiveChanceBonus: return "LiveChanceBonus";
    case WeaponAbilityType::CandyPoison: return "CandyPoison";
    case WeaponAbilityType::GiftToEveryone: return "GiftToEveryone";
  }
  return "";
}
}  // namespace

void BulletTypesData::Init() {
  // Cleared first so that a repeated Init leaves no entries from a longer, earlier list.
  bulletSprites.clear();
  for (size_t i = 0; i < bulletTypeSprites.size(); ++i)
    bulletSprites[static_cast<BulletType>(i)] = bulletTypeSprites[i];
}

std::string BulletTypesData::GetSprite(BulletType type) const {
  auto it = bulletSprites.find(type);
  return it == bulletSprites.end() ? std::string() : it->second;
}

std::string BulletTypesData::GetLocalization(BulletType type) { return "bullet_type_" + lower(bulletTypeName(type)); }

void WeaponAbilitiesData::Init() {
  abilitiesSpritesDic.clear();
  for (size_t i = 0; i < abilitiesSprites.size(); ++i)
    abilitiesSpritesDic[static_cast<WeaponAbilityType>(i)] = abilitiesSprites[i];
}

std::string WeaponAbilitiesData::GetSprite(WeaponAbilityType type) const {
  auto it = abilitiesSpritesDic.find(type);
  return it == abilitiesSpritesDic.end() ? std::string() : it->second;
}

std::string WeaponAbilitiesData::GetLocalization(WeaponAbilityType type) {
  return "ability_type_" + lower(abilityName(type));
}

}  // namespace Kelvane
