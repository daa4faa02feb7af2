/*
 * Loads the game settings asset and answers lookups on it: icons, effect templates, kill-effect
 * colours, arena bots, offers, chest contents and text keys. GameSettings::Load fetches the
 * record, and GameSettings::Init must then run once the weapon and equipment catalogues are
 * filled, since it builds the lookup maps and requests the object pools. Quest icons, kill-effect
 * keys and colours are read from those maps, so before Init they give their fallback. The other
 * getters search or index the loaded lists directly. An unknown id or value gets a fallback such
 * as an empty string, a null pointer, white or a default entry.
 */
#include "data/GameSettings.h"

#include <algorithm>

#include "data/DataAssets.h"
#include "platform/engine/Log.h"

namespace Kelvane {

// ---- icons

void UIIcons::Init() {
  // Built in a local map and moved in at the end, so calling Init again replaces the old entries
  // instead of mixing with them.
  std::map<QuestType, std::string> built;
  // A repeated quest kind keeps its first icon; the repeat is a content slip, not a reason to stop.
  for (const QuestIconData& q : QuestIcons)
    if (!built.emplace(q.type, q.icon).second)
      eng::Log::Error("UIIcons: quest kind " + std::to_string(static_cast<int>(q.type)) +
                      " has two icons; the first is kept");
  questIcons = std::move(built);
}

std::string UIIcons::GetQuestIcon(QuestType type) const {
  auto it = questIcons.find(type);
  return it == questIcons.end() ? std::string() : it->second;
}

// Searches the loaded list itself, so it works without Init; if a world is listed twice, the first
// entry wins.
std::string UIIcons::GetWorldIcon(int worldId) const {
  for (const WorldIconData& w : WorldsIcons)
    if (w.worldId == worldId) return w.icon;
  return {};
}

std::string UIIcons::GetBackgroundByQuality(Quality q) const {
  switch (q) {
    case Quality::q1: return q1Bg;
    case Quality::q2: return q2Bg;
    case Quality::q3: return q3Bg;
    case Quality::q4: return q4Bg;
    case Quality::q5: return q5Bg;
    // The four top qualities share the q4 background, not the q5 one. A new quality needs its own
    // case here, or it falls through to the empty name below.
    case Quality::q6:
    case Quality::q7:
    case Quality::q8:
    case Quality::q9: return q4Bg;
  }
  return {};
}

// Covers just the two plain currencies and the two keys; other types, MoneySoftByLevel and Energy
// among them, give an empty name.
std::string UIIcons::GetMoneyIcon(RewardType type) const {
  switch (type) {
    case RewardType::MoneySoft: return SoftMoneySmall;
    case RewardType::MoneyHard: return HardMoneySmall;
    case RewardType::Key1: return Key1Icon;
    case RewardType::Key2: return Key2Icon;
    default: return {};
  }
}

// ---- templates

const std::string& PrefabSettings::GetWeaponEffectByLevel(int level) const {
  // The function returns a reference, so the empty answer has to outlive the call.
  static const std::string none;
  if (weaponLevelEffects.empty()) return none;
  int last = static_cast<int>(weaponLevelEffects.size()) - 1;
  // Levels past the table reuse its last effect: with three effects, level 7 becomes index 2 and
  // level -1 becomes index 0.
  return weaponLevelEffects[static_cast<size_t>(std::clamp(level, 0, last))];
}

namespace {
std::string pick(const std::vector<std::string>& list, const RandomIndex& random) {
  if (list.empty()) return {};
  int n = static_cast<int>(list.size());
  // Without a random source the first entry is taken. The clamp keeps a source that answers
  // outside 0..n-1 from indexing past the list.
  int i = random ? std::clamp(random(n), 0, n - 1) : 0;
  return list[static_cast<size_t>(i)];
}
}  // namespace

std::string PrefabSettings::GetPunchEffect(const RandomIndex& random) const { return pick(punchEffects, random); }
std::string PrefabSettings::GetExplosionEffect(const RandomIndex& random) const { return pick(explosions, random); }

// ---- kill effects

void KillEffectSettings::Init() {
  // Unlike a repeated quest icon, a repeated effect type is fatal here. The member map is replaced
  // after the whole list has been read.
  std::map<EffectType, DataColor> built;
  for (const EffectColors& c : colors)
    if (!built.emplace(c.type, c.color).second)
      eng::Log::Fatal("KillEffectSettings: effect type " + std::to_string(static_cast<int>(c.type)) +
                      " has two colours");
  colorsDic = std::move(built);
  // These text keys are fixed in code rather than read from the asset; an effect type missing here
  // makes GetKey log an error and return an empty key.
  effectKeys = {{EffectType::DoubleKill, "double_kill"},
                {EffectType::TripleKill, "triple_kill"},
                {EffectType::Butcher, "butcher"},
                {EffectType::Bullseye, "bullseye"},
                {EffectType::MegaKill, "megakill"}};
}

std::string KillEffectSettings::GetKey(EffectType type) const {
  auto it = effectKeys.find(type);
  if (it != effectKeys.end()) return it->second;
  eng::Log::Error("no text key for kill effect " + std::to_string(static_cast<int>(type)));
  return {};
}

eng::Color KillEffectSettings::GetColor(EffectType type) const {
  auto it = colorsDic.find(type);
  if (it != colorsDic.end()) return it->second;
  eng::Log::Error("no colour for kill effect " + std::to_string(static_cast<int>(type)));
  return eng::Color::white();
}

// ---- arena bots

const std::vector<ArenaBot>& LeagueBotSettings::GetBotsForWorld(int worldId) const {
  switch (worldId) {
    case 2: return World2Bots;
    case 3: return World3Bots;
    case 4: return World4Bots;
    case 5: return World5Bots;
    // World 1 and every id without a case of its own share this roster.
    default: return World1Bots;
  }
}

// Clamps the index, so with three leagues 5 gives the last and -1 the first; null means there are
// no leagues at all. The pointer refers into the leagues list and stays valid only while that list
// is unchanged.
const LeagueBotSettings* ArenaBotSettings::GetLeague(int index) const {
  if (leagues.empty()) return nullptr;
  return &leagues[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(leagues.size()) - 1))];
}

