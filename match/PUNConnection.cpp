/*
 * Takes the local player into and out of a match. JoinRoom clears the abort flag and hands over to
 * joinStep, which checks that a match exists, creates the character and passes it to
 * GameCore::SetMe before the bonuses start and the game is counted. LeftRoom goes back to the
 * lobby, through the rewards state if a character is still there. GameEnded ties the two together:
 * a join clears it, and leaving only logs once it is set.
 */
#include "match/PUNConnection.h"

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "data/GameSettings.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/MatchPieces.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"

namespace Kelvane {

void PUNConnection::Awake() {
  // The back key while a match is being joined drops the join.
  UICore::ForceDisconnect = [] { ForceDisconnect = true; };
}

// The hook is static and outlives this object, so it is emptied here.
void PUNConnection::OnDestroy() { UICore::ForceDisconnect = nullptr; }

void PUNConnection::JoinRoom() {
  eng::Log::Info("Enter waitAndStartGame JoinRoom");
  ForceDisconnect = false;
  joinStep();
}

void PUNConnection::joinStep() {
  if (ForceDisconnect) return;
  if (!GameCore::IsHere()) {
    // A scene GameCore refused is on its way back to the lobby already.
    eng::Scene* active = eng::SceneManager::GetActiveScene();
    if (GameCore::refusedScene_ != 0 && active && active->handle() == GameCore::refusedScene_) return;
    eng::Log::Error("There is no match in scene " + (active ? active->name() : std::string("?")) +
                    "; back to the lobby");
    Core::LoadLobbyScene();
    return;
  }
  eng::Log::Info("on joined to room");
  const std::string prefab = Core::GameSettings ? Core::GameSettings->Prefabs.PlayerPrefab : std::string();
  eng::GameObject* go = prefab.empty() ? nullptr
                                       : eng::Templates::Instantiate(prefab, eng::Vector3{}, eng::Quaternion::identity());
  Character* me = go ? go->GetComponent<Character>() : nullptr;
  if (!me) eng::Log::Error("The player template \"" + prefab + "\" makes no character");
  GameCore::SetMe(me);
  // BotController::updateSpawn refuses to spawn while this is set, so a value left from the
  // previous match would keep the bots out.
  GameEnded = false;
  if (GameCore::Bonuses) GameCore::Bonuses->OnJoinedRoomCustom();
  // Counted without a change notification: the next notified change saves it.
  PlayerStatsLight& stats = Core::Player.NewBalance().Stats();
  stats.SetGamesPlayed(stats.GamesPlayed() + 1);
}

void PUNConnection::LeftRoom() {
  eng::Log::Info("Left room");
  if (GameEnded) return;
  eng::Log::Error("Left room without GameEnded");
  if (GameCore::Me) {
    // Set before the load, so that a second LeftRoom returns at the check above and does not load
    // the lobby again.
    GameEnded = true;
    Core::LoadLobbyScene([] {
      if (Core::UI) Core::UI->SetState(UIState::GameRewards);
    });
  } else {
    GameCore::SetMe(nullptr);
    Core::LoadLobbyScene();
  }
}

// ---- OfflineModeMarker -------------------------------------------------------------------------

void OfflineModeMarker::Awake() { GlobalEvents::onSecondUpdate.Add(this, &OfflineModeMarker::refresh); }

// Must name the same object and method as Add in Awake; a subscription left behind would call into
// a destroyed object.
void OfflineModeMarker::OnDestroy() { GlobalEvents::onSecondUpdate.Remove(this, &OfflineModeMarker::refresh); }

void OfflineModeMarker::refresh() {
  if (Core::Connection && !gameObject()->activeSelf()) gameObject()->SetActive(true);
}

}  // namespace Kelvane
