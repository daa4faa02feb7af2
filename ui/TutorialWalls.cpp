/*
 * Destroys its own object on waking unless Core::FirstLaunch is set.
 */
#include "ui/TutorialWalls.h"

#include "core/Core.h"

namespace Kelvane {

void TutorialWalls::Awake() {
  if (!Core::FirstLaunch) eng::Object::Destroy(gameObject());
}

}  // namespace Kelvane
