/*
 * Creates bot objects from the configured template and draws the skin, weapon, level and name a
 * bot is given. The draws take the player's level, weapon and language from Core, then hand them
 * to functions that work only on their arguments. They all use the seeded eng::Random stream, so
 * adding, dropping or reordering a draw changes every later result of the same seed. The names
 * already used are kept on the match's BotsManager.
 */
#include "match/BotsManager.h"

#include <algorithm>

#include "core/Core.h"
#include "data/GameSettings.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "profile/PlayerData.h"

namespace Kelvane {

// Null entries and bots without a character are skipped, so the result can be lower than
// BotsNumber.
int BotsManager::SpawnedBotsNumber() const {
  int n = 0;
  for (const eng::Ref<BotController>& b : Bots)
    if (b && b->character && b->character->Spawned) ++n;
  return n;
}

// Does not add to Bots itself; the bot's own set-up does that through OnBotSpawned.
BotController* BotsManager::SpawnBot() {
  const std::string prefab = Core::GameSettings ? Core::GameSettings->Prefabs.BotPrefab : std::string();
  eng::GameObject* go = prefab.empty() ? nullptr
                                       : eng::Templates::Instantiate(prefab, eng::Vector3{}, eng::Quaternion::identity());
  Character* c = go ? go->GetComponent<Character>() : nullptr;
  BotController* bot = go ? go->GetComponent<BotController>() : nullptr;
  if (!c || !bot) {
    eng::Log::Error("The bot template \"" + prefab + "\" makes no bot character");
    // An object lacking either component is destroyed here, so a failed call leaves no half-made
    // bot in the scene.
    if (go) eng::Object::Destroy(go);
    return nullptr;
  }
  go->SetName("CharacterBot" + std::to_string(eng::Random::Range(1000, 10000)));
  return bot;
}

// ---- the bots' identity ----------------------------------------------------------------------

namespace BotRoster {

namespace {
// The upper bound is exclusive, so one of 50 values matches. Each Offer item costs one draw, even
// when it is rejected.
bool offerChance() { return eng::Random::Range(0, 50) == 10; }

// A uniform pick of `ids`, else of every id of `all`; 0 when both are empty.
template <typename List>
int pick(const std::vector<int>& ids, const List& all) {
  if (!ids.empty()) return ids[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(ids.size())))];
  if (all.empty()) return 0;
  return all[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(all.size())))].id;
}
}  // namespace

int RandomSkin(int level, const GameData& data) {
  std::vector<int> ids;
  for (const SkinData& s : data.Skins) {
    // A skin opens one level early: at level 4 a lock of 5 passes here, while RandomWeapon would
    // refuse it.
    const bool ok = s.price.priceType == MoneyType::Offer ? offerChance() : level + 1 >= s.levelLock;
    if (ok) ids.push_back(s.id);
  }
  return pick(ids, data.Skins);
}

int RandomWeapon(int level, int currentWeapon, const WeaponsData& weapons) {
  std::vector<int> ids;
  for (const WeaponData& w : weapons.Weapons) {
    bool ok;
    if (w.price.priceType == MoneyType::Offer) ok = offerChance();
    else ok = level >= w.levelLock && (level <= 20 || (w.levelLock >= 10 && w.id != currentWeapon));
    if (ok) ids.push_back(w.id);
  }
  return pick(ids, weapons.Weapons);
}

BotData RandomBot(int level, int currentWeapon, const GameData& data, const WeaponsData& weapons) {
  BotData b;
  b.skinId = RandomSkin(level, data);
  b.weapon = RandomWeapon(level, currentWeapon, weapons);
  b.level = level;
  return b;
}

BotData GetRandomBot() {
  if (!Core::GameData || !Core::WeaponsData) return {};
  return RandomBot(Core::Player.NewBalance().Level(), Core::Player.CurrentWeapon(), *Core::GameData, *Core::WeaponsData);
}

std::string RandomName(Localization::PseudoLanguage language, const BotNames& names, std::vector<std::string>* drawn) {
  const std::vector<std::string>& list = language == Localization::PseudoLanguage::Japanese ? names.namesJP
                                         : language == Localization::PseudoLanguage::Korean ? names.namesKR
                                                                                            : names.namesDefault;
  if (list.empty()) return "Bot";
  std::vector<const std::string*> left;
  left.reserve(list.size());
  for (const std::string& n : list)
    if (!drawn || std::find(drawn->begin(), drawn->end(), n) == drawn->end()) left.push_back(&n);
  // Only reachable with a non-null drawn, since without one every name of the non-empty list was
  // kept.
  if (left.empty()) {
    // Every name is out: the list starts again.
    drawn->clear();
    for (const std::string& n : list) left.push_back(&n);
  }
  // One draw of the random stream, whatever is left out.
  const std::string& name = *left[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(left.size())))];
  // The name refers into the list, not into drawn, so growing drawn cannot invalidate it.
  if (drawn) drawn->push_back(name);
  return name;
}

// Without a running match nothing is remembered, and names may repeat.
std::string GetRandomName() {
  const Localization::PseudoLanguage lang =
      Core::Localization ? Core::Localization->CurrentLang() : Localization::PseudoLanguage::Unknown;
  BotsManager* match = GameCore::Bots.get();
  return Core::GameData ? RandomName(lang, Core::GameData->BotNames, match ? &match->namesDrawn : nullptr)
                        : std::string("Bot");
}

}  // namespace BotRoster

}  // namespace Kelvane
