#pragma once
// Sixteen stand-in fighters on an oval around the arena's middle for the world-drawing
// benchmarks: a disc with its facing and weapon marks and a trail each; every fourth one also
// bursts 30 particles when `particles` is set.
#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/render/WorldEffects.h"
#include "platform/render/WorldView.h"

namespace benchparts {

inline void AddStandInFighters(bool particles) {
  for (int i = 0; i < 16; ++i) {
    eng::GameObject* g = eng::GameObject::Create("Fighter" + std::to_string(i));
    const float a = static_cast<float>(i) * 0.39f;
    g->transform()->SetPosition({std::cos(a) * 5, 0, std::sin(a) * 7});
    auto* s = g->AddComponent<eng::WorldSprite>();
    s->facingMark = s->weaponMark = true;
    g->AddComponent<eng::TrailRenderer>();
    if (particles && i % 4 == 0) g->AddComponent<eng::ParticleSystem>()->Emit(30);
  }
}

}  // namespace benchparts
