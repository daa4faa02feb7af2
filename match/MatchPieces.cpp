/*
 * Chooses the points where characters spawn and bots walk, and sets the look of the island point
 * and the arena floor. The random searches share one pattern: draw a start index, walk the list
 * cyclically so each point is tried once per pass, and return the first that passes the tests.
 * Spawn searches take the ring from TargetGameMode, the mode being started, while way point
 * searches read the running GameCore::GameMode.
 */
#include "match/MatchPieces.h"

#include "core/Utils.h"
#include "match/BattleRoyaleRing.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "platform/render/WorldView.h"

namespace Kelvane {

namespace {
std::vector<eng::Ref<eng::Transform>> childrenOf(const eng::GameObject* g) {
  std::vector<eng::Ref<eng::Transform>> out;
  if (g)
    for (const auto& c : g->children()) out.emplace_back(c->transform());
  return out;
}
// The index must lie within the list, which callers get from % n or a draw below n. The entry
// itself may be null.
eng::Transform* at(const std::vector<eng::Ref<eng::Transform>>& pts, int i) { return pts[static_cast<size_t>(i)].get(); }

// The ring of the mode being started (by TargetGameMode), or null.
BattleRoyaleRing* targetModeRing() {
  if (GameCore::TargetGameMode == GameMode::Arena) return GameModeArena::ring.get();
  if (GameCore::TargetGameMode == GameMode::BattleRoyale) return GameModeBattleRoyale::ring.get();
  return nullptr;
}
bool inCircle(const BattleRoyaleRing* ring, eng::Vector3 p) {
  // Without a ring nothing counts as inside. With a radius of 50, a point 39 from randomCenter
  // passes and one 41 away fails.
  return ring && Utils::CheckPlanarDistance(p, ring->randomCenter, ring->radius() * 0.8f);
}
void setShown(const eng::Ref<eng::GameObject>& g, bool shown) {
  if (g) g->SetActive(shown);
}
}  // namespace

// ---- spawn points ------------------------------------------------------------------------------

void SpawnPoints::Init() {
  points = childrenOf(gameObject());
  // Tutorial points that are already set are kept, so a repeated Init does not replace them.
  if (tutorialPoints.empty())
    if (eng::GameObject* t = eng::GameObject::Find("TutorialPoints")) tutorialPoints = childrenOf(t);
}

const std::vector<eng::Ref<eng::Transform>>& SpawnPoints::Points() {
  if (points.empty()) points = childrenOf(gameObject());
  return points;
}

bool SpawnPoints::isSomthingInRadius(eng::Vector3 point, const std::vector<eng::Ref<Character>>& chars, float radius) {
  for (const eng::Ref<Character>& c : chars)
    if (c && c->Initialized && Utils::CheckPlanarDistance(point, c->transform()->position(), radius)) return true;
  return false;
}

eng::Transform* SpawnPoints::GetRandomPoint() {
  const auto& pts = Points();
  const int n = static_cast<int>(pts.size());
  okayPoints.clear();
  if (n == 0) {
    eng::Log::Error("SpawnPoints " + gameObject()->name() + " has no points");
    return nullptr;
  }
  // With 4 points and a start of 3 the walk visits 3, 0, 1, 2.
  const int start = eng::Random::Range(0, n);
  const BattleRoyaleRing* ring = targetModeRing();
  for (int i = 0; i < n; ++i) {
    eng::Transform* p = at(pts, (start + i) % n);
    if (!p) continue;
    // In modes without a ring this test drops out and every non-null point stays a candidate.
    if (ring && ring->IsOutside(p->position())) continue;
    // Listed before the occupancy test, so that the fallback below has in-ring points to draw from
    // when all of them are occupied.
    okayPoints.emplace_back(p);
    if (!isSomthingInRadius(p->position(), GameCore::PlayersInRoom, 3.0f)) return p;
  }
  if (!okayPoints.empty())
    return okayPoints[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(okayPoints.size())))].get();
  return at(pts, start);
}

eng::Transform* SpawnPoints::GetTutorialSpawnPoint() {
  for (const auto& p : tutorialPoints)
    if (p && !isSomthingInRadius(p->position(), GameCore::PlayersInRoom, 1.5f)) return p.get();
  if (!tutorialPoints.empty()) return tutorialPoints.front().get();
  const auto& pts = Points();
  if (pts.empty()) {
    eng::Log::Error("SpawnPoints " + gameObject()->name() + " has no points");
    return nullptr;
  }
  return pts.front().get();
}

// ---- way points --------------------------------------------------------------------------------

void WayPoints::Init() {
  points = childrenOf(gameObject());
  // The stamps match points index for index. At clock 0 the difference is 999, above the 3 second
  // reservation, so every point can be handed out at once.
  pointsRequestTimes.assign(points.size(), -999.0f);
}

const std::vector<eng::Ref<eng::Transform>>& WayPoints::Points() {
  // Goes through Init rather than childrenOf alone, so the request times are rebuilt along with
  // the points.
  if (points.empty()) Init();
  return points;
}

// Calls Points() first, so after a result of 0 or more the callers can index the points member
// directly. -1 means there are none.
int WayPoints::randomStart(const char* what) {
  const int n = static_cast<int>(Points().size());
  if (n == 0) {
    eng::Log::Error(std::string("WayPoints ") + gameObject()->name() + " has no points (" + what + ")");
    return -1;
  }
  return eng::Random::Range(0, n);
}

