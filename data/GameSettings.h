#pragma once
// The tuning asset ("Data/GameSettings"): store links, camera, control, icons, audio,
// colours, bot counts, match templates, kill effects, arena bots, offers, chests, energy, miner.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DataCommon.h"
#include "data/Equipment.h"
#include "data/PerksData.h"
#include "data/QuestsData.h"
#include "data/WeaponsData.h"

namespace Kelvane {

struct CameraSettings {
  float cameraZDef = -2.2f;
  float cameraZScope = -1.5f;
  float cameraFowDef = 50;
  float cameraFowScope = 25;
  float cameraFowSniperScope = 10;
  float cameraZSniperScope = 0.9f;
  float minVerticleAngle = -50;
  float maxVerticleAngle = 50;
  float inputFactor = 15000;
  float scopingFactor = 0.2f;
  float cameraZColliding = 0.5f;
  float cameraCollidingWaiting = 1;
  float collidingSpeed = 5;
  KV_JSON(CameraSettings, cameraZDef, cameraZScope, cameraFowDef, cameraFowScope, cameraFowSniperScope,
          cameraZSniperScope, minVerticleAngle, maxVerticleAngle, inputFactor, scopingFactor, cameraZColliding,
          cameraCollidingWaiting, collidingSpeed)
};

struct ControlSettings {
  float inputMoveClamp = 0.5f;
  KV_JSON(ControlSettings, inputMoveClamp)
};

// Match timing, seconds.
struct NetworkSettings {
  float waitForPlayersTime = 10;
  float gameTime = 120;
  KV_JSON(NetworkSettings, waitForPlayersTime, gameTime)
};

struct QuestIconData {
  QuestType type = QuestType::q_make_n_throws;
  std::string icon;
  KV_JSON(QuestIconData, type, icon)
};

struct WorldIconData {
  int worldId = 0;
  std::string icon;
  KV_JSON(WorldIconData, worldId, icon)
};

// The icon set of the interface (sprite names) and the five quality colours.
struct UIIcons {
  std::string SoftMoneySmall, SoftMoneyBig, HardMoneySmall, HardMoneyBig, MedkitBig;
  std::string q1Bg, q2Bg, q3Bg, q4Bg, q5Bg;
  DataColor Quality1Color, Quality2Color, Quality3Color, Quality4Color, Quality5Color;
  std::vector<std::string> leaguesBg;  // by league
  std::string EmptyInventoryCell, ChestClosed, ChestOpened;
  std::vector<QuestIconData> QuestIcons;
  std::vector<WorldIconData> WorldsIcons;
  std::string Key1Icon, Key2Icon, Energy;

  std::map<QuestType, std::string> questIcons;  // built by Init

  // Builds the quest-icon lookup; a quest kind listed twice stops start-up.
  void Init();
  // Empty when the kind / world has no icon.
  std::string GetQuestIcon(QuestType type) const;
  std::string GetWorldIcon(int worldId) const;
  // q1Bg..q5Bg for q1..q5, q4Bg for q6..q9, empty otherwise.
  std::string GetBackgroundByQuality(Quality q) const;
  // Small money icons by reward kind; empty for kinds without one.
  std::string GetMoneyIcon(RewardType type) const;

