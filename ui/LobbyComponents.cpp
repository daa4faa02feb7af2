/*
 * Drives the small moving parts of the lobby: a camera and a weapon turned each frame, a version
 * text written once and a coin burst. The burst has the only longer flow: it converts a world
 * point to a place in the UI, emits without damping, then lets delayed callbacks on Core restore
 * the damping and replay the clip.
 */
#include "ui/LobbyComponents.h"

#include "core/Core.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/LobbyAutoActions.h"
#include "ui/UICore.h"

namespace Kelvane {

void LobbyAutoActions::Init() {
  if (inited_) return;
  inited_ = true;
  if (Core::UI) Core::UI->onStateChanged.Add(this, &LobbyAutoActions::onStateChanged);
}

void LobbyCamera::Update() {
  if (target && t) t->LookAt(target->transform()->position(), eng::Vector3::up());
}

void WeaponShopRotation::Update() {
  // Scaling by the frame time keeps the speed independent of the frame rate: at 110 degrees per
  // second, a frame of 0.02 s turns 2.2 degrees.
  if (t) t->Rotate({0, rotationSpeed * eng::Time::deltaTime(), 0});
}

void ApplicationVersion::Awake() {
  if (auto* text = GetComponent<eng::Text>()) text->SetText("Version " + eng::Device::AppVersion());
}

void MoneyParticles::Awake() {
  if (!ps) ps = GetComponent<eng::UiParticles>();
}

void MoneyParticles::Emit(eng::Vector3 worldPosition, int particlesNumber) {
  if (!ps) return;
  eng::Camera* cam = eng::Camera::main();
  eng::RectTransform* rt = eng::RectTransform::Of(ps->gameObject());
  eng::Transform* parent = rt ? rt->transform()->parent() : nullptr;
  eng::RectTransform* prt = parent ? eng::RectTransform::Of(parent->gameObject()) : nullptr;
  const float screenWidth = eng::Input::screenSize().x;
  if (cam && rt && prt && screenWidth > 0) {
    const eng::Vector3 screen = cam->WorldToScreenPoint(worldPosition);
    // Converts screen pixels to the parent's units: a parent 1080 wide on a 2160 pixel screen
    // gives 0.5, so x = 800 becomes 400. The height uses the same factor.
    const float k = prt->width() / screenWidth;
    rt->SetAnchoredPosition({screen.x * k, screen.y * k});
  }
  // The coins fly out quickly, then drift (the drag stands for the velocity limit and the
  // external forces switched back after half a second).
  const float damping = ps->damping;
  ps->damping = 0;
  ps->Emit(particlesNumber);
  // The object may be gone when a callback runs, so each one tests this reference first.
  eng::Ref<MoneyParticles> self = this;
  Core::WaitBefore(0.5f, std::function<void()>([self, damping] {
    if (!self || !self->ps) return;
    self->ps->damping = damping;
    // These delays start after the first half second, so the clip plays 0.8, 0.9 and 1.0 s after
    // the burst.
    for (float after : {0.3f, 0.4f, 0.5f})
      Core::WaitBefore(after, std::function<void()>([self] {
        if (self) self->playGet();
      }));
  }));
}

void MoneyParticles::playGet() {
  if (!getAnimation) return;
  if (getAnimation->isPlaying()) getAnimation->Stop();
  getAnimation->Play(kGetClip);
}

}  // namespace Kelvane
