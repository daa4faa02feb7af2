/*
 * Turns a built arena into a playable match by looking up scene objects by name or path, adding
 * match components to those found, and copying the ring's values and the floor colour from the
 * layout. The lookups do not depend on each other, so a missing object costs only its own part of
 * the set-up. "GameCore" is the exception: without it the function logs an error and returns,
 * though everything attached earlier stays. GameCore is added after the components on its own
 * object and all the other pieces. InstallMatchSetUp hands this function to the arena scenes,
 * which supply the layout when they call it.
 */
#include "match/BattleRoyaleRing.h"
#include "match/BloodEffect.h"
#include "match/BotsManager.h"
#include "match/GameCore.h"
#include "match/GameStates.h"
#include "match/MatchCamera.h"
#include "match/MatchPieces.h"
#include "match/PUNConnection.h"
#include "platform/engine/Log.h"
#include "platform/math/Color.h"
#include "platform/physics/Layers.h"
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
  if (GameObject* g = GameObject::Find("Island/Teleport")) {
    auto* tp = g->AddComponent<PlayerTeleportPoint>();
    auto figure = [g](const char* name) {
      eng::Transform* t = g->transform()->Find(name);
      // A figure or label the island lacks becomes an empty reference, so one missing child does
      // not stop the others from being wired.
      return eng::Ref<GameObject>(t ? t->gameObject() : nullptr);
    };
    tp->healChar = figure("healChar");
    tp->trainerChar = figure("trainerChar");
    tp->damageChar = figure("damageChar");
    tp->maxHealthChar = figure("maxHealthChar");
    tp->healthLabel = figure("healthLabel");
    tp->trainerLabel = figure("trainerLabel");
    tp->damageLabel = figure("damageLabel");
    tp->maxHealthLabel = figure("maxHealthLabel");
    // An arena starts on its start island look; its end turns it into the end island.
    tp->SetType(PlayerTeleportPoint::IslandType::Start);
  }
  if (GameObject* g = GameObject::Find("Island/NextArenaTeleport")) g->AddComponent<NextArenaTeleport>();
  SetUpMatchPickups(layout);
  if (GameObject* g = GameObject::Find("Floor")) {
    auto* look = g->AddComponent<MapColor>();
    const eng::Color floor = eng::Color::FromHex(layout.colors.floor).value_or(eng::Color::gray());
    // The second look is derived from the first, darkened most in red and least in blue, with
    // alpha kept. A floor of (0.5, 0.5, 0.5) gives (0.4, 0.425, 0.475). A colour string that does
    // not parse starts from gray instead.
    look->textures = {floor, {floor.r * 0.8f, floor.g * 0.85f, floor.b * 0.95f, floor.a}};
    look->Apply();
  }
  if (GameObject* g = GameObject::Find("BloodEffect")) g->AddComponent<BloodEffect>();
  // The camera follows the local player; its default size is the one the arena gave it.
  if (GameObject* g = GameObject::Find("CameraRig")) g->AddComponent<CharCamera>();
  // Thrown weapons meet walls and characters only: traps, zones and pickups never report them.
  for (const char* other : {"Trap", "Zone", "Pickup"}) eng::Layers::SetCollision("Bullet", other, false);
  GameObject::Create("OfflineMode")->AddComponent<OfflineModeMarker>();
  GameObject* match = GameObject::Find("GameCore");
  if (!match) {
    eng::Log::Error("Arena " + layout.name + ": no GameCore object; the scene holds no match");
    return;
  }
  match->AddComponent<GameStates>();
  match->AddComponent<BotsManager>();
  auto* bonuses = match->AddComponent<BonusesSpawner>();
  if (GameObject* c = GameObject::Find("Corners")) {
    // Each corner is set on its own, so a missing one leaves just that field at its default.
    if (eng::Transform* t = c->transform()->Find("RightTop")) bonuses->corners.rightTop = t;
    if (eng::Transform* t = c->transform()->Find("LeftBottom")) bonuses->corners.leftBottom = t;
  }
  match->AddComponent<GameCore>();
}

void InstallMatchSetUp() { SetArenaMatchSetUp(SetUpMatchScene); }

}  // namespace Kelvane
