#pragma once
// The weapon catalogue ("Data/WeaponsData"): weapon records, their looks, and the two small
// picture tables of bullet types and weapon abilities.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/DataCommon.h"
#include "data/Equipment.h"

namespace Kelvane {

// One weapon; also the static record of weapon items.
struct WeaponData {
  int id = 0;
  Price price;
  Quality quality = Quality::q1;  // q1..q5
  float rotationSpeed = 700;      // spin of the thrown weapon, degrees per second
  StatsContainer bonusStats;
  EquipUpgradeData equipUpgrades;
  int levelLock = 0;  // player level needed

  std::string itemName() const { return "equip_weapon_name_" + std::to_string(id); }
  std::string analyticsName() const { return QualityName(quality) + "_" + std::to_string(id); }
  bool LevelLocked(int playerLevel) const { return playerLevel < levelLock; }
  // 5 for q1, 25 for q2, 100 for q3, 0 otherwise.
  Price GetHardPrice() const;

  KV_JSON(WeaponData, id, price, quality, rotationSpeed, bonusStats, equipUpgrades, levelLock)
};

// The look of a weapon: models by template name, placements, icon and sounds.
struct WeaponView {
  int id = 0;
  DataVector3 defScale{1, 1, 1};
  DataVector3 defPosition, defRotation;  // placement in the character's hand
  DataVector3 lobbyPosition, lobbyRotation;
  DataVector3 shopPosition, shopRotation;
  std::string icon;          // sprite name
  std::string prefab;        // held model template (pooled 3)
  std::string bulletPrefab;  // thrown projectile template (pooled 20); may be empty
  EquipUpgradeData upgrades;
  std::string shotAudio, hitBodyAudio, hitGroundAudio;  // sound clip names

  KV_JSON(WeaponView, id, defScale, defPosition, defRotation, lobbyPosition, lobbyRotation, shopPosition,
          shopRotation, icon, prefab, bulletPrefab, upgrades, shotAudio, hitBodyAudio, hitGroundAudio)
};

struct WeaponsData {
  float baseBulletTravelDistance = 0;  // metres a thrown weapon flies before perks
  std::vector<WeaponData> Weapons;     // sorted by levelLock by Init
  std::vector<WeaponView> Views;

  // Built by Init.
  std::map<int, WeaponData> weapons;
  std::map<int, WeaponView> views;
  std::map<Quality, std::vector<WeaponData>> itemsByQuality;  // q1..q5

  static std::shared_ptr<WeaponsData> Load();  // "Data/WeaponsData"

  // Sorts the weapons by unlock level, rebuilds the lookups and asks for the model and
  // projectile pools. Repeated weapon or view ids and qualities outside q1..q5 stop start-up.
  // With a perk table, the weapons' perk references are resolved against it.
  void Init(const PerksData* perks = nullptr);

  // Unknown id: logs "not found weapon data<id>" and answers an empty record (id 0).
  const WeaponData& GetWeapon(int id) const;
  // Unknown id: logs "not found weapon view<id>" and answers an empty record.
  const WeaponView& GetView(int id) const;
  // A uniformly random weapon of quality q (q1..q5). A quality without weapons is a caller's
  // error: logged, and answered with the empty record.
  const WeaponData& GetRandomWeaponByQuality(Quality q, const RandomIndex& random = GameRandom()) const;

  KV_JSON(WeaponsData, baseBulletTravelDistance, Weapons, Views)
};

enum class BulletType : int { None = 0, DoubleTogether = 1, DoubleOneByOne = 2, TrippleCone = 3, TrippleRightLeft = 4 };

struct BulletTypesData {
  std::vector<std::string> bulletTypeSprites;        // entry i for BulletType i
  std::map<BulletType, std::string> bulletSprites;  // built by Init

  void Init();
  std::string GetSprite(BulletType type) const;  // empty when the table has none
  static std::string GetLocalization(BulletType type);  // "bullet_type_<name in lower case>"

  KV_JSON(BulletTypesData, bulletTypeSprites)
};

enum class WeaponAbilityType : int {
  BonusReward = 0,
  GoesThroughTheEnemies = 1,
  SpeedBonus = 2,
  DistanceBonus = 3,
  PoisonAttack = 4,
  LiveChanceBonus = 5,
  CandyPoison = 6,
  GiftToEveryone = 7,
};

struct WeaponAbility {
  WeaponAbilityType abilityType = WeaponAbilityType::BonusReward;
  float bonusValue = 0;
  KV_JSON(WeaponAbility, abilityType, bonusValue)
};

struct WeaponAbilitiesData {
  std::vector<std::string> abilitiesSprites;                    // entry i for WeaponAbilityType i
  std::map<WeaponAbilityType, std::string> abilitiesSpritesDic;  // built by Init

  void Init();
  std::string GetSprite(WeaponAbilityType type) const;
  static std::string GetLocalization(WeaponAbilityType type);  // "ability_type_<name in lower case>"

  KV_JSON(WeaponAbilitiesData, abilitiesSprites)
};

}  // namespace Kelvane
