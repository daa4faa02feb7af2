#pragma once
// Small scene components: a looping picture animation for interface images, a billboard that
// faces the match camera, and a camera that draws without the scene's fog.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace eng {
class Image;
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

}  // namespace Kelvane
