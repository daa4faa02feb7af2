#include "match/MatchPieces.h"

#include "core/Utils.h"
#include "match/Character.h"
#include "match/GameCore.h"

namespace Kelvane {

namespace {
std::vector<eng::Ref<eng::Transform>> childrenOf(const eng::GameObject* g) {
  std::vector<eng::Ref<eng::Transform>> out;
  if (g)
    for (const auto& c : g->children()) out.emplace_back(c->transform());
  return out;
}
// Whether an initialised character (living or dead) stands within `radius` of `p`.
bool occupied(eng::Vector3 p, float radius) {
  for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
    if (c && c->Initialized && Utils::CheckPlanarDistance(p, c->transform()->position(), radius)) return true;
  return false;
}
}  // namespace

void SpawnPoints::Init() {
  points = childrenOf(gameObject());
  if (tutorialPoints.empty())
    if (eng::GameObject* t = eng::GameObject::Find("TutorialPoints")) tutorialPoints = childrenOf(t);
}

const std::vector<eng::Ref<eng::Transform>>& SpawnPoints::Points() {
  if (points.empty()) points = childrenOf(gameObject());
  return points;
}

eng::Transform* SpawnPoints::GetRandomPoint() {
  const auto& pts = Points();
  const int n = static_cast<int>(pts.size());
  if (n == 0) return nullptr;
  const int start = eng::Random::Range(0, n);
  for (int i = 0; i < n; ++i) {
    eng::Transform* p = pts[static_cast<size_t>((start + i) % n)].get();
    if (p && !occupied(p->position(), 3.0f)) return p;
  }
  return pts[static_cast<size_t>(start)].get();
}

eng::Transform* SpawnPoints::GetTutorialSpawnPoint() {
  for (const auto& p : tutorialPoints)
    if (p && !occupied(p->position(), 1.5f)) return p.get();
  if (!tutorialPoints.empty() && tutorialPoints.front()) return tutorialPoints.front().get();
  const auto& pts = Points();
  return pts.empty() ? nullptr : pts.front().get();
}

void WayPoints::Init() { points = childrenOf(gameObject()); }

}  // namespace Kelvane
