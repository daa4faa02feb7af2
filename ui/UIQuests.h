#pragma once
// The daily-quests screen (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIQuests : public UIBase {};

}  // namespace Kelvane