  KV_JSON(UIIcons, SoftMoneySmall, SoftMoneyBig, HardMoneySmall, HardMoneyBig, MedkitBig, q1Bg, q2Bg, q3Bg, q4Bg,
          q5Bg, Quality1Color, Quality2Color, Quality3Color, Quality4Color, Quality5Color, leaguesBg,
          EmptyInventoryCell, ChestClosed, ChestOpened, QuestIcons, WorldsIcons, Key1Icon, Key2Icon, Energy)
};

// Sound clip names. MatchClips: the match music (none: the match is played without music).
struct AudioSettings {
  std::vector<std::string> LobbyClips, MatchClips, Clicks, PopupShow, PopupHide;
  std::string WeaponChoose, Upgrade, Reward, ClickPlay, LevelUp, PoisonHit, CandyPoisonHit, ChestOpen, ChestShow,
      CollectGem, AddExp;
  std::vector<std::string> Punches, HitSounds;
  std::string Death, Respawn;
  KV_JSON(AudioSettings, LobbyClips, MatchClips, Clicks, PopupShow, PopupHide, WeaponChoose, Upgrade, Reward, ClickPlay, LevelUp,
          PoisonHit, CandyPoisonHit, ChestOpen, ChestShow, CollectGem, AddExp, Punches, HitSounds, Death, Respawn)
};

struct ColorsSettings {
  DataColor ReloadingProgressBarActive, ReloadingProgressBarUnactive;
  KV_JSON(ColorsSettings, ReloadingProgressBarActive, ReloadingProgressBarUnactive)
};

// How many bots a match starts with.
struct BotsSettings {
  int BotsNumber = 0;
  int BotsNumberTutorial = 0;
  int BotsNumberBattleRoyale = 0;
  KV_JSON(BotsSettings, BotsNumber, BotsNumberTutorial, BotsNumberBattleRoyale)
};

// Object templates of the match, by name.
struct PrefabSettings {
  std::vector<std::string> pointPrefabs;
  std::string gemPickUpFX;
  std::string healthItem;
  std::vector<std::string> weaponLevelEffects;  // one per Damage perk level
  std::vector<std::string> punchEffects;
  std::string rotatingWeapon;
  std::vector<std::string> explosions;
  std::string quadPowerUpEffect;
  std::string PlayerPrefab;
  std::string BotPrefab;

  // weaponLevelEffects[level held within the list]; empty when the list is.
  const std::string& GetWeaponEffectByLevel(int level) const;
  // Uniformly random entries; empty when the list is.
  std::string GetPunchEffect(const RandomIndex& random = GameRandom()) const;
  std::string GetExplosionEffect(const RandomIndex& random = GameRandom()) const;

  KV_JSON(PrefabSettings, pointPrefabs, gemPickUpFX, healthItem, weaponLevelEffects, punchEffects, rotatingWeapon,
          explosions, quadPowerUpEffect, PlayerPrefab, BotPrefab)
};

// Kill effects shown in the match.
enum class EffectType : int { DoubleKill = 0, TripleKill = 1, Butcher = 2, Bullseye = 3, Poison = 4, MegaKill = 5 };
inline constexpr int kEffectTypeCount = 6;

struct EffectColors {
  EffectType type = EffectType::DoubleKill;
  DataColor color;
  KV_JSON(EffectColors, type, color)
};

struct KillEffectSettings {
  std::vector<EffectColors> colors;
  // Built by Init.
  std::map<EffectType, DataColor> colorsDic;
  std::map<EffectType, std::string> effectKeys;

  // Fills both lookups; a type with two colours stops start-up.
  void Init();
  // The text key of a kill effect. Poison has none: asking for it is logged and gives "".
  std::string GetKey(EffectType type) const;
  // The colour given for the type; a type without one is logged and gives white.
  eng::Color GetColor(EffectType type) const;

  KV_JSON(KillEffectSettings, colors)
};

// One arena roster entry of the bots' brains.
struct ArenaBot {
  int startLevel = 0;
  int skillMinLevel = 0;
  int skillMaxLevel = 0;
  KV_JSON(ArenaBot, startLevel, skillMinLevel, skillMaxLevel)
};

// The rosters of one league, for the arenas of its first to fifth world.
struct LeagueBotSettings {
  std::vector<ArenaBot> World1Bots, World2Bots, World3Bots, World4Bots, World5Bots;
  // World2Bots..World5Bots for world ids 2..5, World1Bots for any other id.
  const std::vector<ArenaBot>& GetBotsForWorld(int worldId) const;
  KV_JSON(LeagueBotSettings, World1Bots, World2Bots, World3Bots, World4Bots, World5Bots)
};

struct ArenaBotSettings {
  std::vector<LeagueBotSettings> leagues;

