/*
 * Hides the social button for good after one click and pays its reward later, with the balance
 * flag deciding whether it shows.
 */
#include "ui/SocialButtons.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "platform/device/Device.h"
#include "profile/PlayerData.h"

namespace Kelvane {

void InstagramButton::Awake() {
  if (btn) btn->onClick.Add(this, &InstagramButton::OnClick);
}

void InstagramButton::OnClick() {
  if (Core::GameSettings) eng::Device::OpenURL(Core::GameSettings->SocialPageLink);
  // Set before the delayed reward, so a Show() call during the delay already keeps the button
  // hidden.
  Core::Player.NewBalance().SetInstagram(1);
  gameObject()->SetActive(false);
  Core::WaitBefore(kRewardDelay, [] {
    if (Core::GameData) Core::GameData->InstagramReward.Take(true, "instagram");
  });
}

bool InstagramButton::Show() {
  gameObject()->SetActive(Core::Player.NewBalance().Instagram() == 0);
  return gameObject()->activeInHierarchy();
}

bool FacebookShareButton::AlreadyTaken() const {
  return reward.type == RewardType::SkinUnlock && Core::Player.HasSkin(reward.valueInt);
}

}  // namespace Kelvane