bool WayPoints::isInBattleRoyaleCircle(eng::Vector3 p) { return inCircle(GameModeBattleRoyale::ring.get(), p); }

bool WayPoints::isInArenaCircle(eng::Vector3 p) { return inCircle(GameModeArena::ring.get(), p); }

bool WayPoints::isSomthingInRadius(eng::Vector3 point, float radius) {
  return SpawnPoints::isSomthingInRadius(point, GameCore::PlayersInRoom, radius);
}

eng::Transform* WayPoints::GetRandomPointNearCharacter(const Character* character, float maxDistance,
                                                       const eng::Transform* exceptPoint) {
  const int start = randomStart("near a character");
  if (start < 0) return nullptr;
  const int n = static_cast<int>(points.size());
  const eng::Vector3 from = character ? character->transform()->position() : eng::Vector3();
  // Without a running mode the search behaves as in IO: distance and exceptPoint alone decide.
  const GameMode mode = GameCore::GameMode ? GameCore::GameMode->Type() : GameMode::IO;
  // With maxDistance 10 the passes reach 10 and then 20. The second tests the near points again,
  // but those have already failed, so only the farther ones can add a result.
  for (int k = 1; k <= 2; ++k) {
    for (int i = 0; i < n; ++i) {
      eng::Transform* p = at(points, (start + i) % n);
      if (!p || p == exceptPoint) continue;
      if (!Utils::CheckPlanarDistance(p->position(), from, static_cast<float>(k) * maxDistance)) continue;
      if (mode == GameMode::BattleRoyale) {
        if (isInBattleRoyaleCircle(p->position())) return p;
      } else if (mode == GameMode::Arena) {
        if (isInArenaCircle(p->position())) return p;
      } else {
        return p;
      }
    }
  }
  // This fallback has passed none of the tests: it may be exceptPoint itself or lie out of range.
  return at(points, start);
}

eng::Transform* WayPoints::GetWaypoint(eng::Vector3 target, float maxRadius) {
  const int start = randomStart("near a target");
  if (start < 0) return nullptr;
  const int n = static_cast<int>(points.size());
  // The points list is public and can be filled without Init, so the stamps are brought to its
  // length before they are indexed. Doing so drops all reservations.
  if (pointsRequestTimes.size() != points.size()) pointsRequestTimes.assign(points.size(), -999.0f);
  const float now = eng::Time::time();
  for (int i = 0; i < n; ++i) {
    const int idx = (start + i) % n;
    eng::Transform* p = at(points, idx);
    if (!p || !Utils::CheckPlanarDistance(p->position(), target, maxRadius)) continue;
    // A point handed out at 10.0 is passed over at 12.9 and available again at 13.1.
    if (now - pointsRequestTimes[static_cast<size_t>(idx)] > DISABLE_POINT_TIME) {
      pointsRequestTimes[static_cast<size_t>(idx)] = now;
      return p;
    }
  }
  // A fresh draw that ignores radius and reservation, and leaves the point's stamp as it was.
  return at(points, eng::Random::Range(0, n));
}

eng::Transform* WayPoints::GetRandomPoint() {
  const int start = randomStart("anywhere");
  if (start < 0) return nullptr;
  const int n = static_cast<int>(points.size());
  const bool battleRoyale = GameCore::GameMode && GameCore::GameMode->Type() == GameMode::BattleRoyale;
  for (int i = 0; i < n; ++i) {
    eng::Transform* p = at(points, (start + i) % n);
    if (!p) continue;
    // Only BattleRoyale looks at the ring here, and there occupancy is not checked. Arena uses the
    // occupancy test like the other modes.
    if (battleRoyale ? isInBattleRoyaleCircle(p->position()) : !isSomthingInRadius(p->position(), 5.0f)) return p;
  }
  return at(points, start);
}

eng::Transform* WayPoints::GetRandomPointInsideRing(const BattleRoyaleRing* ring) {
  const int start = randomStart("inside the ring");
  if (start < 0) return nullptr;
  const int n = static_cast<int>(points.size());
  for (int i = 0; i < n; ++i) {
    eng::Transform* p = at(points, (start + i) % n);
    if (p && ring && !ring->IsOutside(p->position())) return p;
  }
  // Unlike the other way point searches this one has no fallback point, so callers must handle
  // null even when points exist. A null ring ends here too.
  return nullptr;
}

// ---- the island ----------------------------------------------------------------------------------

void PlayerTeleportPoint::SetType(IslandType t) {
  type = t;
  const bool end = t == IslandType::End;
  // The two groups are always set to opposite states, so a repeated call with another type
  // switches the look completely. Unassigned objects are skipped.
  for (const auto* g : {&healChar, &trainerChar, &healthLabel, &trainerLabel}) setShown(*g, end);
  for (const auto* g : {&damageChar, &maxHealthChar, &damageLabel, &maxHealthLabel}) setShown(*g, !end);
}

void MapColor::Apply() {
  // mapIndex is shared by all floors and read only here, so a later change shows only after
  // another Apply. With 2 colours, 0 and 1 are valid; any other index leaves the sprites' own
  // colours.
  if (mapIndex < 0 || mapIndex >= static_cast<int>(textures.size())) return;
  const eng::Color c = textures[static_cast<size_t>(mapIndex)];
  for (eng::WorldSprite* s : GetComponentsInChildren<eng::WorldSprite>(true)) s->color = c;
}

}  // namespace Kelvane
