#pragma once
// The next-arena alert of a match (its behaviour comes with the match popups).
#include "ui/UIBase.h"

namespace Kelvane {

class UINextArenaAlert : public UIBase {};

}  // namespace Kelvane
