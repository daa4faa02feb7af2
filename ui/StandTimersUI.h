#pragma once
// The power-up stands' countdowns over the match: one label per stand of the arena, drawn over
// the stand on the screen ("N sec", the stand's own text) while it counts down to its next
// option, hidden otherwise.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

class StandTimersUI : public eng::Behaviour {
 public:
  static constexpr float kHeight = 1.0f;  // world units above the stand's middle

  // ---- set when the widget tree is built ----
  // Makes one more label (its text) under `parent`, hidden.
  std::function<eng::Text*(eng::GameObject* parent)> makeLabel;

  // ---- state ----
  std::vector<eng::Ref<eng::Text>> labels;  // label i follows stand i of the arena

 protected:
  void LateUpdate() override;
};

}  // namespace Kelvane
