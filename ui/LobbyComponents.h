#pragma once
// Small components of the lobby scene: the camera that keeps looking at its target, the shop's
// turning weapon, the version label and the coin burst that flies to the money bar.
#include "platform/engine/Engine.h"
#include "platform/math/Vector.h"
#include "platform/render/WorldEffects.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Particles.h"

namespace Kelvane {

// Turns its object every frame to look at `target` (world up).
class LobbyCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> target;
  eng::Ref<eng::Transform> t;

 protected:
  void Awake() override { t = transform(); }
  void Update() override;
};

// Spins its object about its own vertical axis.
class WeaponShopRotation : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> t;
  float rotationSpeed = 110;  // degrees per second

 protected:
  void Awake() override { t = transform(); }
  void Update() override;
};

// Writes "Version <the application's version>" into the text on its object.
class ApplicationVersion : public eng::Behaviour {
 protected:
  void Awake() override;
};

// A coin burst from a world point towards the money bar, then the bar's clip three times.
class MoneyParticles : public eng::Behaviour {
 public:
  eng::Ref<eng::ClipAnimation> getAnimation;
  eng::Ref<eng::UiParticles> ps;
  static constexpr const char* kGetClip = "OnMoneyChanged";

  void Emit(eng::Vector3 worldPosition, int particlesNumber);

 protected:
  void Awake() override;

 private:
  void playGet();
};

}  // namespace Kelvane