  void Init() {}
  // League `index` held within the leagues that exist; nullptr when there are none.
  const LeagueBotSettings* GetLeague(int index) const;
  // The roster of a world in league `league`; empty when there are no leagues.
  const std::vector<ArenaBot>& GetBotsForWorld(int league, int worldId) const;
  // Roster entry `arenaIndex`, or entry 0 when the index is outside the roster; a default
  // entry when the roster is empty.
  ArenaBot GetBotForArena(int league, int worldId, int arenaIndex) const;

  KV_JSON(ArenaBotSettings, leagues)
};

// An offer: its rewards, the store product it stands for, its locks and its lifetime.
struct OfferData {
  int id = 0;
  std::vector<Reward> rewards;
  std::string productId;
  int levelLock = 0;
  int worldLock = 0;
  int64_t secondsTimer = 0;

  // The offer's clock and visibility (services/Offers.cpp): the start time in UTC ticks (now
  // when none is stored; stored only when asked to create it), the ticks left, whether it may
  // be shown now, and the mark of its one automatic opening.
  int64_t GetOfferStartTime(bool createStartTimeIfNotExist) const;
  int64_t GetTimeLeft(bool createStartTimeIfNotExist) const;
  bool CanBeShown() const;
  bool IsShownAgressive() const;
  void SetShownAgressive(bool value) const;

  KV_JSON(OfferData, id, rewards, productId, levelLock, worldLock, secondsTimer)
};

struct OffersData {
  std::vector<OfferData> all;
  const OfferData* GetOffer(int id) const;
  bool HasOfferWithProduct(const std::string& productId) const;
  KV_JSON(OffersData, all)
};

struct ChestDropTypeByQuality {
  Quality q = Quality::q1;
  int chance = 0;  // weight
  int GetWeight() const { return chance; }
  KV_JSON(ChestDropTypeByQuality, q, chance)
};

struct ChestData {
  MoneyType keyType = MoneyType::Key1;
  std::vector<ChestDropTypeByQuality> chances;
  KV_JSON(ChestData, keyType, chances)
};

// The result of an item draw: a weapon or a catalogue item (at most one of them).
struct EquipItemContainer {
  std::optional<WeaponData> weapon;
  std::optional<EquipItemData> equipItem;
  bool empty() const { return !weapon && !equipItem; }
};

struct ChestsData {
  std::vector<ChestData> chests;
  std::vector<ChestData> chestsPreviews;
  ChestData chest2ForFirstGames;
  std::vector<PlayerEquipmentItem> FirstRewardsForChest1;  // at least three
  Reward simpleQuestReward;
  Reward lastQuestReward;

  // Built by Init: q1..q5 to every record of that quality, weapons first (table order), then
  // catalogue records (catalogue order).
  std::map<Quality, std::vector<EquipItemContainer>> itemsByQuality;

  void Init(const WeaponsData& weapons, const EquipmentSettings& equip);
  const ChestData* GetChestData(MoneyType keyType) const;
  const Reward& GetQuestRewardByI(int i) const { return i < 2 ? simpleQuestReward : lastQuestReward; }

  // The chest rules below read the player record and draw from the game's random source; they
  // are defined in profile/Chests.cpp.
  //
  // A weighted quality for a chest with that key: the first-games table for the second kind
  // while the player has opened 3 or fewer of them, else the first table of that key (q1 when
  // there is none). nullopt (logged) when the table to draw from has no chances.
  std::optional<Quality> GetRandomQualityForCase(MoneyType keyType);
  // The same over the preview tables, for the roulette strip only.
  std::optional<Quality> GetRandomQualityForCasePreview(MoneyType keyType);
  // A uniformly random weapon or catalogue record of quality q, stepping down a quality while
  // the pool is empty; empty below q1.
  EquipItemContainer GetRandomItemByQuality(Quality q) const;
  // What a chest gives: the fixed items for the first three chests of the first kind, else a
  // weighted quality and an item of it (possibly empty). nullopt (logged) when the chest's
  // table is broken; such a chest grants nothing.
  std::optional<EquipItemContainer> DrawChestItem(MoneyType keyType);
  // Grants a drawn item (not worn) or, for an empty draw, the case settings' hard-currency
  // reward without a popup; then counts the opened chest.
  static void GrantChestItem(MoneyType keyType, const EquipItemContainer& item);

