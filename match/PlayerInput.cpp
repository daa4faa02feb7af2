#include "match/PlayerInput.h"

#include "core/Core.h"
#include "core/InputManager.h"
#include "data/GameData.h"
#include "match/Autopilot.h"
#include "match/BotLogic.h"
#include "match/BotLogicUniversal.h"
#include "match/BotsManager.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "platform/physics/Physics.h"
#include "profile/PlayerData.h"

namespace Kelvane {

void PlayerController::update(float deltaTime) {
  PlayerInput::update(deltaTime);
  Move = InputManager::Move();
  Rotation = InputManager::Rotation();
  Fire = InputManager::Fire;
}

void PlayerController::OnCollisionEnter(const eng::Collision& collision) { Autopilot::OnPlayerCollision(collision); }

namespace {
// The mode of the match being played (the one being started before its mode exists).
GameMode matchMode() { return GameCore::GameMode ? GameCore::GameMode->Type() : GameCore::TargetGameMode; }
}  // namespace

BotController::BotController() {
  for (BotLogicType type : {BotLogicType::Passive, BotLogicType::General, BotLogicType::Hard, BotLogicType::Superhard})
    weightsIO[type] = BotLogicWeigtedItem{type, 0};
}

BotController::~BotController() = default;

void BotController::Init() {
  character = GetComponent<Character>();
  firstSpawn = true;
  if (GameCore::Bots) GameCore::Bots->OnBotSpawned(this);
}

void BotController::RandomizeBot(bool first) {
  data = BotRoster::GetRandomBot();
  botName = BotRoster::GetRandomName();
  // A bot always carries a weapon: until a brain's equipment names one (and when no weapon of
  // its quality exists), the roster draw's weapon.
  if (weaponId <= 0) weaponId = data.weapon;
  switchBotLogic(first);
}

void BotController::switchBotLogic(bool first) {
  // The old brain goes at once: nothing calls it again.
  botLogic.reset();
  weightsList.clear();
  for (auto& [type, item] : weightsIO) {
    item.weight = 0;
    weightsList.push_back(item);
  }
  const Character* me = GameCore::Me.get();
  std::unique_ptr<BotLogicBase> brain;
  if (matchMode() == GameMode::Arena) {
    int worldId = 0, arenaIndex = 0;
    const std::optional<ArenaData>& arena =
        GameCore::ArenaManager && GameCore::ArenaManager->arenaData ? GameCore::ArenaManager->arenaData : GameCore::CurrentArenaData;
    if (arena && Core::GameData) {
      const WorldsData& worlds = Core::GameData->Worlds;
      if (const WorldData* w = worlds.GetWorldByArena(GameCore::League(), arena->id)) worldId = w->id;
      arenaIndex = std::max(0, worlds.GetArenaIndex(GameCore::League(), arena->id));
    }
    auto universal = std::make_unique<BotLogicUniversal>();
    universal->InitArenaValues(worldId, arenaIndex, first);
    brain = std::move(universal);
  } else if (Core::FirstLaunch && me && me->Kills == 0) {
    brain = std::make_unique<BotLogicIOTutorial>();
  } else {
    brain = std::make_unique<BotLogicUniversal>();
    brain->InitGeneralValues(first);
  }
  botLogic = std::move(brain);
  ++brainsMade_;
  botLogic->Init(this);
}

StatsContainer BotController::GetEquipStats() { return botLogic ? botLogic->GetEquipStats() : StatsContainer{}; }

void BotController::update(float deltaTime) {
  PlayerInput::update(deltaTime);
  const Character* me = GameCore::Me.get();
  // Bots wait while the local player is away or on an island.
  if (!me || me->isCharOnIsland) return;
  Character* ch = character.get();
  if (ch && ch->Spawned) {
    if (botLogic) botLogic->update(deltaTime);
  } else {
    updateSpawn();
  }
}

void BotController::updateSpawn() {
  Character* ch = character.get();
  if (!ch || PUNConnection::GameEnded || ch->Spawned) return;
  const GameMode mode = matchMode();
  // The first match's bots come once.
  if (!firstSpawn && Core::FirstLaunch && mode == GameMode::IO) return;
  // In the first match they wait for the player's first throw.
  if (Core::FirstLaunch && !MatchUI::FireStepComplete()) return;
  bool spawn = firstSpawn || mode == GameMode::IO;
  if (!spawn && mode == GameMode::Arena && GameCore::GameMode && GameCore::CurrentArenaData)
    spawn = GameCore::GameMode->SpawnedPlayers < GameCore::CurrentArenaData->targetBotsNumber;
  if (!spawn) return;
  ch->SpawnRandom(firstSpawn);
  isWaitingForSpawn = false;
  firstSpawn = false;
  if (botLogic) botLogic->onSpawned();
  // The brain's speed for this life counts from the spawn on (the spawn cached the speed
  // before the brain set its factor).
  ch->moveSpeed = ch->GetMoveSpeed();
}

void BotController::OnCollisionEnter(const eng::Collision& collision) {
  if (botLogic) botLogic->CollisionWithObstacle(collision);
}

}  // namespace Kelvane
