#pragma once
// A character's input state: the local player's controller reads InputManager, a bot's brain
// writes the same fields into its BotController, and the character reads them in its frame step
// either way (Character::updateDelta calls input->update(dt) first, then reads Move; the
// weapon reads Fire).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/Equipment.h"
#include "data/GameData.h"
#include "platform/engine/Engine.h"
#include "platform/math/Vector.h"

namespace Kelvane {

class Character;
class BotLogicBase;

class PlayerInput : public eng::Behaviour {
 public:
  eng::Vector2 Move;      // joystick direction: x right, y forward in the forward-direction frame
  eng::Vector2 Rotation;
  bool Fire = false;
  float TimeWithoutMove = 0;  // seconds the stick has rested

  // Once per frame from the character, before it reads the fields.
  virtual void update(float deltaTime) {
    if (Move.magnitude() < 0.05f) TimeWithoutMove += deltaTime;
    else TimeWithoutMove = 0;
  }
};

// The local player's input: InputManager's move, rotation and fire of this frame.
class PlayerController : public PlayerInput {
 public:
  void update(float deltaTime) override;
  // Contacts of the player's body reach the autopilot while it drives (match/Autopilot.h).
  void OnCollisionEnter(const eng::Collision& collision) override;
};

// The kinds of bot brain (a weight table of them is kept, but nothing draws from it).
enum class BotLogicType : int { None = 0, Passive = 1, General = 2, Hard = 3, Superhard = 4, BattleRoyaleGeneral = 5 };

struct BotLogicWeigtedItem {
  BotLogicType type = BotLogicType::None;
  int weight = 0;
  int GetWeight() const { return weight; }
};

// A bot's input, written by its brain.
//
// The character calls, on its bot:
//   - at creation: Init(), RandomizeBot(true), GetEquipStats(); then reads skinId, weaponId and
//     botName;
//   - at every spawn: GetEquipStats() (the stats of its fresh config, from the brain of the
//     life before), RandomizeBot(firstSpawn) (a new brain), then skinId, weaponId and botName;
//   - every frame: update(dt): the brain while the bot is in play, else the spawn check.
// Bots freeze (no brain, no spawn) while the local player is missing or on an island. A bot
// spawns the first time as soon as it may (in the first match only once the player has thrown
// once), respawns in IO always, in Arena while the mode has spawned fewer characters than the
// arena's target, and never once the match has ended, in the first match, in BattleRoyale or
// in BossFight.
class BotController : public PlayerInput {
 public:
  eng::Ref<Character> character;
  BotData data;  // drawn at every randomisation; its weapon is the fallback of weaponId
  std::string botName = "Bot";
  int skinId = 1;
  // The weapon the character takes: the brain's equipment draw, else the roster draw's (a bot
  // is never left with the empty hand of weapon 0).
  int weaponId = 0;
  float spawnWaitTime = 0;
  bool isWaitingForSpawn = false;
  bool firstSpawn = true;  // the bot has not spawned yet
  // The brain of the current life (a new one at creation and at every spawn).
  std::unique_ptr<BotLogicBase> botLogic;
  std::map<BotLogicType, BotLogicWeigtedItem> weightsIO;
  std::vector<BotLogicWeigtedItem> weightsList;

  BotController();
  ~BotController() override;

  // Caches the character and registers with the match's BotsManager.
  void Init();
  // A new record and name, then a new brain for the life to come.
  void RandomizeBot(bool firstSpawn);
  // The equipment stats of the current brain.
  StatsContainer GetEquipStats();
  void update(float deltaTime) override;
  // Contacts of the bot's body go to its brain.
  void OnCollisionEnter(const eng::Collision& collision) override;

  // How many brains this bot has had (tests: every spawn makes a new one).
  int brainsMade() const { return brainsMade_; }

 private:
  void switchBotLogic(bool firstSpawn);
  void updateSpawn();
  int brainsMade_ = 0;
};

}  // namespace Kelvane
