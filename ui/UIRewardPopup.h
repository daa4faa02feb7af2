#pragma once
// The one display of granted rewards. Rewards queue on a last-in-first-out stack: the first
// reward opens the popup, later ones wait while it is open, and each OK shows the newest waiting
// reward in the open popup; the OK after the last one closes the popup and asks the rate-us
// popup to consider opening ("after_reward"). Rewards A, B, C granted one after another while
// the popup is closed are therefore shown A, C, B.
#include <vector>

#include "data/DataCommon.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIRewardPopup : public UIBase {
 public:
  eng::Ref<eng::Image> rewardImage;
  eng::Ref<eng::Text> numberField;
  eng::Ref<eng::Image> moneyIconImage;  // beside the number
  eng::Ref<eng::Text> itemNameField;
  eng::Ref<eng::GameObject> keyTip;     // shown for keys
  eng::Ref<eng::Image> leagueIcon;
  eng::Ref<eng::Button> okBtn;
  // Rewards waiting to be shown; the back is the top.
  std::vector<Reward> rewardsToShow;

  using UIBase::Show;
  // Queues one granted reward for display (see above).
  void Show(const Reward& reward);
  // With rewards waiting: shows the next one in the open popup. Otherwise closes the popup.
  void Hide() override;

  // Writes one reward into the popup's fields.
  void Display(const Reward& reward);

 protected:
  void Awake() override;

 private:
  void onOk() { Hide(); }
  bool showingReward_ = false;
};

}  // namespace Kelvane
