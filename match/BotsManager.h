#pragma once
// The bot factory on the "GameCore" object: the match states call SpawnBot once per configured
// bot when the match enters Waiting. The bots' brains, rosters and respawns come with the bots'
// own work; until then a bot is created, spawned once and stands where it spawned.
#include <vector>

#include "match/PlayerInput.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class BotsManager : public eng::Behaviour {
 public:
  std::vector<eng::Ref<BotController>> Bots;
  int BotsNumber() const { return static_cast<int>(Bots.size()); }

  // Creates one bot from the bot template at the origin (named "CharacterBot" and a number) and
  // spawns it. Null when the template is missing or has no character.
  BotController* SpawnBot();
  void OnBotSpawned(BotController* bot) { Bots.emplace_back(bot); }
};

}  // namespace Kelvane
