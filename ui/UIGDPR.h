#pragma once
// The dormant privacy screen.
#include "ui/UIBase.h"

namespace Kelvane {

class UIGDPR : public UIBase {};

}  // namespace Kelvane
