#pragma once
// The crystal miner popup (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIMiner : public UIBase {};

}  // namespace Kelvane
