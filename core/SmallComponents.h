#pragma once
// Small scene components: a looping picture animation for interface images, a billboard that
// faces the match camera, and a camera that draws without the scene's fog.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace eng {
class Image;
class Camera;
}

namespace Kelvane {

// Cycles an image through `maskSprites` at `fps` pictures per second, at most one step a frame.
class ImageSpriteAnimation : public eng::Behaviour {
 public:
  std::vector<std::string> maskSprites;
  eng::Ref<eng::Image> image;
  float fps = 10;
  int imageCounter = 0;
  float delay = 0.1f;
  float delayCounter = 0;
  void Awake() override;
  void Update() override;
};

// A billboard: each late frame it turns its face to the main camera (its forward opposite to the
// camera's), keeping world up.
class LookAtCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> cam;
  eng::Ref<eng::Transform> t;
  void Awake() override { t = transform(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  void onLateUpdate();
};

// Its camera draws without the scene's fog; every other camera draws with it.
class DisableFogPerCamera : public eng::Behaviour {
 public:
  bool revertFogState = false;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void onPreRender(eng::Camera& c);
  void onPostRender(eng::Camera& c);
  bool applied_ = false;
};

}  // namespace Kelvane
