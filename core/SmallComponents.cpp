/*
 * Implements three scene components driven by the engine's frame and camera events. The image
 * animation advances on its own Update, while the billboard and the fog switch subscribe in
 * OnEnable and unsubscribe in OnDisable, so a disabled component gets no events.
 */
#include "core/SmallComponents.h"

#include "core/GlobalEvents.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

void ImageSpriteAnimation::Awake() {
  // Computed once: 10 fps gives 0.1 s, and 0 or less gives 0, a new picture every frame.
  delay = fps > 0 ? 1.0f / fps : 0.0f;
  if (!image) image = GetComponent<eng::Image>();
}

void ImageSpriteAnimation::Update() {
  if (maskSprites.empty() || !image) return;  // nothing to show
  delayCounter += eng::Time::deltaTime();
  if (delayCounter >= delay) {
    // Surplus time is dropped, so a long frame still advances one picture.
    delayCounter = 0;
    // The counter keeps growing and the remainder wraps it: with 3 sprites, count 4 shows sprite
    // 1.
    image->SetSprite(maskSprites[static_cast<size_t>(imageCounter) % maskSprites.size()]);
    ++imageCounter;
  }
}

void LookAtCamera::OnEnable() { GlobalEvents::onLateUpdate.Add(this, &LookAtCamera::onLateUpdate); }
void LookAtCamera::OnDisable() { GlobalEvents::onLateUpdate.Remove(this, &LookAtCamera::onLateUpdate); }

void LookAtCamera::onLateUpdate() {
  if (!cam) {
    if (eng::Camera* m = eng::Camera::main()) cam = m->transform();
  }
  if (!cam || !t) return;
  eng::Vector3 f = cam->forward();
  // Uses the camera's direction, not its position, so all billboards stay parallel.
  t->SetRotation(eng::Quaternion::LookRotation(-f, eng::Vector3::up()));
}

void DisableFogPerCamera::OnEnable() {
  eng::Camera::onPreRender.Add(this, &DisableFogPerCamera::onPreRender);
  eng::Camera::onPostRender.Add(this, &DisableFogPerCamera::onPostRender);
}
void DisableFogPerCamera::OnDisable() {
  eng::Camera::onPreRender.Remove(this, &DisableFogPerCamera::onPreRender);
  eng::Camera::onPostRender.Remove(this, &DisableFogPerCamera::onPostRender);
}

// The event comes for every camera, hence the owner check; the fog state must be saved before it
// is overwritten.
void DisableFogPerCamera::onPreRender(eng::Camera& c) {
  if (c.gameObject() != gameObject()) return;
  revertFogState = eng::RenderSettings::fog;
  eng::RenderSettings::fog = false;
  applied_ = true;
}

void DisableFogPerCamera::onPostRender(eng::Camera& c) {
  // Without applied_, a post-render with no matching pre-render would restore a stale state.
  if (c.gameObject() != gameObject() || !applied_) return;
  eng::RenderSettings::fog = revertFogState;
  applied_ = false;
}

}  // namespace Kelvane
