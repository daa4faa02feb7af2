#pragma once
// The weapon's looks that follow its owner's perks and power-ups: inside the hand-held weapon
// model and inside each projectile model, a WeaponEffectPivot carries the effect of the
// owner's Damage perk level (a pooled level effect), its own copy of the quad-damage effect and
// the trails under it. WeaponPivot marks where the hand-held model hangs in a skin model.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/WorldEffects.h"

namespace Kelvane {

class WeaponEffectPivot : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::TrailRenderer>> trails;  // collected at SetLevel, hidden ones included
  eng::Ref<eng::GameObject> spawnedEffect;           // the level effect, lent by its pool
  eng::Ref<eng::GameObject> spawnedQuadPowerUpEffect;  // made on the first frame (not pooled)

  // The level effect of `level` (held within the configured effects) in place of the current.
  void SetLevel(int level);
  // Gives the level effect back to its pool (the model is going back to its own).
  void ReleaseLevelEffect();
  // Shows or hides the quad copy (nothing before it is made).
  void SetActiveQuadPowerUpEffect(bool active);
  // Clears every collected trail and switches it on or off (nothing before the first SetLevel).
  void SetActiveTrails(bool active);

  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<eng::TrailRenderer*> found_;  // kept storage of the trail search
};

// Marks the hand of a skin model: the weapon model hangs here.
class WeaponPivot : public eng::Behaviour {};

}  // namespace Kelvane
