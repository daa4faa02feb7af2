#pragma once
// The content asset ("Data/GameData"): skins and their bonus, player icons, levels, reward
// factors, bots and bot names, case settings, daily quests and daily-bonus rewards, bullet types,
// weapon abilities, perks, the campaign, the equipment catalogue, the trophy road and the store
// products. Read-only once Init has built its lookups.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/DataAssets.h"
#include "data/DataCommon.h"
#include "data/Equipment.h"
#include "data/PerksData.h"
#include "data/QuestsData.h"
#include "data/WeaponsData.h"
#include "data/WorldsData.h"

namespace Kelvane {

// A perk that comes with a skin. In data: {"perk": {"id": n}, "level": l}; resolved at Init.
struct SkinPerk {
  PerkData perk;
  int level = 0;
  KV_JSON(SkinPerk, perk, level)
};

struct SkinData {
  int id = 0;
  std::string prefab;  // character model template (pooled 3)
  std::string icon;    // sprite name
  Quality quality = Quality::q1;  // q1..q9
  int levelLock = 0;              // player level needed
  Price price;
  std::vector<SkinPerk> perks;
  std::string inAppProduct;  // store product id

  // "q3_12" for a q3 skin with id 12.
  std::string analyticsName() const { return QualityName(quality) + "_" + std::to_string(id); }
  std::string skinNameKey() const { return "skin_name_" + std::to_string(id); }
  // The skin's name through `translate`; "" without a translator (texts not loaded yet).
  std::string skinName(const std::function<std::string(const std::string&)>& translate) const {
    return translate ? translate(skinNameKey()) : std::string();
  }
  bool isFacebookItem() const { return id == 3; }
  // Hard price by quality: 5, 15, 35, 60, 100, 70, 80, 90, 100 for q1..q9; 0 otherwise.
  Price GetHardPrice() const;

  KV_JSON(SkinData, id, prefab, icon, quality, levelLock, price, perks, inAppProduct)
};

// Income bonus by number of owned skins: parallel ascending steps and bonuses.
struct SkinsBonusData {
  std::vector<int> skinsNumber;
  std::vector<float> incomeBonus;

  // The bonus of the highest step reached; the first bonus below the first step.
  float GetCurrentBonus(int currentSkinsNumber) const;
  // The next step's number; the last step itself at the last step.
  int GetNextSkinsNumber(int currentSkinsNumber) const;

  KV_JSON(SkinsBonusData, skinsNumber, incomeBonus)
};

struct PlayerIconData {
  int iconId = 0;
  std::string sprite;
  KV_JSON(PlayerIconData, iconId, sprite)
};

// Experience needed for each level from level 0 ("Data/Levels").
struct LevelsData {
  std::vector<int> expForLevel;
  // Beyond the table every level needs 500 more than the one before; an empty table 100000.
  int GetExpForLevel(int level) const;
  KV_JSON(LevelsData, expForLevel)
};

struct LevelUpReward {
  int level = 0;
  Reward reward;
  KV_JSON(LevelUpReward, level, reward)
};

struct GameRewardData {
  float expToSoftFactor = 0;
  int baseExpReward = 0;
  float killsFactor = 0, levelFactor = 0, timeFactor = 0;
  KV_JSON(GameRewardData, expToSoftFactor, baseExpReward, killsFactor, levelFactor, timeFactor)
};

struct GameplayData {
  float timeForComboKill = 0;
  int battleRoyaleModeUnlockLevel = 0;
  KV_JSON(GameplayData, timeForComboKill, battleRoyaleModeUnlockLevel)
};

struct SlotsData {
  std::vector<int> unlockLevels;
  KV_JSON(SlotsData, unlockLevels)
};

struct MedkitData {
  Price price;
  Reward adsReward, purchaseReward;
  float ReloadTime = 5;
  KV_JSON(MedkitData, price, adsReward, purchaseReward, ReloadTime)
};

// One free and one VIP reward for every arena of the whole campaign, taken by index.
struct TrophyRoadData {
  std::vector<Reward> freeRewards, vipRewards;
  // Logs whether each list holds one entry per arena of all leagues; changes nothing.
  void CheckRewardsNumber(const WorldsData& worlds) const;
  KV_JSON(TrophyRoadData, freeRewards, vipRewards)
};

// A random bot's skin, level and weapon.
struct BotData {
  int skinId = 0, level = 0, weapon = 0;
  KV_JSON(BotData, skinId, level, weapon)
};

struct BotSettings {
  std::vector<BotData> Bots;
  std::vector<int> available;  // scratch list of the random choice
  KV_JSON(BotSettings, Bots)
};

// Bot names by language ("Data/BotNames").
struct BotNames {
  std::vector<std::string> namesDefault, namesJP, namesKR;
  KV_JSON(BotNames, namesDefault, namesJP, namesKR)
};

enum class CaseRewardType : int { General = 0, Money = 1 };

// A reward with a weight and a range for its number.
struct CaseReward : Reward {
  int Weight = 0;
  int ValueMin = 0, ValueMax = 0;
  int Round = 0;  // 0, or the step the number is rounded down to
  int GetWeight() const { return Weight; }
  // A plain reward of the same type and value whose number is drawn from [ValueMin, ValueMax)
  // (ValueMin when the range is empty) and rounded down to a multiple of Round.
  Reward InitializeReward(const RandomIndex& random = GameRandom()) const;
  KV_JSON(CaseReward, type, number, valueInt, Weight, ValueMin, ValueMax, Round)
};

struct CaseSettings {
  Reward advSoftReawrd;  // (spelled so in the data)
  Reward advHardReward;
  double advSoftPeriod = 0, advSoftBigPeriod = 0, advHardPeriod = 0, advHardBigPeriod = 0;
  double freeCasePeriod = 0, advCasePeriod = 0;
  int advSoftNumber = 0, advHardNumber = 0, advCasesNumber = 0;
  std::vector<CaseReward> GeneralRewards, MoneyRewards, DailyCaseRewards;

