#pragma once
// Empty screens kept with the screen set (nothing opens them): the arsenal and the friends
// list; and the weapon-slot button view, which finds its parts by child name.
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIArsenal : public UIBase {
 public:
  void Init() override {}
};

class UIFriends : public UIBase {};

class SlotButton : public eng::Behaviour {
 public:
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Text> slotName, lockText;
  eng::Ref<eng::Image> slotImage, weaponImage, blockBackground, lockImage;
  // Takes its own button and its parts ("Text-slot name", "Image-slot", "Image-weapon",
  // "Image-lock background", "Image-lock", "Text-lock text"); nothing calls it.
  void Init();
};

}  // namespace Kelvane
