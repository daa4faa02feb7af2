#pragma once
// One row of the daily-quests screen: the quest's text, its progress, its star value, its
// reward, and either the go button (not done yet), the collect button (done, reward waiting) or
// the check mark (reward taken).
#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

class DailyQuestItem : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> bgImage;  // the alternate-row background
  eng::Ref<eng::Image> iconImage;
  eng::Ref<eng::Text> questBodyField;
  eng::Ref<eng::Text> startField;         // the quest's star value
  eng::Ref<eng::Text> secondRewardField;  // the reward amount
  eng::Ref<eng::Button> goBtn;
  eng::Ref<eng::Button> collectBtn;
  eng::Ref<eng::Text> progressField;
  eng::Ref<eng::Image> checkmarkImage;
};

}  // namespace Kelvane
