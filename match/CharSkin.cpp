#include "match/CharSkin.h"

#include "match/Character.h"
#include "platform/render/WorldView.h"

namespace Kelvane {

void CharSkin::Init(Character* character) { character_ = character; }

void CharSkin::SetActive(bool shown) {
  if (auto* look = GetComponent<eng::WorldSprite>()) look->SetEnabled(shown);
}

void CharSkin::SetDeath(bool dead) {
  if (dead == dead_) return;
  dead_ = dead;
  if (auto* look = GetComponent<eng::WorldSprite>()) look->color.a = dead ? 0.35f : 1.0f;
}

bool CharSkin::IsOffScreen() const {
  const auto* look = GetComponent<eng::WorldSprite>();
  return !look || !look->IsVisibleToAnyCamera();
}

}  // namespace Kelvane