const std::vector<ArenaBot>& ArenaBotSettings::GetBotsForWorld(int league, int worldId) const {
  static const std::vector<ArenaBot> none;
  const LeagueBotSettings* l = GetLeague(league);
  return l ? l->GetBotsForWorld(worldId) : none;
}

ArenaBot ArenaBotSettings::GetBotForArena(int league, int worldId, int arenaIndex) const {
  const std::vector<ArenaBot>& roster = GetBotsForWorld(league, worldId);
  if (roster.empty()) return {};
  // An arena index outside the roster falls back to the first bot, not the nearest one: with 10
  // bots, index 10 gives bot 0. This differs from the league index, which is clamped.
  if (arenaIndex < 0 || arenaIndex >= static_cast<int>(roster.size())) return roster.front();
  return roster[static_cast<size_t>(arenaIndex)];
}

// ---- offers

const OfferData* OffersData::GetOffer(int id) const {
  for (const OfferData& o : all)
    if (o.id == id) return &o;
  return nullptr;
}

bool OffersData::HasOfferWithProduct(const std::string& productId) const {
  return std::any_of(all.begin(), all.end(), [&](const OfferData& o) { return o.productId == productId; });
}

// ---- chests

void ChestsData::Init(const WeaponsData& weapons, const EquipmentSettings& equip) {
  std::map<Quality, std::vector<EquipItemContainer>> built;
  // Creates an entry for each of q1..q5 up front, so a quality without records still has an empty
  // list. The find calls below then drop records of any other quality.
  for (int q = 0; q <= static_cast<int>(Quality::q5); ++q) built[static_cast<Quality>(q)];
  for (const WeaponData& w : weapons.Weapons) {
    auto it = built.find(w.quality);
    // Each container carries either a weapon or an equipment item, with the other side empty.
    // Weapons are added first, so they precede the items in every list.
    if (it != built.end()) it->second.push_back(EquipItemContainer{w, std::nullopt});
  }
  for (const EquipItemData& item : equip.items) {
    auto it = built.find(item.quality);
    if (it != built.end()) it->second.push_back(EquipItemContainer{std::nullopt, item});
  }
  itemsByQuality = std::move(built);
}

const ChestData* ChestsData::GetChestData(MoneyType keyType) const {
  for (const ChestData& c : chests)
    if (c.keyType == keyType) return &c;
  return nullptr;
}

// ---- settings

std::shared_ptr<GameSettings> GameSettings::Load() { return LoadDataAsset<GameSettings>("Data/GameSettings"); }

