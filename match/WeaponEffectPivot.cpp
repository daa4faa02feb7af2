#include "match/WeaponEffectPivot.h"

#include "core/Core.h"
#include "data/GameSettings.h"
#include "match/PooledLooks.h"
#include "platform/engine/Scene.h"
#include "platform/render/WorldEffects.h"

namespace Kelvane {

void WeaponEffectPivot::Start() {
  if (spawnedQuadPowerUpEffect || !Core::GameSettings) return;
  const std::string& name = Core::GameSettings->Prefabs.quadPowerUpEffect;
  if (name.empty() || !eng::Templates::Exists(name)) return;
  eng::GameObject* quad = eng::Templates::Instantiate(name);
  if (!quad) return;
  // This copy is the pivot's own: it is not lent, so it never goes back to a pool, and it glows
  // for as long as it is shown.
  if (auto* back = quad->GetComponent<ReturnToPool>()) eng::Object::Destroy(back);
  if (auto* ps = quad->GetComponent<eng::ParticleSystem>()) ps->loop = true;
  HangAt(quad, transform());
  quad->SetActive(false);
  spawnedQuadPowerUpEffect = quad;
}

void WeaponEffectPivot::SetLevel(int level) {
  ReleaseLevelEffect();
  static const std::string kNone;
  const std::string& name = Core::GameSettings ? Core::GameSettings->Prefabs.GetWeaponEffectByLevel(level) : kNone;
  if (eng::GameObject* effect = LendFromPool(name)) {
    HangAt(effect, transform());
    effect->SetActive(true);
    spawnedEffect = effect;
  }
  GetComponentsInChildren<eng::TrailRenderer>(found_, true);
  trails.assign(found_.begin(), found_.end());
}

void WeaponEffectPivot::ReleaseLevelEffect() {
  if (eng::GameObject* effect = spawnedEffect.get()) GiveBackToPool(effect);
  spawnedEffect.reset();
}

void WeaponEffectPivot::SetActiveQuadPowerUpEffect(bool active) {
  if (eng::GameObject* quad = spawnedQuadPowerUpEffect.get()) quad->SetActive(active);
}

void WeaponEffectPivot::SetActiveTrails(bool active) {
  for (const eng::Ref<eng::TrailRenderer>& t : trails) {
    if (!t) continue;
    t->Clear();
    t->SetEnabled(active);
  }
}

void WeaponEffectPivot::OnDestroy() {
  // A level effect still under the pivot is saved for its pool.
  ReleaseLevelEffect();
}

}  // namespace Kelvane
