#pragma once
// Lending the match's looks (skin and weapon models, projectiles, level effects, explosions)
// from Core's pools and giving them back.
#include <string>

#include "core/PoolController.h"

namespace Kelvane {

// The object of the pool `name`, active, as a root (Core logs when there is no such pool or it
// cannot grow); null then.
inline eng::GameObject* LendFromPool(const std::string& name) {
  if (name.empty()) return nullptr;
  return Core::GetFromPool(name);
}

// Gives a lent object back to its pool (found by the object's name). Quiet when the pools are
// gone (the game is closing); an object no pool made is left alone.
inline void GiveBackToPool(eng::GameObject* go) {
  if (!go || !Core::Instance) return;
  auto it = Core::Instance->pools.find(go->name());
  if (it == Core::Instance->pools.end() || !it->second) return;
  it->second->Return(go);
}

// Hangs a lent object under `parent` at the parent's origin, unturned, at scale 1.
inline void HangAt(eng::GameObject* go, eng::Transform* parent) {
  eng::Transform* t = go->transform();
  t->SetParent(parent, false);
  t->SetLocalPosition({});
  t->SetLocalRotation(eng::Quaternion::identity());
  t->SetLocalScale(eng::Vector3::one());
}

}  // namespace Kelvane
