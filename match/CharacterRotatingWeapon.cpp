/*
 * Keeps a ring of pooled weapons circling a character, one for each level of the RotatingWeapon1
 * perk up to maxPoints. Awake builds the hidden points and must run first; after that CheckLevel,
 * ResetWeapon or the perk event sets activePointsNumber, and updatePoints borrows or returns
 * weapons to match. Update then advances the shared angle rotatingValue each frame, and place()
 * lays the ring out from it.
 */
#include "match/CharacterRotatingWeapon.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Core.h"
#include "data/GameSettings.h"
#include "match/Character.h"

namespace Kelvane {

void CharacterRotatingWeapon::Awake() {
  eng::GameObject* root = eng::GameObject::Create("CharacterRotatingWeapon", transform());
  root->transform()->SetLocalPosition({});
  root->transform()->SetLocalRotation(eng::Quaternion::identity());
  points.clear();
  for (int i = 0; i < maxPoints; ++i) {
    eng::GameObject* p = eng::GameObject::Create("Point" + std::to_string(i + 1), root->transform());
    p->transform()->SetLocalPosition({});
    p->SetActive(false);
    points.emplace_back(p->transform());
  }
  // One slot for each point: updatePoints and place use the same index for both lists, so their
  // sizes must stay equal.
  weapons_.assign(points.size(), nullptr);
}

void CharacterRotatingWeapon::SetChar(Character* c) {
  if (character_.get() == c) return;
  character_ = c;
  if (c) {
    c->onPerksUpgraded.Add(this, &CharacterRotatingWeapon::onPerksUpgraded);
    // Starting from the current heading keeps the first Update from taking the whole heading as a
    // turn.
    lastFrameRotation = c->transform()->eulerAngles().y;
  }
}

Character* CharacterRotatingWeapon::GetChar() const { return character_.get(); }

// True for everyone but the owner, whose own ring does not hurt it.
bool CharacterRotatingWeapon::IsDamageApplyed(const Character* forChar) const { return forChar != character_.get(); }

// Damage grows with the perk level, not with the weapons shown: level 1 gives 50, level 3 gives
// 70.
int16_t CharacterRotatingWeapon::GetDamage() const { return static_cast<int16_t>(10 * activePointsNumber + 40); }

void CharacterRotatingWeapon::ResetWeapon() {
  activePointsNumber = 0;
  updatePoints();
}

void CharacterRotatingWeapon::CheckLevel() {
  Character* c = character_.get();
  activePointsNumber = c && c->perksProgress ? c->perksProgress->GetPerkLevel(PerkType::RotatingWeapon1) : 0;
  updatePoints();
}

void CharacterRotatingWeapon::onPerksUpgraded(PerkType perk, int level) {
  if (perk != PerkType::RotatingWeapon1) return;
  activePointsNumber = level;
  updatePoints();
}

eng::GameObject* CharacterRotatingWeapon::WeaponAt(int i) const {
  return i >= 0 && i < static_cast<int>(weapons_.size()) ? weapons_[static_cast<size_t>(i)].get() : nullptr;
}

// Can be called repeatedly: a slot that already holds a weapon keeps it, and only slots whose
// state changed touch the pool.
void CharacterRotatingWeapon::updatePoints() {
  const std::string templ = Core::GameSettings ? Core::GameSettings->Prefabs.rotatingWeapon : std::string();
  for (size_t i = 0; i < points.size(); ++i) {
    eng::Transform* point = points[i].get();
    if (!point) continue;
    const bool shown = static_cast<int>(i) < activePointsNumber;
    eng::Ref<eng::GameObject>& held = weapons_[i];
    if (!shown && held) {
      Core::ReturnToPool(held.get());
      held = nullptr;
    }
    point->gameObject()->SetActive(shown);
    if (shown && !held && !templ.empty()) {
      eng::GameObject* w = Core::GetFromPool(templ);
      // The slot stays empty if the pool gives nothing, and the next call tries again.
      if (!w) continue;
      w->transform()->SetParent(point, false);
      held = w;
    }
  }
  place();
}

void CharacterRotatingWeapon::place() {
  const int n = activePointsNumber;
  if (n <= 0) return;
  // Spaced as if all n were shown, even when only maxPoints are.
  const float step = 2.0f * eng::Mathf::PI / static_cast<float>(n);
  for (size_t i = 0; i < points.size() && static_cast<int>(i) < n; ++i) {
    eng::Transform* point = points[i].get();
    if (!point) continue;
    // With three weapons the step is 120 degrees, so they sit at 0, 120 and 240 degrees plus the
    // shared angle, one unit from the centre.
    const float a = step * static_cast<float>(i) + rotatingValue;
    const eng::Vector3 offset(std::cos(a), 0, std::sin(a));
    point->SetLocalPosition(offset);
    point->SetLocalRotation(eng::Quaternion::LookRotation(offset));
    // The weapon stands on its point, pointing down (its own body may have drifted from the
    // point during the physics steps since the last frame: put back).
    if (eng::GameObject* w = weapons_[i].get()) {
      w->transform()->SetLocalPosition({0, kHeight, 0});
      w->transform()->SetLocalRotation(eng::Quaternion::Euler(90, 0, 0));
    }
  }
}

void CharacterRotatingWeapon::Update() {
  Character* c = character_.get();
  if (!c) return;
  const float heading = c->transform()->eulerAngles().y;
  if (activePointsNumber > 0) {
    // The orbit turns in the world: the owner's own turn since last frame is taken back.
    rotatingValue += eng::Time::deltaTime() * rotatingSpeed * 2.0f * eng::Mathf::PI +
                     (heading - lastFrameRotation) * eng::Mathf::Deg2Rad;
    rotatingValue = std::fmod(rotatingValue, 2.0f * eng::Mathf::PI);
    place();
  }
  // Updated even with no weapons, so turns made before the first one appears are not added to the
  // orbit later.
  lastFrameRotation = heading;
}

void CharacterRotatingWeapon::OnDestroy() {
  // The weapons are pooled: they go back before the character's objects are destroyed.
  if (!Core::Instance) return;
  for (eng::Ref<eng::GameObject>& w : weapons_) {
    if (w) Core::ReturnToPool(w.get());
    w = nullptr;
  }
}

}  // namespace Kelvane
