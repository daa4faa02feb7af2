#pragma once
// The lobby hub (its behaviour comes with the lobby).
#include "ui/UIBase.h"

namespace Kelvane {

class UILobby : public UIBase {};

}  // namespace Kelvane