  KV_JSON(ChestsData, chests, chestsPreviews, chest2ForFirstGames, FirstRewardsForChest1, simpleQuestReward,
          lastQuestReward)
};

struct EnergyData {
  bool EnableEnergy = false;
  int maxEnergy = 0;
  int restorePeriodSec = 0;
  int restoreEnergyByPeriod = 0;
  int energyPerGame = 0;
  Reward AdsReward;
  int LevelUpReward = 0;
  KV_JSON(EnergyData, EnableEnergy, maxEnergy, restorePeriodSec, restoreEnergyByPeriod, energyPerGame, AdsReward,
          LevelUpReward)
};

struct MinerData {
  int totalMinerCrystals = 0;
  int64_t minerDurationSec = 0;
  int maxMinerChest = 0;
  int restorePeriodSec = 0;
  int restoreCrystalsByPeriod = 0;
  KV_JSON(MinerData, totalMinerCrystals, minerDurationSec, maxMinerChest, restorePeriodSec, restoreCrystalsByPeriod)
};

struct GameSettings {
  std::string AndroidStoreLink, ItuneStoreLink;
  std::string SocialPageLink;  // the game's social page (the social button's reward visit)
  CameraSettings Camera;
  ControlSettings Control;
  NetworkSettings Network;
  UIIcons Icons;
  AudioSettings Audio;
  ColorsSettings Colors;
  BotsSettings Bots;
  PrefabSettings Prefabs;
  KillEffectSettings KillEffects;
  Reward StarterpackBugFixReward;
  ArenaBotSettings ArenaBots;
  OffersData Offers;
  ChestsData Chests;
  EnergyData Energy;
  MinerData Miner;
  bool DebugWithoutBots = false;

  static std::shared_ptr<GameSettings> Load();  // "Data/GameSettings"

  // Clears DebugWithoutBots, asks for the match templates' pools and builds the icon,
  // kill-effect and chest lookups. Runs after the weapon table and the game data are built.
  void Init(const WeaponsData& weapons, const EquipmentSettings& equip);

  // The store page: AndroidStoreLink on Android, ItuneStoreLink elsewhere.
  const std::string& AppStoreLink(bool onAndroid) const { return onAndroid ? AndroidStoreLink : ItuneStoreLink; }
  // "bronze_league_name", "silver_league_name", "gold_league_name" for leagues 0..2, else "".
  static std::string GetLeagueLocalizationKey(int leagueId);
  // The league's name through `translate` (a text by key); "" for other leagues.
  static std::string GetLeagueLocalization(int leagueId, const std::function<std::string(const std::string&)>& translate);
  // "quality_<q + 1>": a key for the caller to translate.
  static std::string GetQualityLocalization(Quality q);
  // Quality1Color..Quality5Color for q1..q5; white otherwise.
  eng::Color GetQualityColor(Quality q) const;
  static bool NeedPerkFeatureDescription(PerkType perk);
  // The text key of the perk's equipment bonus; "" for perks without one.
  static std::string GetPerkFeatureName(PerkType perk);

  KV_JSON(GameSettings, AndroidStoreLink, ItuneStoreLink, SocialPageLink, Camera, Control, Network, Icons, Audio, Colors, Bots,
          Prefabs, KillEffects, StarterpackBugFixReward, ArenaBots, Offers, Chests, Energy, Miner, DebugWithoutBots)
};

}  // namespace Kelvane
