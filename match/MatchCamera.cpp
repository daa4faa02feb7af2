/*
 * Moves the camera rig to the followed character and eases the view size toward a target. The
 * static setters only record a target on the current instance, which Awake publishes once a rig
 * exists; without one they do nothing. updateDelta then applies position and size on each delta
 * event, from Start until OnDestroy.
 */
#include "match/MatchCamera.h"

#include <cmath>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "match/Character.h"

namespace Kelvane {

void CharCamera::SetCharacter(Character* character) {
  if (CharCamera* c = instance.get()) c->target = character;
}

void CharCamera::SetScale(float scale) {
  // With a default size of 10, scale 1 targets 10 and scale 2 targets 13.
  if (CharCamera* c = instance.get())
    c->targetCamSize = c->defailtCamSize + (scale - 1) * c->defailtCamSize * kScaleShare;
}

void CharCamera::Awake() {
  instance = this;
  t = transform();
  if (t->childCount() > 0) {
    pivot = t->GetChild(0);
    if (pivot->childCount() > 0) cameraT = pivot->GetChild(0);
  }
  cam = cameraT ? cameraT->GetComponent<eng::Camera>() : nullptr;
  if (!cam) cam = GetComponentInChildren<eng::Camera>(true);
  // The scene's camera gives the default size unless the rig was given one.
  if (defailtCamSize <= 0 && cam) defailtCamSize = cam->orthographicSize;
  if (targetCamSize <= 0) targetCamSize = defailtCamSize;
}

void CharCamera::Start() {
  if (Core::GameSettings) settings = Core::GameSettings->Camera;
  GlobalEvents::onUpdateDelta.Add(this, &CharCamera::updateDelta);
}

void CharCamera::OnDestroy() {
  GlobalEvents::onUpdateDelta.Remove(this, &CharCamera::updateDelta);
  // Another rig's Awake may have taken the slot over, and its entry must survive this one's end.
  if (instance.get() == this) instance.reset();
}

void CharCamera::updateDelta(float deltaTime) {
  Character* who = target.get();
  // Without a target the size change pauses too, not just the movement.
  if (!who) return;
  t->SetPosition(who->transform()->position());
  if (eng::Camera* c = cam.get(); c && c->orthographicSize != targetCamSize) {
    const float step = kSizeSpeed * deltaTime;
    const float gap = targetCamSize - c->orthographicSize;
    // Landing on the target once the gap fits in one step prevents overshoot and lets the
    // inequality test above end the change. With deltaTime 0.02 the step is 0.001: a gap of -0.3
    // shrinks the size by 0.001, a gap of 0.0004 closes at once.
    c->orthographicSize = std::fabs(gap) <= step ? targetCamSize : c->orthographicSize + std::copysign(step, gap);
  }
}

}  // namespace Kelvane
