/*
 * Runs the match rules, chiefly how Arena and BattleRoyale matches end. Once the match is in the
 * Game state, GameModeWithRing::Update subscribes to the characters' deaths and then calls check
 * about twice a second; check counts the living and calls the mode's finish when too few remain
 * for long enough. Each finish branches on whether the local player is alive: a win is followed
 * two seconds later by the rewards or the next arena, while a loss only records the place. A
 * revive after such a loss reopens the match through reopenAfterRevive.
 */
#include "match/GameModes.h"

#include <algorithm>

#include "core/Core.h"
#include "data/GameData.h"
#include "match/BattleRoyaleRing.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"

namespace Kelvane {

namespace {
// The state is switched in a callback handed to the scene load, not right after the call.
void toRewards() {
  Core::LoadLobbyScene([] {
    if (Core::UI) Core::UI->SetState(UIState::GameRewards);
  });
}
int mineKills() { return GameCore::MinePlayerStats ? GameCore::MinePlayerStats->Kills : 0; }
}  // namespace

void GameModeBase::Awake() { MatchUI::Call(MatchUI::SetReloadProgress, 1.0f); }

// ---- the end rule -----------------------------------------------------------------------------

int GameModeWithRing::countAlive() {
  int alive = 0;
  for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
    if (c && !c->isDead()) ++alive;
  return alive;
}

void GameModeWithRing::freezeTheLiving() {
  for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
    if (c && !c->isDead()) c->SetVictory(true);
}

void GameModeWithRing::updateHud() const {
  MatchUI::Call(MatchUI::UpdateBattleRoyaleNumbers, AlivePlayersNumber(), mineKills());
}

// Initialises the ring before hiding it; Update shows it again on the first Game frame with the
// local player off the island. Returns null when the scene has no ring, so callers of Ring() test
// for that.
BattleRoyaleRing* GameModeWithRing::setUpRing() {
  BattleRoyaleRing* r = eng::GameObject::FindObjectOfType<BattleRoyaleRing>(true);
  if (r) {
    r->Init();
    r->gameObject()->SetActive(false);
  }
  MatchUI::Call(MatchUI::UpdateBattleRoyaleNumbers, 0, 0);
  return r;
}

void GameModeWithRing::Update() {
  if (!GameCore::States || GameCore::States->state != GameState::Game) return;
  Character* me = GameCore::Me.get();
  if (!me || me->isCharOnIsland) return;
  if (!inited) {
    if (BattleRoyaleRing* r = Ring()) r->gameObject()->SetActive(true);
    updateHud();
    // Only the characters present now: those created later are not followed.
    for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
      if (c) c->onDead.Add(this, &GameModeWithRing::onDead);
    inited = true;
  }
  // After a win this returns on every frame, so finish cannot run twice. Only an end reached while
  // the local player was dead can be reopened, and only once that player lives again.
  if (gameFinished) {
    if (!finishedWhileDead || me->isDead()) return;
    reopenAfterRevive();
  }
  updateArenaFinishTimer += eng::Time::deltaTime();
  if (updateArenaFinishTimer > 0.5f) {
    updateArenaFinishTimer = 0;
    check();
  }
}

// Counts the characters themselves, not the mode's AlivePlayersNumber, which in Arena derives from
// the target. With the local player alive, two low checks in a row end the match, after about 1
// second. With the player dead it takes 12 in Arena (about 6 seconds) or 8 in BattleRoyale (about
// 4), which leaves time for a revive; one check with two alive starts the count again.
void GameModeWithRing::check() {
  if (countAlive() >= 2) {
    finishCounter = 0;
    return;
  }
  ++finishCounter;
  const bool meAlive = GameCore::Me && !GameCore::Me->isDead();
  if ((finishCounter >= 2 && meAlive) || finishCounter >= ChecksToEndWhileDead()) {
    freezeTheLiving();
    finishedWhileDead = !meAlive;
    finish();
  }
}

void GameModeWithRing::reopenAfterRevive() {
  eng::Log::Info("The match goes on after a revive");
  gameFinished = false;
  finishedWhileDead = false;
  // Without this the old count would end the match on the very next check. From 0, a revived
  // player who stands alone needs two fresh checks and then finishes as the winner.
  finishCounter = 0;
  updateArenaFinishTimer = 0;
  for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
    if (c && !c->isDead()) c->SetVictory(false);
}

// ---- Arena -------------------------------------------------------------------------------------

void GameModeArena::Awake() {
  // This override replaces the base creation step, so the base version has to be called
  // explicitly.
  GameModeBase::Awake();
  ring = setUpRing();
  teleportPoint = eng::GameObject::FindObjectOfType<PlayerTeleportPoint>(true);
  Kills = 0;
  WorldWin = false;
  WorldUnlocked = 0;
  const std::optional<ArenaData>& arena = GameCore::CurrentArenaData;
  // ArenasComplete is static and carries over between arena scenes; only a world's first arena
  // starts it again from 0.
  if (arena && Core::GameData && Core::GameData->Worlds.IsOnFirstArena(GameCore::League(), arena->id))
    ArenasComplete = 0;
  MaxPlayers = LeftPlayers = arena ? arena->targetBotsNumber : 0;
}

BattleRoyaleRing* GameModeArena::Ring() const { return ring.get(); }
BattleRoyaleRing* GameModeBattleRoyale::Ring() const { return ring.get(); }

// With a target of 10 and 3 deaths seen this gives 7; with 12 deaths it gives 0.
int GameModeArena::AlivePlayersNumber() const {
  const int target = GameCore::CurrentArenaData ? GameCore::CurrentArenaData->targetBotsNumber : 0;
  // More deaths than the target (more characters spawned than it counts) stop at 0.
  return std::max(0, target - Kills);
}

// Deaths after the end are ignored, which keeps the count and the place derived from it fixed.
void GameModeArena::onDead(Character*) {
  if (gameFinished) return;
  ++Kills;
  LeftPlayers = AlivePlayersNumber();
  updateHud();
}

// Takes back one death and one spawn, so a revived character is not counted twice.
void GameModeArena::AddFakePlayerLeft() {
  --Kills;
  --SpawnedPlayers;
  LeftPlayers = AlivePlayersNumber();
  updateHud();
}

void GameModeArena::finish() {
  gameFinished = true;
  Character* me = GameCore::Me.get();
  if (!me) return;
  if (me->isDead()) {
    // A loss ends the world run, so nothing is carried into another arena. The place follows from
    // the deaths seen: target 10 with 4 deaths leaves 6, so place 7.
    GameCore::WorldProgress = nullptr;
    GameCore::WorldStats = nullptr;
    GameCore::SetBattleRoyalePlace(me->viewID(), AlivePlayersNumber() + 1);
    return;  // the death flow ends the match
  }
  // Shares the record rather than copying it. It survives the next GameCore::Awake, which drops
  // MinePlayerStats and clears PlayersStats.
  GameCore::WorldStats = GameCore::MinePlayerStats;
  GameCore::WorldProgress = me->perksProgress;
  if (!GameCore::CurrentArenaData || !Core::GameData) return;
  const ArenaData won = *GameCore::CurrentArenaData;
  const WorldsData& worlds = Core::GameData->Worlds;
  const int league = GameCore::League();
  const WorldData* world = worlds.GetWorldByArena(league, won.id);
  const int arenaIndex = worlds.GetArenaIndex(league, won.id);
  const int arenasInWorld = world ? static_cast<int>(world->arenas.size()) : 0;
  ++ArenasComplete;
  WorldUnlocked = 0;
  std::optional<ArenaData> next;
  // Copied by value because the delayed step below uses it two seconds later; an empty value means
  // the world's last arena was won.
  if (const ArenaData* n = worlds.GetNextArena(league, won.id)) next = *n;
  WorldWin = !next;
  // The world this arena opens is looked up in the league the arena was played in (completing
  // the last arena may move the player on to the next league).
  const WorldData* unlocks = worlds.GetUnlockedWorldByArena(league, won.id);
  const int unlocksId = unlocks ? unlocks->id : 0;
  // CompleteArana runs for every won arena, since it stands first in the condition; WorldUnlocked
  // is set only when it returns true and no arena follows.
  if (Core::Player.CompleteArana(won.id) && !next) WorldUnlocked = unlocksId;
  PUNConnection::GameEnded = true;
  eng::Ref<PlayerTeleportPoint> tp = teleportPoint;
  eng::Ref<Character> meRef = me;
  eng::Ref<GameModeArena> self = this;
  Core::WaitBefore(2.0f, std::function<void()>([self, next, tp, meRef, arenaIndex, arenasInWorld] {
    // The step dies with its match: a match left meanwhile (the pause menu) neither moves the
    // run on nor shows anything in the lobby.
    if (!self || !meRef || meRef->isDead()) return;
    if (!next) {
      GameCore::WorldProgress = nullptr;
      GameCore::WorldStats = nullptr;
      toRewards();
      return;
    }
    if (ring) ring->gameObject()->SetActive(false);
    // The next arena is set before the player reaches the teleport island, so the following match
    // start finds it in place. Lifting the victory state lets the player move there.
    GameCore::CurrentArenaData = next;
    GameCore::TargetGameMode = Kelvane::GameMode::Arena;
    if (tp) tp->SetType(PlayerTeleportPoint::IslandType::End);
    if (meRef) {
      if (tp) meRef->PlaceAt(tp->transform()->position());
      meRef->SetVictory(false);
    }
    MatchUI::Call(MatchUI::ShowNextArenaAlert, arenaIndex, arenasInWorld);
  }));
}

// ---- BattleRoyale ------------------------------------------------------------------------------

void GameModeBattleRoyale::Awake() {
  GameModeBase::Awake();
  ring = setUpRing();
  LeftPlayers = 11;
}

void GameModeBattleRoyale::onDead(Character*) {
  updateHud();
  LeftPlayers = AlivePlayersNumber() + 1;
}

void GameModeBattleRoyale::finish() {
  gameFinished = true;
  freezeTheLiving();
  Character* me = GameCore::Me.get();
  const bool meDead = !me || me->isDead();
  eng::Log::Info(std::string("finish ") + (meDead ? "True" : "False"));
  if (!me) return;
  if (meDead) {
    // The place is one behind those still standing: with one survivor the dead local player is
    // second.
    GameCore::SetBattleRoyalePlace(me->viewID(), AlivePlayersNumber() + 1);
    return;
  }
  GameCore::SetBattleRoyalePlace(me->viewID(), 1);
  PUNConnection::GameEnded = true;
  // Held as a Ref, which reads null once the match scene is gone, so the delayed step can tell
  // that the match was left.
  eng::Ref<GameModeBattleRoyale> self = this;
  Core::WaitBefore(2.0f, std::function<void()>([self] {
    if (self) toRewards();  // not once the match has been left
  }));
}

}  // namespace Kelvane
