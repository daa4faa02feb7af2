#pragma once
// The lobby's level panel (its behaviour comes with the lobby).
#include "ui/UIBase.h"

namespace Kelvane {

class UIPlayerLevel : public UIBase {};

}  // namespace Kelvane
