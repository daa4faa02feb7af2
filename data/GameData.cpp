/*
 * Builds the game data at start-up and answers lookups and random draws on it. Init parses the
 * text assets, resolves perk references and checks ids on local copies, then moves everything into
 * the members, and only afterwards asks for skin pools and runs the checks that merely log. The
 * lookup maps hold copies of the records, so they must be filled after the perks are resolved.
 * Random rewards go through ChooseWeightedIndex, which picks a record by weight, and CaseReward,
 * which then rolls the amount.
 */
#include "data/GameData.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace Kelvane {

// ---- skins

Price SkinData::GetHardPrice() const {
  static constexpr int kByQuality[kQualityCount] = {5, 15, 35, 60, 100, 70, 80, 90, 100};
  int q = static_cast<int>(quality);
  // A quality outside the table gives price 0 rather than reading past the array.
  int value = (q >= 0 && q < kQualityCount) ? kByQuality[q] : 0;
  return Price{MoneyType::Hard, value};
}

// Walks the thresholds from the top, so they must be in ascending order. With thresholds 1, 5, 10
// and 7 skins, 10 fails and 5 matches, giving the second bonus. Below the first threshold the
// first bonus still applies.
float SkinsBonusData::GetCurrentBonus(int currentSkinsNumber) const {
  if (incomeBonus.empty()) return 0.0f;
  // Lists of unequal length are cut to the shorter one, so both indexings stay in range.
  size_t n = std::min(skinsNumber.size(), incomeBonus.size());
  for (size_t i = n; i-- > 0;)
    if (currentSkinsNumber >= skinsNumber[i]) return incomeBonus[i];
  return incomeBonus[0];
}

// Starts at the last but one threshold so that i + 1 exists. With 1, 5, 10, a count of 7 gives 10,
// and so does 12, as nothing lies beyond. Counts below the first threshold give the second, in
// line with GetCurrentBonus treating them as the first tier.
int SkinsBonusData::GetNextSkinsNumber(int currentSkinsNumber) const {
  int n = static_cast<int>(skinsNumber.size());
  if (n == 0) return 0;
  if (n == 1) return skinsNumber[0];
  for (int i = n - 2; i >= 0; --i)
    if (currentSkinsNumber >= skinsNumber[static_cast<size_t>(i)]) return skinsNumber[static_cast<size_t>(i) + 1];
  return skinsNumber[1];
}

// ---- levels

int LevelsData::GetExpForLevel(int level) const {
  int n = static_cast<int>(expForLevel.size());
  if (n == 0) return 100000;
  if (level < 0) level = 0;
  if (level < n) return expForLevel[static_cast<size_t>(level)];
  // Past the table each level costs 500 more than the one before. With 10 entries ending in 3000,
  // level 10 needs 3500 and level 12 needs 4500.
  return expForLevel[static_cast<size_t>(n) - 1] + 500 * (level - n + 1);
}

// ---- trophy road

void TrophyRoadData::CheckRewardsNumber(const WorldsData& worlds) const {
  int arenas = worlds.TotalArenaCount();
  auto check = [arenas](const std::vector<Reward>& list, const char* complete, const char* error) {
    int n = static_cast<int>(list.size());
    if (n == arenas) eng::Log::Info(complete);
    else eng::Log::Error(std::string(error) + std::to_string(n) + "/" + std::to_string(arenas));
  };
  check(freeRewards, "Free rewards check complete", "Free rewards check error ");
  check(vipRewards, "Vip rewards check complete", "Vip rewards check error ");
}

// ---- case rewards and store

int ChooseWeightedIndex(const std::vector<int>& weights, const RandomIndex& random) {
  if (weights.empty()) return -1;
  int64_t total = 0;
  for (int w : weights)
    if (w > 0) total += w;
  if (total <= 0) return 0;
  // Summed in 64 bits, then capped because the random source takes an int.
  int clampedTotal = static_cast<int>(std::min<int64_t>(total, INT32_MAX));
  int r = random ? std::clamp(random(clampedTotal), 0, clampedTotal - 1) : 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] <= 0) continue;
    if (r < weights[i]) return static_cast<int>(i);
    r -= weights[i];
  }
  // Not reached: the draw is below the sum of the positive weights, so the loop returns first.
  return 0;
}