  // One entry of DailyCaseRewards drawn by weight (as stored: its number is not drawn yet);
  // null when the list is empty. Nothing calls it yet.
  const CaseReward* GetDailyCaseReward(const RandomIndex& random = GameRandom()) const;
  KV_JSON(CaseSettings, advSoftReawrd, advHardReward, advSoftPeriod, advSoftBigPeriod, advHardPeriod, advHardBigPeriod,
          freeCasePeriod, advCasePeriod, advSoftNumber, advHardNumber, advCasesNumber, GeneralRewards, MoneyRewards,
          DailyCaseRewards)
};

enum class ProductType : int { Consumable = 0, NonConsumable = 1, Subscription = 2 };

struct AppStoreProduct {
  std::vector<Reward> rewards;
  std::string id;         // the game's product id
  std::string androidId;  // the Android store's id
  std::string iosId;
  ProductType productTypeIos = ProductType::Consumable;
  ProductType productTypeAndroid = ProductType::Consumable;

  const std::string& PlatformStoreId() const { return androidId; }
  ProductType productType() const { return productTypeAndroid; }

  KV_JSON(AppStoreProduct, rewards, id, androidId, iosId, productTypeIos, productTypeAndroid)
};

// Store products ("Data/AppStoreData").
struct AppStoreData {
  std::vector<AppStoreProduct> products;
  const AppStoreProduct* GetById(const std::string& id) const;
  // The product "winterpack" for id 1, nothing otherwise.
  const AppStoreProduct* GetOffer(int id) const;
  KV_JSON(AppStoreData, products)
};

// Weighted choice over weights: items of weight 0 or less are never chosen; when every weight
// is 0 or less the first item is. -1 for an empty list.
int ChooseWeightedIndex(const std::vector<int>& weights, const RandomIndex& random);

struct GameData {
  std::vector<SkinData> Skins;
  SkinsBonusData SkinsBonus;
  Kelvane::AppStoreData AppStoreData;
  std::vector<PlayerIconData> PlayerIcons;
  GameRewardData GameReward;
  LevelsData Levels;
  GameplayData Gameplay;
  BotSettings Bots;
  SlotsData Slots;
  Kelvane::CaseSettings CaseSettings;
  Kelvane::DailyQuestsData DailyQuestsData;
  MedkitData Medkits;
  Kelvane::BotNames BotNames;
  BulletTypesData BulletTypes;
  WeaponAbilitiesData WeaponAbilities;
  std::vector<Reward> DailyBonusRewards;
  PerksData Perks;
  Reward InstagramReward;
  WorldsData Worlds;
  EquipmentSettings Equip;
  TrophyRoadData TrophyRoad;

  // Built by Init.
  std::map<int, SkinData> skins;
  std::map<int, PlayerIconData> playerIcons;
  std::map<int, DailyQuestData> questsDaily;
  std::map<Quality, std::vector<SkinData>> skinsByQuality;  // q1..q9, asset order

  static std::shared_ptr<GameData> Load();  // "Data/GameData"

  // Reads the text assets "Data/Levels", "Data/AppStoreData", "Data/BotNames",
  // "Data/DailyQuestsData" and the perk table "Data/PerksData" from `text`, builds every lookup
  // from empty, asks for the skin model pools, reports scenes that `sceneExists` does not know
  // and checks the trophy road's length. Content that breaks its rules (missing or unparsable
  // assets, repeated skin, quest or icon ids, skin qualities outside q1..q9, perks that the table
  // lacks) stops start-up before anything is changed.
  void Init(const TextSource& text = ResourceText(), const SceneCheck& sceneExists = {});

  // The text of the text asset "Data/<path>", or nullopt.
  static std::optional<std::string> loadJson(const TextSource& text, const std::string& path);

  // Unknown id: logs "not found skin data<id>" and answers an empty record (id 0, no model).
  const SkinData& GetSkin(int id) const;
  std::string GetIconBySkin(int id) const { return GetSkin(id).icon; }
  // A uniformly random skin of quality q. A quality without skins is a caller's error:
  // logged, and answered with the empty record.
  const SkinData& GetRandomSkinByQuality(Quality q, const RandomIndex& random = GameRandom()) const;
  // The daily quest with that id; an unknown id is a caller's error: logged, nullptr.
  const DailyQuestData* GetDailyQuest(int id) const;
  const AppStoreProduct* GetAppStoreProductById(const std::string& id) const { return AppStoreData.GetById(id); }
  const AppStoreProduct* GetAppStoreProductByPlatformId(const std::string& platformId) const;
  // A weighted random case reward, made ready for use. A type without a reward table stops
  // with "NO REWARD FOR THE TYPE <type>".
  Reward GetRandomCaseReward(CaseRewardType type, const RandomIndex& random = GameRandom()) const;

  KV_JSON(GameData, Skins, SkinsBonus, AppStoreData, PlayerIcons, GameReward, Levels, Gameplay, Bots, Slots,
          CaseSettings, DailyQuestsData, Medkits, BotNames, BulletTypes, WeaponAbilities, DailyBonusRewards, Perks,
          InstagramReward, Worlds, Equip, TrophyRoad)
};

}  // namespace Kelvane
