#pragma once
// The offer popup (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIOffer : public UIBase {};

}  // namespace Kelvane
