#pragma once
// The social buttons of the lobby: a one-time reward for visiting the game's social page, and
// a share reward that only describes itself.
#include "data/DataCommon.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

// Opens the social page (GameSettings.SocialPageLink) in the system browser, marks the reward
// as taken (balance flag Instagram = 1, saved with the next change), hides itself and 2 s later
// grants GameData.InstagramReward with the popup ("instagram").
class InstagramButton : public eng::Behaviour {
 public:
  static constexpr float kRewardDelay = 2;
  eng::Ref<eng::Button> btn;

  void OnClick();
  // Shown exactly while the reward was not taken; whether the button is now active in the
  // hierarchy.
  bool Show();

 protected:
  void Awake() override;
};

class FacebookShareButton : public eng::Behaviour {
 public:
  eng::Ref<eng::Button> shareBtn;  // nothing binds it
  Reward reward;
  // A skin reward whose skin the player owns.
  bool AlreadyTaken() const;
};

}  // namespace Kelvane
