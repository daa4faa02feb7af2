#pragma once
// The bot factory on the "GameCore" object: the match states call SpawnBot once per configured
// bot when the match enters Waiting. A bot is created hidden and registered; its controller
// spawns it (and respawns it by the mode's rules, see BotController in match/PlayerInput.h).
//
// BotRoster holds the random draws of a bot's identity: the random bot record of the player's
// level and the name in the current language.
#include <string>
#include <vector>

#include "core/Localization.h"
#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "match/PlayerInput.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class BotsManager : public eng::Behaviour {
 public:
  std::vector<eng::Ref<BotController>> Bots;
  int BotsNumber() const { return static_cast<int>(Bots.size()); }
  // Bots whose character is spawned now.
  int SpawnedBotsNumber() const;

  // Creates one bot from the bot template at the origin, named "CharacterBot" and a number from
  // 1000 to 9999. Null when the template is missing or makes no bot character.
  BotController* SpawnBot();
  // Called by the bot's own set-up (BotController::Init).
  void OnBotSpawned(BotController* bot) { Bots.emplace_back(bot); }
  // The bot names drawn in this match so far: a name comes again only once the list is used up.
  std::vector<std::string> namesDrawn;
};

namespace BotRoster {

// The random bot record for the player record's level and current weapon.
BotData GetRandomBot();
// A skin for a player of `level`: an Offer skin with a chance of 1 in 50 each, any other once
// level + 1 reaches its lock; a uniform pick of those, else of every skin (0 for none at all).
int RandomSkin(int level, const GameData& data);
// A weapon for a player of `level`: an Offer weapon with a chance of 1 in 50 each, any other
// once the level reaches its lock, and above level 20 only locks of 10 or more and never the
// player's own weapon; a uniform pick of those, else of every weapon (0 for none at all).
int RandomWeapon(int level, int currentWeapon, const WeaponsData& weapons);
BotData RandomBot(int level, int currentWeapon, const GameData& data, const WeaponsData& weapons);

// A name of the list of the language: Japanese and Korean have their own, every other
// language the default list ("Bot" when the list is empty). With `drawn`, the names it holds are
// left out (all of them once every name of the list is in it: it starts again), and the name
// drawn joins it. GetRandomName draws for the current match without replacement.
std::string GetRandomName();
std::string RandomName(Localization::PseudoLanguage language, const BotNames& names,
                       std::vector<std::string>* drawn = nullptr);

}  // namespace BotRoster

}  // namespace Kelvane
