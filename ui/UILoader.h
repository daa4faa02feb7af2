#pragma once
// The loading screen: shown alone while a scene loads; no behaviour of its own.
#include "ui/UIBase.h"

namespace Kelvane {

class UILoader : public UIBase {};

}  // namespace Kelvane
