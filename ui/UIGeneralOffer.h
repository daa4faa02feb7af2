#pragma once
// The general offer popup (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIGeneralOffer : public UIBase {};

}  // namespace Kelvane
