#pragma once
// Input axes for the match (start-up hook).
#include "platform/engine/Engine.h"

namespace Kelvane {

class InputManager : public eng::Behaviour {};

}  // namespace Kelvane