void GameSettings::Init(const WeaponsData& weapons, const EquipmentSettings& equip) {
  // The lookups that can refuse broken content are built aside first.
  UIIcons icons = Icons;
  icons.Init();
  KillEffectSettings killEffects = KillEffects;
  // Runs on a copy before any member or pool is touched, because a repeated colour is fatal.
  killEffects.Init();

  DebugWithoutBots = false;
  ArenaBots.Init();
  for (const std::string& p : Prefabs.pointPrefabs) DataPools::Make(p, 300);
  for (const std::string& p : Prefabs.weaponLevelEffects) DataPools::Make(p, 2);
  for (const std::string& p : Prefabs.explosions) DataPools::Make(p, 3);
  DataPools::Make(Prefabs.gemPickUpFX, 10);
  DataPools::Make(Prefabs.healthItem, 10);
  for (const std::string& p : Prefabs.punchEffects) DataPools::Make(p, 3);
  DataPools::Make(Prefabs.rotatingWeapon, 5);
  Icons = std::move(icons);
  KillEffects = std::move(killEffects);
  // Reads both catalogues as they are now; records added to them later don't appear in the chest
  // lists until Init runs again.
  Chests.Init(weapons, equip);
}

std::string GameSettings::GetLeagueLocalizationKey(int leagueId) {
  switch (leagueId) {
    case 0: return "bronze_league_name";
    case 1: return "silver_league_name";
    case 2: return "gold_league_name";
    default: return {};
  }
}

std::string GameSettings::GetLeagueLocalization(int leagueId,
                                                const std::function<std::string(const std::string&)>& translate) {
  std::string key = GetLeagueLocalizationKey(leagueId);
  // An unknown league returns here, so the translator is never asked for an empty key. Without a
  // translator the key itself is returned.
  if (key.empty()) return {};
  return translate ? translate(key) : key;
}

std::string GameSettings::GetQualityLocalization(Quality q) {
  // Text keys count from 1, so q1 gives "quality_1". Widening to 64 bits before adding keeps the
  // largest int value from overflowing.
  return "quality_" + std::to_string(int64_t{static_cast<int>(q)} + 1);
}

eng::Color GameSettings::GetQualityColor(Quality q) const {
  switch (q) {
    case Quality::q1: return Icons.Quality1Color;
    case Quality::q2: return Icons.Quality2Color;
    case Quality::q3: return Icons.Quality3Color;
    case Quality::q4: return Icons.Quality4Color;
    case Quality::q5: return Icons.Quality5Color;
    // Qualities from q6 up have no colour of their own and show white, although they do have a
    // background picture.
    default: return eng::Color::white();
  }
}

// Also decides, through NeedPerkFeatureDescription, whether a perk gets a description: adding a
// case here switches it on, and a perk left to the default has none.
std::string GameSettings::GetPerkFeatureName(PerkType perk) {
  switch (perk) {
    case PerkType::ThrowDistance: return "equip_bonus_distance";
    case PerkType::BulletSpeed: return "equip_bonus_bulletspeed";
    case PerkType::ReloadSpeed: return "equip_bonus_reloadspeed";
    case PerkType::BulletSize: return "equip_bonus_size";
    case PerkType::MoveSpeed: return "equip_bonus_speed";
    case PerkType::ExtraBullet: return "equip_bonus_axesnumber";
    case PerkType::FiremodeSides: return "equip_bonus_firemode_sides";
    case PerkType::FiremodeBack: return "equip_bonus_firemode_back";
    case PerkType::BulletPoison: return "equip_bonus_poison";
    case PerkType::MaxHealth: return "equip_bonus_health";
    case PerkType::Damage: return "equip_bonus_damage";
    case PerkType::CritChance: return "equip_bonus_critchance";
    case PerkType::Punch: return "equip_bonus_punch";
    case PerkType::RotatingWeapon1: return "equip_bonus_weaponsnumber";
    case PerkType::Explosion: return "equip_bonus_aoedamage";
    case PerkType::BonusGold: return "equip_bonus_gold_bonus";
    case PerkType::BonusExp:
    case PerkType::BonusInGameExp: return "equip_bonus_exp_bonus";
    case PerkType::HealOverTime: return "equip_bonus_healthpersecond";
    case PerkType::LowerDamageFromWeapons: return "equip_bonus_blockdamage_weapons";
    case PerkType::LowerDamageFromPunches: return "equip_bonus_blockdamage_punch";
    case PerkType::LowerDamageFromTraps: return "equip_bonus_blockdamage_traps";
    case PerkType::LowerDamageFromPoison: return "equip_bonus_blockdamage_poison";
    default: return {};
  }
}

bool GameSettings::NeedPerkFeatureDescription(PerkType perk) { return !GetPerkFeatureName(perk).empty(); }

}  // namespace Kelvane