Reward CaseReward::InitializeReward(const RandomIndex& random) const {
  int n = ValueMin;
  if (ValueMax > ValueMin) {
    int span = ValueMax - ValueMin;
    // ValueMax is exclusive: 10 and 20 draw from 10 to 19. When ValueMax is not above ValueMin,
    // the amount is ValueMin and nothing is drawn.
    n = ValueMin + (random ? std::clamp(random(span), 0, span - 1) : 0);
  }
  // Drops the remainder, so 17 with Round 5 pays 15; Round 0 turns rounding off and avoids a
  // division by zero.
  if (Round != 0) n -= n % Round;
  Reward r;
  r.type = type;
  r.valueInt = valueInt;
  r.number = n;
  return r;
}

const AppStoreProduct* AppStoreData::GetById(const std::string& id) const {
  for (const AppStoreProduct& p : products)
    if (p.id == id) return &p;
  return nullptr;
}

const AppStoreProduct* AppStoreData::GetOffer(int id) const { return id == 1 ? GetById("winterpack") : nullptr; }

// ---- game data

std::shared_ptr<GameData> GameData::Load() { return LoadDataAsset<GameData>("Data/GameData"); }

std::optional<std::string> GameData::loadJson(const TextSource& text, const std::string& path) {
  // Calling an empty std::function would throw, so no source reads as no asset.
  if (!text) return std::nullopt;
  return text("Data/" + path);
}

void GameData::Init(const TextSource& text, const SceneCheck& sceneExists) {
  // Everything is read and built aside first; broken content stops here with nothing changed.
  LevelsData levels = ParseTextAsset<LevelsData>(text, "Data/Levels");
  // The types are qualified because members of the same names hide them inside this class.
  Kelvane::AppStoreData store = ParseTextAsset<Kelvane::AppStoreData>(text, "Data/AppStoreData");
  Kelvane::BotNames names = ParseTextAsset<Kelvane::BotNames>(text, "Data/BotNames");
  Kelvane::DailyQuestsData quests = ParseTextAsset<Kelvane::DailyQuestsData>(text, "Data/DailyQuestsData");
  // Parsed before skins and equipment are handled, since both resolve their perk references
  // against this table.
  PerksData perks = ParseTextAsset<PerksData>(text, "Data/PerksData");
  perks.Init();

  BulletTypesData bulletTypes = BulletTypes;
  bulletTypes.Init();
  WeaponAbilitiesData abilities = WeaponAbilities;
  abilities.Init();

  std::vector<SkinData> skinList = Skins;
  std::map<Quality, std::vector<SkinData>> byQuality;
  for (int q = 0; q < kQualityCount; ++q) byQuality[static_cast<Quality>(q)];
  std::map<int, SkinData> skinsById;
  for (SkinData& s : skinList) {
    if (!QualityInRange(s.quality, Quality::q9))
      eng::Log::Fatal("GameData: skin " + std::to_string(s.id) + " has quality " + QualityName(s.quality) +
                      " outside q1..q9");
    for (SkinPerk& p : s.perks)
      if (!ResolvePerkRef(p.perk, perks))
        eng::Log::Fatal("GameData: skin " + std::to_string(s.id) + " refers to unknown perk " +
                        std::to_string(p.perk.id));
    // The maps take copies, so this must follow the perk loop above. emplace refuses a repeated
    // key, which is how a duplicate id is found.
    if (!skinsById.emplace(s.id, s).second) eng::Log::Fatal("GameData: skin id " + std::to_string(s.id) + " occurs twice");
    byQuality[s.quality].push_back(s);
  }

  EquipmentSettings equip = Equip;
  // Must precede Init, whose lookups copy the items with whatever perks they hold then.
  equip.ResolvePerks(perks);
  equip.Init();

  std::map<int, DailyQuestData> questsById;
  for (const DailyQuestData& q : quests.QuestsDaily)
    if (!questsById.emplace(q.id, q).second)
      eng::Log::Fatal("GameData: daily quest id " + std::to_string(q.id) + " occurs twice");

  std::map<int, PlayerIconData> iconsById;
  for (const PlayerIconData& icon : PlayerIcons)
    if (!iconsById.emplace(icon.iconId, icon).second)
      eng::Log::Fatal("GameData: player icon id " + std::to_string(icon.iconId) + " occurs twice");

  // Commit.
  Levels = std::move(levels);
  AppStoreData = std::move(store);
  BotNames = std::move(names);
  DailyQuestsData = std::move(quests);
  Perks = std::move(perks);
  BulletTypes = std::move(bulletTypes);
  WeaponAbilities = std::move(abilities);
  Skins = std::move(skinList);
  skinsByQuality = std::move(byQuality);
  Equip = std::move(equip);
  questsDaily = std::move(questsById);
  skins = std::move(skinsById);
  playerIcons = std::move(iconsById);

  // Runs after the commit, so broken content never leaves pools requested. Each skin asks for 3
  // objects.
  for (const SkinData& s : Skins) DataPools::Make(s.prefab, 3);

  // The scene check is optional: an empty function skips it, and a missing scene is only logged.
  if (sceneExists) {
    for (const LeagueData& league : Worlds.leagues)
      for (const WorldData& world : league.worlds)
        for (const ArenaData& arena : world.arenas)
          for (const std::string& scene : arena.availableScenes)
            if (!sceneExists(scene)) eng::Log::Error("Scene not available " + scene);
  }

  TrophyRoad.CheckRewardsNumber(Worlds);
}

