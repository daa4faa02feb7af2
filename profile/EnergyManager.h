#pragma once
#include "platform/engine/Engine.h"

namespace Kelvane {

// A service under Core (start-up hook: no behaviour yet).
class EnergyManager : public eng::Behaviour {};

}  // namespace Kelvane
