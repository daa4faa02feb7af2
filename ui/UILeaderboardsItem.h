#pragma once
// One row of the leaderboards screen: place, country flag, name, online mark, weapon icon and
// the statistic's value, on the alternate-row or the player's own background.
#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

class LeaderboardItem : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> nameField;     // plain text: names come from other players
  eng::Ref<eng::Image> countyImage;  // the country flag
  eng::Ref<eng::Image> weaponImage;
  eng::Ref<eng::Text> rankField;     // the statistic's value
  eng::Ref<eng::Image> onlineImage;
  eng::Ref<eng::Image> bgImage;      // the alternate-row background
  eng::Ref<eng::Image> bgMineImage;  // the player's own row
  eng::Ref<eng::Text> placeField;
};

}  // namespace Kelvane
