#include "core/SmallComponents.h"

#include "platform/ui/Graphic.h"

namespace Kelvane {

void ImageSpriteAnimation::Awake() {
  delay = fps > 0 ? 1.0f / fps : 0.0f;
  if (!image) image = GetComponent<eng::Image>();
}

void ImageSpriteAnimation::Update() {
  if (maskSprites.empty() || !image) return;  // nothing to show
  delayCounter += eng::Time::deltaTime();
  if (delayCounter >= delay) {
    delayCounter = 0;
    image->SetSprite(maskSprites[static_cast<size_t>(imageCounter) % maskSprites.size()]);
    ++imageCounter;
  }
}

}  // namespace Kelvane
