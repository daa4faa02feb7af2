#include "match/BattleRoyaleRing.h"
#include "match/BotsManager.h"
#include "match/GameCore.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "match/PUNConnection.h"
#include "platform/engine/Log.h"
#include "scenes/arena/ArenaLayout.h"
#include "scenes/arena/ArenaScenes.h"
#include "scenes/match/MatchScene.h"

namespace Kelvane {

void SetUpMatchScene(const ArenaLayout& layout) {
  using eng::GameObject;
  // Pieces the scene lacks are left out: GameCore reports them when it wakes.
  if (GameObject* g = GameObject::Find("SpawnPoints")) g->AddComponent<SpawnPoints>();
  if (GameObject* g = GameObject::Find("WayPoints")) g->AddComponent<WayPoints>();
  if (GameObject* g = GameObject::Find("Ring")) {
    auto* ring = g->AddComponent<BattleRoyaleRing>();
    ring->startScale = layout.ring.startScale;
    ring->scaleSpeed = layout.ring.scaleSpeed;
    ring->minScale = layout.ring.minScale;
    ring->baseRadius = layout.ring.baseRadius;
    if (GameObject* pts = GameObject::Find("RingPoints"))
      for (const auto& c : pts->children()) ring->spawnPoints.emplace_back(c->transform());
  }
  if (GameObject* g = GameObject::Find("Island/Teleport")) g->AddComponent<PlayerTeleportPoint>();
  if (GameObject* g = GameObject::Find("BloodEffect")) g->AddComponent<BloodEffect>();
  GameObject::Create("OfflineMode")->AddComponent<OfflineModeMarker>();
  GameObject* match = GameObject::Find("GameCore");
  if (!match) {
    eng::Log::Error("Arena " + layout.name + ": no GameCore object; the scene holds no match");
    return;
  }
  match->AddComponent<GameStates>();
  match->AddComponent<BotsManager>();
  match->AddComponent<BonusesSpawner>();
  match->AddComponent<GameCore>();
}

void InstallMatchSetUp() { SetArenaMatchSetUp(SetUpMatchScene); }

}  // namespace Kelvane
