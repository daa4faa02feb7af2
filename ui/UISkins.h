#pragma once
// The skin shop (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UISkins : public UIBase {};

}  // namespace Kelvane
