/*
 * Fills the references of a weapon-slot button: the Button comes from its own object, the texts
 * and images by child name, so a renamed child is no longer found.
 */
#include "ui/UIArsenal.h"

#include "ui/FindPart.h"

namespace Kelvane {

void SlotButton::Init() {
  btn = GetComponent<eng::Button>();
  slotName = FindPart<eng::Text>(transform(), "Text-slot name");
  slotImage = FindPart<eng::Image>(transform(), "Image-slot");
  weaponImage = FindPart<eng::Image>(transform(), "Image-weapon");
  blockBackground = FindPart<eng::Image>(transform(), "Image-lock background");
  lockImage = FindPart<eng::Image>(transform(), "Image-lock");
  lockText = FindPart<eng::Text>(transform(), "Text-lock text");
}

}  // namespace Kelvane
