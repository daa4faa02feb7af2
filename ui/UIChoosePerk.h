#pragma once
// The in-match perk choice (its behaviour comes with the match popups).
#include "ui/UIBase.h"

namespace Kelvane {

class UIChoosePerk : public UIBase {};

}  // namespace Kelvane