// Never fails outright: an unknown id logs and returns a shared default record, so callers need no
// null check but may get an empty skin.
const SkinData& GameData::GetSkin(int id) const {
  static const SkinData empty{};
  auto it = skins.find(id);
  if (it != skins.end()) return it->second;
  eng::Log::Error("not found skin data" + std::to_string(id));
  return empty;
}

const SkinData& GameData::GetRandomSkinByQuality(Quality q, const RandomIndex& random) const {
  static const SkinData empty{};
  auto it = skinsByQuality.find(q);
  if (it == skinsByQuality.end() || it->second.empty()) {
    eng::Log::Error("no skins of quality " + QualityName(q));
    return empty;
  }
  int n = static_cast<int>(it->second.size());
  // The clamp guards the index against a replaced source; without a source the first skin is
  // taken.
  int i = random ? std::clamp(random(n), 0, n - 1) : 0;
  return it->second[static_cast<size_t>(i)];
}

const DailyQuestData* GameData::GetDailyQuest(int id) const {
  auto it = questsDaily.find(id);
  if (it != questsDaily.end()) return &it->second;
  eng::Log::Error("not found daily quest" + std::to_string(id));
  return nullptr;
}

const AppStoreProduct* GameData::GetAppStoreProductByPlatformId(const std::string& platformId) const {
  for (const AppStoreProduct& p : AppStoreData.products)
    if (p.androidId == platformId) return &p;
  return nullptr;
}

// Hands back the record itself with its amount not yet rolled, unlike GetRandomCaseReward; nullptr
// when the list is empty.
const CaseReward* CaseSettings::GetDailyCaseReward(const RandomIndex& random) const {
  std::vector<int> weights;
  weights.reserve(DailyCaseRewards.size());
  for (const CaseReward& r : DailyCaseRewards) weights.push_back(r.GetWeight());
  const int i = ChooseWeightedIndex(weights, random);
  return i < 0 ? nullptr : &DailyCaseRewards[static_cast<size_t>(i)];
}

// Uses `random` up to twice, first for the record and then for the amount, so a scripted source
// must supply its values in that order.
Reward GameData::GetRandomCaseReward(CaseRewardType type, const RandomIndex& random) const {
  const std::vector<CaseReward>* list = nullptr;
  switch (type) {
    case CaseRewardType::General: list = &CaseSettings.GeneralRewards; break;
    case CaseRewardType::Money: list = &CaseSettings.MoneyRewards; break;
  }
  // A value outside the two cases leaves the list null, and stopping here protects the
  // dereferences below.
  if (!list) eng::Log::Fatal("NO REWARD FOR THE TYPE " + std::to_string(static_cast<int>(type)));
  std::vector<int> weights;
  weights.reserve(list->size());
  for (const CaseReward& r : *list) weights.push_back(r.GetWeight());
  int i = ChooseWeightedIndex(weights, random);
  if (i < 0) {
    eng::Log::Error("no case rewards of type " + std::to_string(static_cast<int>(type)));
    // An empty list yields an Empty reward instead of stopping the game.
    return Reward{RewardType::Empty, 0, 0, false};
  }
  return (*list)[static_cast<size_t>(i)].InitializeReward(random);
}

}  // namespace Kelvane
